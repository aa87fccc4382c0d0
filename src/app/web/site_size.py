"""Prints the size of the site and fails when it is over the budget of 10 MB (every
file counted, the gzip copies too)."""
import os
import sys

BUDGET = 10 * 1000 * 1000
site = sys.argv[1]
total = plain = packed = 0
for root, _, files in os.walk(site):
    for name in files:
        size = os.path.getsize(os.path.join(root, name))
        total += size
        if name.endswith(".gz"):
            packed += size
        else:
            plain += size
print(f"site: {total / 1e6:.2f} MB in {site} ({plain / 1e6:.2f} MB of files, "
      f"{packed / 1e6:.2f} MB of gzip copies)")
if total > BUDGET:
    print(f"site: over the budget of {BUDGET / 1e6:.0f} MB", file=sys.stderr)
    sys.exit(1)

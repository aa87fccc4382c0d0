"""Writes NAME.gz beside every file of the site that gzip makes smaller, and removes
copies left from files that are gone. The local server hands these to browsers that
accept gzip; any other server can serve the plain files."""
import gzip
import os
import sys

site = sys.argv[1]
for root, _, files in os.walk(site):
    for name in files:
        path = os.path.join(root, name)
        if name.endswith(".gz"):
            if not os.path.exists(path[:-3]):
                os.remove(path)
            continue
        if name.startswith("."):
            continue
        with open(path, "rb") as f:
            data = f.read()
        packed = gzip.compress(data, compresslevel=9, mtime=0)
        if len(packed) < len(data) * 0.9:
            with open(path + ".gz", "wb") as f:
                f.write(packed)
        elif os.path.exists(path + ".gz"):
            os.remove(path + ".gz")

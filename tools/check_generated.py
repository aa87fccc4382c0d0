#!/usr/bin/env python3
"""Runs every scene generator (tools/gen_*.py) into a temporary copy of the project and
fails when what they write differs from the JSON committed under scenes/.

    tools/check_generated.py [PROJECT_ROOT]     (default: the folder above this script)

The generators find the project from their own place (tools/ beside scenes/), so each is
run from a copy of tools/ in a temporary folder beside a copy of scenes/ (some look at
which scenes exist). A file counts as written by a generator when it changes on disk
while that generator runs. Every generator must succeed and write at least one file;
every file they write must match the committed one byte for byte.
"""
import difflib
import os
import shutil
import subprocess
import sys
import tempfile


def files_under(top):
    out = {}
    for dirpath, _, names in os.walk(top):
        for n in names:
            p = os.path.join(dirpath, n)
            out[os.path.relpath(p, top)] = os.stat(p).st_mtime_ns
    return out


def short_diff(committed, generated, name):
    with open(committed, encoding="utf-8", errors="replace") as f:
        a = f.read().splitlines()
    with open(generated, encoding="utf-8", errors="replace") as f:
        b = f.read().splitlines()
    lines = list(difflib.unified_diff(a, b, "committed/" + name, "generated/" + name, lineterm="",
                                      n=1))
    more = f"\n  ... {len(lines) - 20} more lines" if len(lines) > 20 else ""
    return "\n".join("  " + l for l in lines[:20]) + more


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else
                           os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    tools, scenes = os.path.join(root, "tools"), os.path.join(root, "scenes")
    generators = sorted(n for n in os.listdir(tools) if n.startswith("gen_") and n.endswith(".py"))
    if not generators:
        print(f"check_generated: no generators in {tools}", file=sys.stderr)
        return 1
    faults = []
    with tempfile.TemporaryDirectory(prefix="snek-gen-") as tmp:
        shutil.copytree(tools, os.path.join(tmp, "tools"),
                        ignore=lambda d, names: [n for n in names if not n.endswith(".py")])
        out = os.path.join(tmp, "scenes")
        shutil.copytree(scenes, out)
        # Copies made now could share a clock tick with a quick generator's writes.
        for f in files_under(out):
            os.utime(os.path.join(out, f), ns=(0, 0))
        writer = {}  # file under scenes/ -> the generator that wrote it last
        for g in generators:
            before = files_under(out)
            run = subprocess.run([sys.executable, os.path.join(tmp, "tools", g)], cwd=tmp,
                                 capture_output=True, text=True, timeout=600)
            if run.returncode != 0:
                faults.append(f"{g} failed ({run.returncode}):\n{run.stderr.strip()}")
                continue
            wrote = [f for f, t in files_under(out).items() if before.get(f) != t]
            if not wrote:
                faults.append(f"{g} wrote nothing under scenes/")
            for f in wrote:
                writer[f] = g
        for f, g in sorted(writer.items()):
            committed, generated = os.path.join(scenes, f), os.path.join(out, f)
            if not os.path.exists(committed):
                faults.append(f"{g} writes scenes/{f}, which is not committed")
                continue
            with open(committed, "rb") as a, open(generated, "rb") as b:
                if a.read() != b.read():
                    faults.append(f"scenes/{f} differs from what {g} writes; run it and commit "
                                  f"the result:\n{short_diff(committed, generated, f)}")
    for fault in faults:
        print(fault, file=sys.stderr)
    if not faults:
        print(f"check_generated: {len(writer)} files from {len(generators)} generators match")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

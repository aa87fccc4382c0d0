#!/usr/bin/env python3
"""Fails when the folders of src/ include each other in a circle.

Reads every `#include "..."` in src/ (paths are written from src/, as
"platform/core/field.h"), draws an arrow from the including file's folder to the
included file's folder, and looks for strongly connected groups of folders. A folder
including itself is fine; two or more folders reaching each other are a cycle.

    tools/include_cycles.py [SRC_DIR]      (default: the src/ beside this script)

KNOWN lists cycles that are being broken and may stand until then, each as the arrow
that points the wrong way: (from, to). Only that one arrow is excused, so a new cycle
through other arrows still fails. An entry whose cycle is gone is reported, so it can
be deleted; the aim is an empty list.
"""
import os
import re
import sys

KNOWN = []

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
SOURCE_EXT = (".h", ".hpp", ".cpp", ".cc", ".inc")


def folder_graph(src):
    """{folder: {included folder: [(file, included path), ...]}} over src."""
    graph = {}
    for dirpath, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith(SOURCE_EXT):
                continue
            path = os.path.join(dirpath, name)
            here = os.path.relpath(dirpath, src).replace(os.sep, "/")
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            graph.setdefault(here, {})
            for inc in INCLUDE.findall(text):
                target = os.path.join(src, inc)
                if not os.path.exists(target):
                    # Relative to the including file, or not ours (a system header in quotes).
                    target = os.path.join(dirpath, inc)
                    if not os.path.exists(target):
                        continue
                there = os.path.relpath(os.path.dirname(os.path.abspath(target)),
                                        os.path.abspath(src)).replace(os.sep, "/")
                if there.startswith("..") or there == here:
                    continue
                rel = os.path.relpath(path, src).replace(os.sep, "/")
                graph[here].setdefault(there, []).append((rel, inc))
    return graph


def strongly_connected(graph, skip):
    """Tarjan's algorithm over the folders, leaving out the arrows in skip."""
    index, low, on_stack, stack, groups = {}, {}, set(), [], []
    counter = [0]
    nodes = sorted(set(graph) | {t for v in graph.values() for t in v})

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph.get(v, {})):
            if (v, w) in skip:
                continue
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    sys.setrecursionlimit(10000)
    for v in nodes:
        if v not in index:
            visit(v)
    return groups


def closes_a_cycle(graph, arrow, groups):
    a, b = arrow
    return b in graph.get(a, {}) and any(a in g and b in g for g in groups)


def main(argv):
    src = argv[1] if len(argv) > 1 else os.path.join(
        os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "src")
    if not os.path.isdir(src):
        print(f"include_cycles: no folder {src}", file=sys.stderr)
        return 2
    graph = folder_graph(src)
    unexcused = strongly_connected(graph, set())
    for arrow in KNOWN:
        if not closes_a_cycle(graph, arrow, unexcused):
            print(f"include_cycles: {arrow[0]} -> {arrow[1]} no longer closes a cycle; "
                  "delete it from KNOWN")
    groups = strongly_connected(graph, set(KNOWN))
    for group in groups:
        print(f"include cycle between {', '.join(group)}:", file=sys.stderr)
        members = set(group)
        for a in group:
            for b, why in sorted(graph[a].items()):
                if b in members:
                    file, inc = why[0]
                    more = f" (and {len(why) - 1} more)" if len(why) > 1 else ""
                    print(f"  {a} -> {b}: {file} includes \"{inc}\"{more}", file=sys.stderr)
    return 1 if groups else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

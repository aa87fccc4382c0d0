#!/usr/bin/env python3
"""The include-cycle check on small made-up source trees."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import include_cycles  # noqa: E402


def tree(files):
    """A temporary src/ with the given {path: [included paths]}."""
    d = tempfile.TemporaryDirectory()
    for path, includes in files.items():
        full = os.path.join(d.name, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write("#pragma once\n#include <vector>\n")
            f.writelines(f'#include "{inc}"\n' for inc in includes)
    return d


def check(files, known=()):
    with tree(files) as src:
        old = include_cycles.KNOWN
        include_cycles.KNOWN = list(known)
        out, err = io.StringIO(), io.StringIO()
        try:
            with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
                code = include_cycles.main(["include_cycles", src])
        finally:
            include_cycles.KNOWN = old
        return code, out.getvalue(), err.getvalue()


LAYERED = {
    "core/a.h": [],
    "core/a.cpp": ["core/a.h"],
    "render/r.h": ["core/a.h"],
    "ui/u.cpp": ["render/r.h", "core/a.h", "ui/u.h"],
    "ui/u.h": [],
}


class IncludeCycles(unittest.TestCase):
    def test_folders_that_point_one_way_pass(self):
        code, _, err = check(LAYERED)
        self.assertEqual(code, 0, err)

    def test_a_cycle_fails_naming_the_files_that_close_it(self):
        cases = {
            "two folders": {"a/x.h": ["b/y.h"], "b/y.cpp": ["a/x.h"], "b/y.h": []},
            "three folders": {"a/x.h": ["b/y.h"], "b/y.h": ["c/z.h"], "c/z.cpp": ["a/x.h"],
                              "c/z.h": []},
        }
        for name, files in cases.items():
            with self.subTest(name):
                code, _, err = check(files)
                self.assertEqual(code, 1)
                self.assertIn('a/x.h includes "b/y.h"', err)
                self.assertRegex(err, r'(b/y.cpp|c/z.cpp) includes "a/x.h"')

    def test_a_known_arrow_is_excused_but_no_other(self):
        files = {"a/x.h": ["b/y.h"], "b/y.cpp": ["a/x.h"], "b/y.h": []}
        self.assertEqual(check(files, known=[("b", "a")])[0], 0)
        # Excusing the other arrow of the pair does not excuse this one's new partner.
        files["c/z.h"] = ["a/x.h"]
        files["a/w.cpp"] = ["c/z.h"]
        code, _, err = check(files, known=[("b", "a")])
        self.assertEqual(code, 1)
        self.assertIn("a, c", err)

    def test_a_known_cycle_that_is_gone_is_reported_not_failed(self):
        code, out, _ = check(LAYERED, known=[("core", "ui")])
        self.assertEqual(code, 0)
        self.assertIn("core -> ui no longer closes a cycle", out)


if __name__ == "__main__":
    unittest.main()

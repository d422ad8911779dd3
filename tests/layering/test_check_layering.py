#!/usr/bin/env python3
"""The layering check on a small fixture tree (fixtures/kept): the tree passes, and each kind of fault
added to a copy of it is reported with its place."""

import pathlib
import shutil
import sys
import tempfile
import unittest

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

import check_layering  # noqa: E402


class LayeringCheckTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = pathlib.Path(self.tmp.name) / "tree"
        shutil.copytree(HERE / "fixtures" / "kept", self.root)

    def tearDown(self):
        self.tmp.cleanup()

    def append(self, relative, text):
        path = self.root / relative
        path.parent.mkdir(parents=True, exist_ok=True)
        with path.open("a", encoding="utf-8") as file:
            file.write(text)

    def test_the_fixture_keeps_the_rule(self):
        # top reaches base through middle: including it is allowed.
        self.assertEqual(check_layering.check(self.root), [])
        self.assertEqual(check_layering.main(["check", str(self.root)]), 0)

    def test_an_include_of_a_higher_module_fails(self):
        self.append("src/base/Value.h", '#include "top/Screen.h"\n')
        self.assertEqual(
            check_layering.check(self.root),
            ['src/base/Value.h:6: base may not include top (#include "top/Screen.h")'],
        )
        self.assertEqual(check_layering.main(["check", str(self.root)]), 1)

    def test_a_test_including_beyond_its_module_fails(self):
        self.append("tests/middle/ModelTest.cpp", '#include "middle/Model.h"\n#include "top/Screen.h"\n')
        self.assertEqual(
            check_layering.check(self.root),
            ['tests/middle/ModelTest.cpp:2: middle may not include top (#include "top/Screen.h")'],
        )

    def test_a_link_nothing_includes_fails(self):
        table = self.root / "docs" / "ARCHITECTURE.md"
        table.write_text(table.read_text().replace("| the screens | middle (", "| the screens | middle, base ("))
        (self.root / "src/top/CMakeLists.txt").write_text("orvella_module(top DEPS orvella_middle orvella_base)\n")
        (self.root / "src/top/Screen.cpp").write_text('#include "top/Screen.h"\n')
        self.assertEqual(
            check_layering.check(self.root),
            ["docs/ARCHITECTURE.md: top links base, which none of its sources includes"],
        )

    def test_cmake_links_differing_from_the_table_fail(self):
        (self.root / "src/middle/CMakeLists.txt").write_text("orvella_module(middle DEPS orvella_base orvella_top)\n")
        self.assertEqual(
            check_layering.check(self.root),
            ["src/middle/CMakeLists.txt: middle links ['base', 'top'], the module table says ['base']"],
        )

    def test_a_document_without_the_table_fails(self):
        (self.root / "docs" / "ARCHITECTURE.md").write_text("# Notes\n\nNo table here.\n")
        self.assertEqual(len(check_layering.check(self.root)), 1)
        self.assertIn("no module table found", check_layering.check(self.root)[0])


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/env python3
"""The include checker (scripts/check-layers.py) on tiny trees under the real
table of layers: a clean tree passes, and each kind of fault fails the check
with the file and line that holds it.

    tests/scripts/check_layers_test.py
"""
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE_ROOT = pathlib.Path(__file__).resolve().parents[2]
CHECKER = SOURCE_ROOT / "scripts" / "check-layers.py"
TABLE = SOURCE_ROOT / "cmake" / "layers.txt"

# A tree that keeps every rule: the ladder of the engine layer (physics reaching
# core through scene), the game's folders including each other, app/ including
# its autopilot, a test including what it likes, and a build tree's own sources.
CLEAN = {
    "platform/core/Math.h": "#pragma once\n#include <vector>\n",
    "platform/scene/Engine.h": '#include "platform/core/Math.h"\n',
    "platform/physics/Physics.cpp": '#include "platform/core/Math.h"\n#include "Physics.h"\n',
    "platform/physics/Physics.h": '#include "platform/scene/Engine.h"\n',
    "platform/headless/VirtualClock.h": '#include "platform/scene/Engine.h"\n',
    "gameplay/Velmo_GameManager.h": '#include "ui/Velmo_TopBar.h"\n',
    "ui/Velmo_TopBar.h": '#include "gameplay/Velmo_GameManager.h"\n'
                         '#include "platform/physics/Physics.h"\n',
    "app/autoplay/Autoplay.h": '#include "gameplay/Velmo_GameManager.h"\n'
                               '#include "platform/headless/VirtualClock.h"\n',
    "app/GameApp.cpp": '#include "app/autoplay/Autoplay.h"\n',
    "tests/app/GameAppTest.cpp": '#include "TestWorld.h"\n#include "app/GameApp.h"\n',
    "build/release/CMakeCache.txt": "",
    "build/release/CMakeFiles/CompilerId/CMakeCXXCompilerId.cpp": "#include <app/X.h>\n",
}


def check(files, table=None):
    """Runs the checker on a tree of `files` (path -> text); its status and what it said."""
    with tempfile.TemporaryDirectory(prefix="velmo-layers-") as root:
        root = pathlib.Path(root)
        (root / "cmake").mkdir()
        if table is None:
            shutil.copy(TABLE, root / "cmake" / "layers.txt")
        else:
            (root / "cmake" / "layers.txt").write_text(table, encoding="utf-8")
        for path, text in files.items():
            (root / path).parent.mkdir(parents=True, exist_ok=True)
            (root / path).write_text(text, encoding="utf-8")
        run = subprocess.run([sys.executable, str(CHECKER), str(root)], capture_output=True,
                             text=True, check=False)
        return run.returncode, run.stderr.replace(str(root) + "/", "")


class CheckLayers(unittest.TestCase):
    def test_a_tree_that_keeps_every_rule_passes(self):
        status, said = check(CLEAN)
        self.assertEqual((status, said), (0, ""))

    def test_each_fault_fails_the_check_and_names_its_file_and_line(self):
        cases = [
            ("a source in a folder the table does not know",
             {"platform/network/Socket.cpp": "int x;\n"},
             "platform/network/Socket.cpp: platform/network/ is a folder the table"),
            ("a source at the top of the tree", {"Stray.cpp": "int x;\n"},
             "Stray.cpp: the top of the tree is a folder the table"),
            ("a project header in <...>",
             {"platform/scene/Engine.h": "#include <platform/core/Math.h>\n"},
             "platform/scene/Engine.h:1: <platform/core/Math.h> is a project header"),
            ("a project header in <...> in a test",
             {"tests/app/GameAppTest.cpp": "#include <gtest/gtest.h>\n#include <app/GameApp.h>\n"},
             "tests/app/GameAppTest.cpp:2: <app/GameApp.h> is a project header"),
            ("the autopilot including app/",
             {"app/autoplay/Autoplay.h": '#include "app/CommandLine.h"\n'},
             "app/autoplay/Autoplay.h:1: app/autoplay/ may not include app/CommandLine.h"),
            ("the engine layer including the game",
             {"platform/core/Math.h": '#pragma once\n#include "gameplay/Velmo_GameManager.h"\n'},
             "platform/core/Math.h:2: platform/core/ may not include gameplay/Velmo_GameManager.h"),
            ("a rung of the ladder including one above it",
             {"platform/scene/Engine.h": '#include "platform/physics/Physics.h"\n'},
             "platform/scene/Engine.h:1: platform/scene/ may not include"),
            ("the game including a back end",
             {"ui/Velmo_TopBar.h": '#include "platform/headless/VirtualClock.h"\n'},
             "ui/Velmo_TopBar.h:1: ui/ may not include platform/headless/VirtualClock.h"),
            ("an include that climbs out of its folder",
             {"platform/core/Math.h": '#include "../../gameplay/Velmo_GameManager.h"\n'},
             "platform/core/Math.h:1: platform/core/ may not include ../../gameplay/"),
        ]
        for what, change, expected in cases:
            with self.subTest(what):
                status, said = check({**CLEAN, **change})
                self.assertEqual(status, 1, said)
                self.assertIn(expected, said)
                self.assertEqual(len(said.splitlines()), 1, said)

    def test_a_fault_of_the_table_itself_fails_with_the_tables_line(self):
        cases = [
            ("a name used but defined nowhere",
             "core lib platform/core\nscene lib platform/scene : kore\n",
             "layers.txt:2: 'scene' uses 'kore', which is neither a module nor a folder"),
            ("a folder in two modules",
             "core lib platform/core\nscene lib platform/scene platform/core : core\n",
             "layers.txt:2: folder platform/core/ is already in module 'core'"),
            ("layers that point both ways",
             "core lib platform/core : scene\nscene lib platform/scene : core\n",
             "layers.txt:1: 'core' reaches itself"),
        ]
        for what, table, expected in cases:
            with self.subTest(what):
                status, said = check({"platform/core/Math.h": "\n"}, table)
                self.assertEqual(status, 1, said)
                self.assertIn(expected, said)

    def test_a_use_may_name_a_folder_for_its_module(self):
        table = "core lib platform/core\nscene lib platform/scene : platform/core\n"
        status, said = check({"platform/scene/Engine.h": '#include "platform/core/Math.h"\n',
                              "platform/core/Math.h": "\n"}, table)
        self.assertEqual((status, said), (0, ""))


if __name__ == "__main__":
    unittest.main()

"""The toy configuration checker on small broken files, each expected to fail with its messages."""

import os
import plistlib
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.join(HERE, "..", "..", "tools", "content")
sys.path.insert(0, TOOLS)

import check_toy  # noqa: E402

FIXTURES = os.path.join(HERE, "fixtures", "checker")
DROP_CASES = os.path.join(HERE, "..", "fixtures", "game", "drop_cases.plist")
SHEETS = os.path.join(FIXTURES, "sheets")
CASES = sorted(d for d in os.listdir(FIXTURES) if os.path.exists(os.path.join(FIXTURES, d, "expected.txt")))


class CheckerTest(unittest.TestCase):
    def test_each_fixture_reports_exactly_its_problems(self):
        self.assertIn("valid", CASES)
        for case in CASES:
            with self.subTest(case):
                path = os.path.join(FIXTURES, case, "game_balloon.plist")
                with open(os.path.join(FIXTURES, case, "expected.txt")) as fh:
                    expected = sorted(l.strip() for l in fh if l.strip())
                problems = check_toy.check(path, SHEETS)
                for p in problems:
                    self.assertTrue(p.startswith(path + ": "), p)
                self.assertEqual(sorted(p[len(path) + 2:] for p in problems), expected)

    def test_command_line_exit_status(self):
        for case, rc in (("valid", 0), ("empty_step", 1)):
            with self.subTest(case):
                path = os.path.join(FIXTURES, case, "game_balloon.plist")
                proc = subprocess.run([sys.executable, os.path.join(TOOLS, "check_toy.py"), path, "--sheets", SHEETS],
                                      stdout=subprocess.PIPE, text=True)
                self.assertEqual(proc.returncode, rc, proc.stdout)
                self.assertEqual(bool(proc.stdout.strip()), rc != 0)

    def test_unreadable_file_and_missing_sheets(self):
        import tempfile
        with tempfile.TemporaryDirectory() as d:
            bad = os.path.join(d, "game_castle.plist")
            with open(bad, "w") as fh:
                fh.write("<plist><dict><key>task1</key>")
            problems = check_toy.check(bad, d)
            self.assertEqual(len(problems), 1)
            self.assertIn("root: cannot be read", problems[0])
            good = os.path.join(FIXTURES, "valid", "game_balloon.plist")
            problems = check_toy.check(good, d)
            self.assertTrue(any("sheets: " in p and "balloon0.plist is missing" in p for p in problems), problems)

    def test_drop_rule_table(self):
        """The same table the game's screen and the autoplay run: the checker judges each drop alike
        (which area takes a part; the landing point is the game's own choice)."""
        with open(DROP_CASES, "rb") as fh:
            cases = plistlib.load(fh)
        self.assertTrue(cases)
        for case in cases:
            state = tuple(check_toy.area_in_play(a) for a in case["areas"])
            for n, d in enumerate(case["drops"], start=1):
                with self.subTest(case["name"], drop=n):
                    expect = d["expect"].split()
                    on = check_toy.areas_at(case["areas"], d["x"], d["y"])
                    kind, taker = check_toy.judge_drop(state, d["part"], on)
                    self.assertEqual(kind, expect[0])
                    if kind == "right":
                        self.assertEqual(taker, int(expect[1]))
                        state = check_toy.take(state, taker)


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/python3
"""Sound build: every game sound is made, passes the player-side checks, is made the same way
twice, is rebuilt only when its source changes, and bad sources are reported, not fatal.

Run: /usr/bin/python3 tests/content/test_sounds.py
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
TOOLS = os.path.join(ROOT, "tools", "sounds")
SRC = os.path.join(ROOT, "content", "sounds")
BUILD = os.path.join(TOOLS, "build_sounds.py")
sys.path.insert(0, TOOLS)

import numpy as np  # noqa: E402

import check_sounds  # noqa: E402
import codec  # noqa: E402
import dsp  # noqa: E402
import music  # noqa: E402
import recipes  # noqa: E402

# What the game preloads and plays, by file name.
GAME_EFFECTS = """bubble_pop catch_part characters_entrance chimney0 chimney1 chimney2 click click2 cogs
end_game first_after_handle game_over1 game_over2 hand_insert_parts hoho hohoho home_particles
home_santa_touch_0 home_santa_touch_1 home_santa_touch_2 home_santa_touch_3 in_place logo_cogs
magical_music_finale_1 moving_arm organic_whoosh ornament part_being_dragged part_in_place_click pick
release_toy santa_enter santa_holds_final_box santa_music santa_pull_handle selector_conveyor
task_2_robot task_4_cover task_4_robot very_wrong windc_1 wrap wrong""".split()
GAME_FILES = [n + ".ogg" for n in GAME_EFFECTS] + ["christmas_song.mp3"]


def run_build(src, out, *extra):
    return subprocess.run([sys.executable, BUILD, "--src", src, "--out", out, "--jobs", "2"] + list(extra),
                          capture_output=True, text=True, timeout=600)


def snapshot(folder):
    out = {}
    for f in sorted(os.listdir(folder)):
        with open(os.path.join(folder, f), "rb") as fh:
            out[f] = (os.stat(os.path.join(folder, f)).st_mtime_ns, fh.read())
    return out


class FullBuild(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="sounds-test")
        cls.out = os.path.join(cls.tmp, "R", "sounds")
        cls.result = run_build(SRC, cls.out)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def test_every_game_sound_is_built_and_passes_the_checks(self):
        self.assertEqual(self.result.returncode, 0, self.result.stderr)
        self.assertEqual(len(GAME_EFFECTS), 43)
        problems, files = check_sounds.check_dir(self.out, GAME_FILES)
        self.assertEqual(problems, [])
        self.assertEqual(sorted(files), sorted(GAME_FILES))

    def test_effects_are_levelled_alike(self):
        levels = {}
        for f in GAME_FILES:
            x, _ = codec.decode(os.path.join(self.out, f))
            levels[f] = dsp.loudness_db(x.mean(axis=1), window=3.0 if f.endswith(".mp3") else 0.2)
        spread = max(levels.values()) - min(levels.values())
        self.assertLess(spread, 10.0, levels)

    def test_same_sources_give_the_same_bytes(self):
        # One of each way of making a sound: seeded noise, the speech synthesiser, a jingle and the song.
        names = ["wrap", "hohoho", "game_over1", "christmas_song"]
        again = os.path.join(self.tmp, "again", "sounds")
        res = run_build(SRC, again, "--only", ",".join(names))
        self.assertEqual(res.returncode, 0, res.stderr)
        for f in ["wrap.ogg", "hohoho.ogg", "game_over1.ogg", "christmas_song.mp3"]:
            with open(os.path.join(self.out, f), "rb") as a, open(os.path.join(again, f), "rb") as b:
                self.assertTrue(a.read() == b.read(), f + " differs between two builds")

    def test_rebuilds_only_what_changed(self):
        src = os.path.join(self.tmp, "src")
        shutil.copytree(SRC, src)
        out = os.path.join(self.tmp, "inc", "sounds")
        shutil.copytree(self.out, out)
        cache = os.path.join(self.tmp, "R", ".cache", "sounds.json")
        os.makedirs(os.path.join(self.tmp, "inc", ".cache"))
        shutil.copy(cache, os.path.join(self.tmp, "inc", ".cache", "sounds.json"))

        before = snapshot(out)
        res = run_build(src, out)
        self.assertEqual(res.returncode, 0, res.stderr)
        self.assertIn("0 built", res.stdout)
        self.assertEqual(snapshot(out), before)

        # A changed source, and an output someone deleted: exactly those two come back.
        with open(os.path.join(src, "click.json")) as f:
            data = json.load(f)
        data["level_db"] = data.get("level_db", 0) - 1
        with open(os.path.join(src, "click.json"), "w") as f:
            json.dump(data, f)
        os.remove(os.path.join(out, "pick.ogg"))
        res = run_build(src, out)
        self.assertEqual(res.returncode, 0, res.stderr)
        self.assertIn("2 built", res.stdout)
        after = snapshot(out)
        changed = sorted(f for f in after if after[f] != before.get(f))
        self.assertEqual(changed, ["click.ogg", "pick.ogg"])

        # A source that is gone takes its sound with it.
        os.remove(os.path.join(src, "wrong.json"))
        res = run_build(src, out)
        self.assertEqual(res.returncode, 0, res.stderr)
        self.assertFalse(os.path.exists(os.path.join(out, "wrong.ogg")))


class BadSources(unittest.TestCase):
    def test_bad_sources_are_named_and_the_rest_still_builds(self):
        cases = {
            "broken": "{ not json",
            "nolayers": json.dumps({"comment": "nothing to play"}),
            "oddtype": json.dumps({"layers": [{"type": "kazoo"}]}),
            "badnote": json.dumps({"music": {"tempo": 120, "tracks": [{"instrument": "glock", "notes": "H4:1"}]}}),
            "silent": json.dumps({"layers": [{"type": "tone", "amp": [[0, 0], [0.2, 0]]}]}),
        }
        reasons = {"broken": "not valid JSON", "nolayers": "needs", "oddtype": "unknown type 'kazoo'",
                   "badnote": "bad pitch 'H4'", "silent": "silence"}
        with tempfile.TemporaryDirectory() as tmp:
            src = os.path.join(tmp, "src")
            os.makedirs(src)
            for name, text in cases.items():
                with open(os.path.join(src, name + ".json"), "w") as f:
                    f.write(text)
            shutil.copy(os.path.join(SRC, "click.json"), src)
            out = os.path.join(tmp, "out", "sounds")
            res = run_build(src, out)
            self.assertEqual(res.returncode, 1)
            for name, reason in reasons.items():
                line = [l for l in res.stderr.splitlines() if name + ".json" in l]
                self.assertTrue(line and reason in line[0], "%s: %r" % (name, res.stderr))
            self.assertEqual(os.listdir(out), ["click.ogg"])

    def test_voice_text_is_spoken_never_read_as_options(self):
        with tempfile.TemporaryDirectory() as tmp:
            target = os.path.join(tmp, "written.wav")
            x = recipes.voice({"text": "--version -w " + target}, np.random.default_rng(1))
            self.assertGreater(len(x) / dsp.SR, 1.0)
            self.assertFalse(os.path.exists(target))


class NoteLists(unittest.TestCase):
    def test_parsing(self):
        phrases = {"two": "C4:1 r:1", "bar": "E4:2 E4:2 |"}
        ok = [
            ("E4:1 E4:1 E4:2 |", 4, 3, 4.0),
            ("C4+E4+G4:4 |", 4, 1, 4.0),
            ("$two*3 x:0.5@0.3", None, 4, 6.5),
            ("$bar $bar", 4, 4, 8.0),
        ]
        for text, bpb, count, beats in ok:
            events, total = music.parse_notes(text, phrases, bpb)
            self.assertEqual((len(events), total), (count, beats), text)
        events, _ = music.parse_notes("A4:1 C4+E4:1 x:1@0.5", {})
        self.assertAlmostEqual(events[0][1][0], 440.0)
        self.assertEqual(len(events[1][1]), 2)
        self.assertEqual((events[2][1], events[2][3]), (None, 0.5))

        bad = [
            ("E4:1 E4:1 |", 4, "bar 1 holds 2 beats"),
            ("H4:1", None, "bad pitch"),
            ("E4", None, "no ':beats'"),
            ("E4:0", None, "positive"),
            ("$nope", None, "unknown phrase"),
        ]
        for text, bpb, msg in bad:
            with self.assertRaises(music.NoteError) as cm:
                music.parse_notes(text, phrases, bpb)
            self.assertIn(msg, str(cm.exception), text)


class Looping(unittest.TestCase):
    def test_loop_sounds_like_the_piece_played_over_and_over(self):
        # Rings and the room that spill past the end must be heard at the start, as they would
        # be when the piece comes round again.
        def piece(times):
            return {"tempo": 240, "beats_per_bar": 4,
                    "tracks": [{"instrument": "glock", "notes": "C5:1 E5:1 G5:1 C6:1 | " * times},
                               {"instrument": "sleigh", "notes": "x:2 x:2 | " * times}],
                    "reverb": {"mix": 0.25, "seconds": 0.6}}
        loop, n = music.render_tracks(piece(1), 5, loop=True)
        played, _ = music.render_tracks(piece(8), 5)
        self.assertEqual(len(loop), n)
        steady = played[7 * n:8 * n]
        self.assertLess(np.max(np.abs(loop - steady)), 1e-3 * np.max(np.abs(steady)))


class Checks(unittest.TestCase):
    """The checker itself must catch what a child would hear as wrong."""

    def test_faulty_files_are_caught(self):
        t = np.arange(dsp.samples(0.5)) / dsp.SR
        tone = np.sin(2 * np.pi * 440 * t)
        fixtures = {
            "loud.ogg": (tone * 1.0, "peak"),
            "quiet.ogg": (tone * 0.001, "silent"),
            "long.ogg": (np.tile(tone * 0.5, 8), "lasts 4.00 s"),
            "fine.ogg": (tone * 0.5, None),
        }
        with tempfile.TemporaryDirectory() as tmp:
            for name, (x, _) in fixtures.items():
                codec.encode_ogg(x, os.path.join(tmp, name), name)
            with open(os.path.join(tmp, "garbage.ogg"), "wb") as f:
                f.write(b"OggS" + bytes(200))
            problems, _ = check_sounds.check_dir(tmp, ["fine.ogg", "absent.ogg"])
            for name, (_, word) in fixtures.items():
                mine = [p for p in problems if name in p]
                if word is None:
                    self.assertEqual(mine, [])
                else:
                    self.assertTrue(any(word in p for p in mine), "%s: %s" % (name, mine))
            self.assertTrue(any("garbage.ogg" in p and "decode" in p for p in problems))
            self.assertTrue(any("absent.ogg: missing" in p for p in problems))

    def test_loop_join(self):
        n = dsp.SR * 2
        t = np.arange(n) / dsp.SR
        whole = np.sin(2 * np.pi * 441 * t) * 0.5      # 882 full cycles: the end meets the start
        cut = np.sin(2 * np.pi * 441.125 * t) * 0.5     # ends a quarter cycle off: a click
        jump, typical = check_sounds.loop_join(whole)
        self.assertLessEqual(jump, typical + check_sounds.QUANTUM)
        jump, typical = check_sounds.loop_join(np.stack([cut, cut], axis=1))
        self.assertGreater(jump, typical + check_sounds.QUANTUM)


if __name__ == "__main__":
    unittest.main(verbosity=2)

"""The eight built toys: pictures where the configuration says, visible, sized for small hands, and
rebuilt identically. Runs on the Resources folder of the build (GAME_RESOURCES_DIR)."""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.join(HERE, "..", "..", "tools", "content")
sys.path.insert(0, TOOLS)

import numpy as np  # noqa: E402

import review  # noqa: E402
import toyconfig  # noqa: E402
import toygen  # noqa: E402
from toyconfig import num  # noqa: E402

RES = os.environ.get("GAME_RESOURCES_DIR", "")
SRC = os.environ.get("GAME_CONTENT_SRC", os.path.join(HERE, "..", "..", "content"))
# The build's own cache, so a second build over RES sees what the first one did.
CACHE = os.environ.get("GAME_CONTENT_CACHE", "")


def configs():
    return {lv: toyconfig.load(os.path.join(RES, "game_config", "game_%s.plist" % lv)) for lv in toyconfig.LEVELS}


@unittest.skipUnless(os.path.isdir(os.path.join(RES, "game_config")), "the content is not built")
class BuiltToysTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.frames = review.Frames(RES)
        cls.cfg = configs()
        bg = cls.frames.size("background.png", (960, 1280))
        ch = cls.frames.size("conveyor_belt.png", (960, 320))[1]
        cls.geo = toyconfig.Geometry(bg, ch)

    def alpha(self, name):
        im = self.frames.get(name)
        self.assertIsNotNone(im, name)
        return np.asarray(im)

    def overlay_match(self, part, at, whole, whole_at):
        """Share of the part's opaque pixels that the whole picture shows the same at that place."""
        p = self.alpha(part).astype(int)
        w = self.alpha(whole).astype(int)
        ph, pw = p.shape[:2]
        wh, ww = w.shape[:2]
        # top-left of the part inside the whole, in picture rows and columns
        x0 = int(round((at[0] - pw / 2.0) - (whole_at[0] - ww / 2.0)))
        y0 = int(round((whole_at[1] + wh / 2.0) - (at[1] + ph / 2.0)))
        mask = p[..., 3] == 255
        ys, xs = np.nonzero(mask)
        inside = (ys + y0 >= 0) & (ys + y0 < wh) & (xs + x0 >= 0) & (xs + x0 < ww)
        if not inside.all():
            return 0.0
        diff = np.abs(p[ys, xs, :3] - w[ys + y0, xs + x0, :3]).max(axis=1)
        return float((diff <= 8).mean())

    def test_every_toy_picture_has_visible_content(self):
        for lv in toyconfig.LEVELS:
            for sheet in (lv + "0", lv + "1"):
                for name in self.frames.sheets[sheet][0]:
                    with self.subTest(name):
                        a = self.alpha(name)[..., 3]
                        self.assertGreater(int((a > 128).sum()), 1500, "%s is almost empty" % name)

    def test_parts_land_exactly_where_the_next_picture_shows_them(self):
        for lv, cfg in self.cfg.items():
            steps = cfg["task1"]
            for si, step in enumerate(steps, start=1):
                areas = step["success_areas"]
                if int(num(areas[0].get("z", 0))) < 0 or toyconfig.flag(step, "change_target"):
                    continue  # parts behind the base, or a base that changes its look
                if si < len(steps):
                    nxt = steps[si]
                    if len(nxt["base_position"]) != 1:
                        continue
                    whole, whole_at = "%s_%d_target1.png" % (lv, si + 1), self.geo.point(nxt["base_position"][0])
                else:
                    whole, whole_at = "%s_construct_final.png" % lv, self.geo.point(cfg["task2"]["final"])
                suffix = "f" if toyconfig.flag(step, "change_items") else ""
                k = 0
                for ai, a in enumerate(areas):
                    acc = [int(num(v)) for v in a["accepted_items"]]
                    for j, t in enumerate(a["target_positions"]):
                        n = acc[j] if len(acc) == len(a["target_positions"]) else ai + 1
                        part = "%s_%d_%d%s.png" % (lv, si, n, suffix)
                        with self.subTest(part=part, point=j):
                            share = self.overlay_match(part, self.geo.point(t), whole, whole_at)
                            self.assertGreater(share, 0.9, "%s does not match %s" % (part, whole))
                        k += 1
                self.assertGreater(k, 0)

    def test_every_base_stands_on_the_belt(self):
        # what rides in on the belt or starts the second task touches the belt's top, not hovering over it
        belt = toygen.Env(SRC).belt_top
        for lv, cfg in self.cfg.items():
            t2 = cfg["task2"]
            pictures = [("%s_%d_target1.png" % (lv, si), step["base_position"][0])
                        for si, step in enumerate(cfg["task1"], start=1)]
            pictures += [("%s_construct_1.png" % lv, t2["items"][0]), ("%s_construct_final.png" % lv, t2["final"])]
            for name, at in pictures:
                with self.subTest(name):
                    a = self.alpha(name)[..., 3]
                    last = np.nonzero((a > 128).any(axis=1))[0][-1]
                    bottom = self.geo.point(at)[1] + a.shape[0] / 2.0 - (last + 1)
                    gap = bottom - belt
                    self.assertTrue(-2 <= gap <= 6, "%s ends %.0f points above the belt" % (name, gap))

    def test_second_task_parts_make_up_the_finished_toy(self):
        for lv, cfg in self.cfg.items():
            t2 = cfg["task2"]
            fin_at = self.geo.point(t2["final"])
            top_z = max(int(num(it.get("z", 0))) for it in t2["items"])
            for i, it in enumerate(t2["items"], start=1):
                if int(num(it.get("z", 0))) < top_z:
                    continue  # covered by parts in front of it
                with self.subTest(toy=lv, item=i):
                    share = self.overlay_match("%s_construct_%d.png" % (lv, i), self.geo.point(it),
                                               "%s_construct_final.png" % lv, fin_at)
                    self.assertGreater(share, 0.6)

    def test_toys_and_parts_are_sized_for_small_hands(self):
        for lv, cfg in self.cfg.items():
            with self.subTest(toy=lv):
                a = self.alpha("%s_construct_final.png" % lv)[..., 3]
                cols = np.nonzero((a > 0).any(axis=0))[0]
                self.assertTrue(440 <= cols[-1] - cols[0] + 1 <= 610, "%s is %d wide" % (lv, cols[-1] - cols[0] + 1))
            for si, step in enumerate(cfg["task1"], start=1):
                for n, _ in toyconfig.part_numbers(step):
                    name = "%s_%d_%d.png" % (lv, si, n)
                    with self.subTest(part=name):
                        a = self.alpha(name)[..., 3] > 0
                        h = np.nonzero(a.any(axis=1))[0]
                        w = np.nonzero(a.any(axis=0))[0]
                        self.assertGreaterEqual(min(h[-1] - h[0], w[-1] - w[0]) + 1, 80, name)

    def test_the_toys_together_use_every_configuration_feature(self):
        seen = set()
        for lv, cfg in self.cfg.items():
            for step in cfg["task1"]:
                for key in ("random_init_positions", "change_target", "change_items"):
                    if toyconfig.flag(step, key):
                        seen.add(key)
                if len(step["base_position"]) > 1:
                    seen.add("several base pictures")
                landing = 0
                for a in step["success_areas"]:
                    seen.add("ordered" if toyconfig.flag(a, "ordered") else "unordered")
                    if len(a["target_positions"]) > 1:
                        seen.add("several landing points")
                    if int(num(a.get("z", 0))) != 0:
                        seen.add("area z")
                    landing += len(a["target_positions"])
                if len(step["positions"]) > landing:
                    seen.add("spare part")
            for it in cfg["task2"]["items"][1:]:
                seen.add("arm %d" % int(num(it.get("arm_orientation", 0))))
                seen.add("arrows given" if "arrow_x" in it else "arrows by default")
                if num(it.get("scale_rect", 1)) != 1:
                    seen.add("scale_rect")
            seen.add("characters" if cfg["task2"].get("characters") else "no characters")
        want = {"random_init_positions", "change_target", "change_items", "several base pictures", "ordered",
                "unordered", "several landing points", "area z", "spare part", "arm 1", "arm 2", "arm 3", "arm 4",
                "arrows given", "arrows by default", "scale_rect", "characters", "no characters"}
        self.assertEqual(want - seen, set())

    def test_a_second_build_writes_nothing(self):
        cache = ["--cache", CACHE] if CACHE else []
        proc = subprocess.run([sys.executable, os.path.join(TOOLS, "build_content.py"), "--src", SRC, "--out", RES,
                               "--jobs", "2"] + cache, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.assertEqual(proc.returncode, 0, proc.stdout)
        self.assertIn("content: 0 files written, 0 sheets rebuilt", proc.stdout)

    def test_a_clean_build_gives_the_same_bytes(self):
        with tempfile.TemporaryDirectory() as t:
            d = os.path.join(t, "Resources")
            proc = subprocess.run([sys.executable, os.path.join(TOOLS, "build_content.py"), "--src", SRC, "--out", d,
                                   "--cache", os.path.join(t, "cache"), "--jobs", "2", "--no-sounds"],
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            self.assertEqual(proc.returncode, 0, proc.stdout)
            for sub in ("sd", "game_config"):
                fresh = sorted(os.listdir(os.path.join(d, sub)))
                self.assertEqual(fresh, sorted(f for f in os.listdir(os.path.join(RES, sub)) if not f.endswith(".tmp")))
                for fn in fresh:
                    with open(os.path.join(d, sub, fn), "rb") as a, open(os.path.join(RES, sub, fn), "rb") as b:
                        self.assertTrue(a.read() == b.read(), "%s/%s differs" % (sub, fn))


if __name__ == "__main__":
    unittest.main()

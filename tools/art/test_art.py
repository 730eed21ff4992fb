"""Checks on the screen art: every frame the game asks for is there, the committed SVGs match the
drawings, no picture is cut off by its frame, only palette colours are used, and the pictures that
must line up with each other do.

    /usr/bin/python3 -m unittest discover -s tools/art -p 'test_*.py'
"""

import concurrent.futures
import math
import os
import re
import subprocess
import sys
import tempfile
import unittest

import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.append(os.path.join(ROOT, "tools", "content"))

import generate  # noqa: E402
import svgkit  # noqa: E402
import toyconfig  # noqa: E402

TOYS = toyconfig.LEVELS

# What the game looks up, sheet by sheet (the frame list is what the screens ask for by name).
REQUIRED = {
    "Loading": ["logo_bg", "logo_bg_top", "logo_bg_bottom"],
    "Logo": ["logo1", "logo2", "logo_text"],
    "HomeScreenBg0": ["bg1", "bg2", "bg3"],
    "HomeScreen0": ["village", "cloud", "factory_building_1", "factory_part", "factory_wheel", "candycane_1",
                    "candycane_2", "factory_cog_1", "factory_cog_2", "factory_chimneys", "santa_body", "santa_head_1",
                    "santa_head_2", "santa_head_3", "santa_head_4", "santa_hat", "santa_eyes", "santa_blink",
                    "santa_eyebrows", "headline", "headline_cog_1", "headline_cog_2", "button_1", "button_2",
                    "music_on", "music_off", "effects_on", "effects_off", "home_star", "ornament1_1", "ornament1_2",
                    "ornament2_1", "ornament2_2"],
    "Common0": ["background", "background_top", "background_bottom", "back1", "back2", "conveyor_belt", "cog",
                "hand", "arrow", "robot_arm_top", "robot_arm_bottom", "robot_arm_top_vert", "robot_arm_top_vert_long", "robot_arm_bottom_vert"],
    "Common1": ["santa_builder", "santa_builder-arm1", "santa_builder-arm2", "santa_builder-eyes",
                "santa_builder-blink", "santa_builder-hat", "plain_box_back", "plain_box_front", "plain_box_cover",
                "santa_holding_gift", "santa_holding_gift_eyes", "santa_holding_gift_blink", "santa_holding_gift_hat"],
    "Common2": ["end_background", "end_village", "end_stars", "end_sky"],
    "Common3": ["santa_on_a_sled", "elf_base", "elf_eyes", "elf_blink", "reindeer_base", "reindeer_eyes",
                "reindeer_blink", "balloon_1", "balloon_2", "balloon_3", "balloon_4", "balloon_boom1", "balloon_boom2",
                "balloon_boom3"],
    "Selector0": ["background", "back1", "back2", "handle", "red_rope", "selector_sign", "sign_animation1",
                  "sign_animation2", "sign_animation3", "sign_animation4"] + [t + "-sign" for t in TOYS],
    "Selector1": [t + "-selector" for t in TOYS],
    "Selector2": [t + "-pressed" for t in TOYS] + ["done-sticker", "selector_santa", "selector_santa_arm"],
}
IMAGES = ["fire", "bubble", "home_star"] + ["opening_snowflex%d" % n for n in (2, 3, 5, 6, 7, 8)]

# Edges a picture may touch on purpose (t, b, l, r): full-screen pictures, the tiling belt, bars and
# strings that run on beyond the screen, and figures whose lower part stays hidden.
EDGES = {
    "background": "tblr", "bg1": "tblr", "bg2": "tblr", "logo_bg": "tblr", "end_background": "tblr",
    "background_top": "tblr", "background_bottom": "tblr", "bg3": "tblr", "logo_bg_top": "tblr",
    "logo_bg_bottom": "tblr", "end_sky": "tblr",
    "conveyor_belt": "blr", "end_village": "blr", "village": "blr", "red_rope": "lr", "fire": "tblr",
    "robot_arm_top": "r", "robot_arm_top_vert": "t", "robot_arm_top_vert_long": "t",
    "santa_builder": "b", "santa_holding_gift": "b", "selector_santa_arm": "tl",
    "santa_body": "blr", "candycane_1": "b", "candycane_2": "b", "ornament1_1": "tb", "ornament2_1": "tb",
    "selector_sign": "t", "balloon_1": "b", "balloon_2": "b", "balloon_3": "b", "balloon_4": "b",
}

_png = {}


def _all_svgs():
    out = {}
    for sheet in REQUIRED:
        d = os.path.join(ROOT, "content", "sheets", sheet)
        for n in sorted(os.listdir(d)):
            if n.endswith(".svg"):
                out[(sheet, n[:-4])] = os.path.join(d, n)
    for n in IMAGES:
        out[("images", n)] = os.path.join(ROOT, "content", "images", n + ".svg")
    return out


def setUpModule():
    tmp = tempfile.mkdtemp(prefix="art_test_")
    jobs = {}
    for key, svg in _all_svgs().items():
        if os.path.exists(svg):
            jobs[key] = (svg, os.path.join(tmp, "%s__%s.png" % key))

    def run(item):
        svg, png = item
        subprocess.run(["rsvg-convert", svg, "-o", png], check=True, capture_output=True)
        return png

    with concurrent.futures.ThreadPoolExecutor(max_workers=min(4, os.cpu_count() or 1)) as ex:
        for key, png in zip(jobs, ex.map(run, jobs.values())):
            _png[key] = np.array(Image.open(png).convert("RGBA"))


def _size(path):
    with open(path, encoding="utf-8") as fh:
        head = fh.read(400)
    m = re.search(r'width="(\d+)px" height="(\d+)px"', head)
    return int(m.group(1)), int(m.group(2))


class FramesTest(unittest.TestCase):
    def test_every_frame_the_game_asks_for_is_in_its_sheet(self):
        svgs = _all_svgs()
        for sheet, names in REQUIRED.items():
            for n in names:
                self.assertIn((sheet, n), svgs, "%s.plist lacks %s.png" % (sheet, n))
        for n in IMAGES:
            self.assertTrue(os.path.exists(svgs[("images", n)]), "content/images lacks %s.svg" % n)

    def test_committed_svgs_match_the_drawings(self):
        r = subprocess.run([sys.executable, os.path.join(HERE, "generate.py"), "--root", ROOT, "--check"],
                           capture_output=True, text=True)
        self.assertEqual(r.returncode, 0, r.stderr)

    def test_shared_frames_of_selector_and_tasks_are_the_same_picture(self):
        # the frame cache keeps one picture per name, so both copies must look alike
        for n in ("background", "back1", "back2"):
            a = open(os.path.join(ROOT, "content", "sheets", "Common0", n + ".svg")).read()
            b = open(os.path.join(ROOT, "content", "sheets", "Selector0", n + ".svg")).read()
            self.assertEqual(a, b, n)

    def test_frames_fit_a_texture(self):
        for key, svg in _all_svgs().items():
            w, h = _size(svg)
            self.assertTrue(0 < w <= 2048 and 0 < h <= 2048, "%s: %dx%d" % (key, w, h))

    def test_nothing_is_cut_off_by_its_frame(self):
        for (sheet, name), px in _png.items():
            a = px[..., 3]
            touched = "".join(k for k, v in (("t", a[0]), ("b", a[-1]), ("l", a[:, 0]), ("r", a[:, -1])) if v.max() > 0)
            extra = set(touched) - set(EDGES.get(name, ""))
            self.assertFalse(extra, "%s/%s touches its frame's edge %s" % (sheet, name, "".join(sorted(extra))))
            self.assertGreater(a.max(), 0, "%s/%s is empty" % (sheet, name))


def _is_palette_colour(c, tol=3):
    """c is a palette colour moved some way towards snow and/or towards the outline colour."""
    rgb = np.array(svgkit._rgb(c), dtype=float)
    snow = np.array(svgkit._rgb(svgkit.SNOW), dtype=float)
    dark = np.array(svgkit._rgb(svgkit.OUTLINE), dtype=float)
    for p in svgkit.PALETTE:
        pr = np.array(svgkit._rgb(p), dtype=float)
        m = np.stack([snow - pr, dark - pr], axis=1)
        ab = np.linalg.lstsq(m, rgb - pr, rcond=None)[0]
        ab = np.clip(ab, 0, 1)
        if ab.sum() > 1:
            ab = ab / ab.sum()
        if np.abs(pr + m @ ab - rgb).max() <= tol:
            return True
    return False


class LookTest(unittest.TestCase):
    def test_only_palette_colours_and_their_tints_and_shades(self):
        self.assertTrue(_is_palette_colour(svgkit.tint(svgkit.RED, 0.3)))
        self.assertTrue(_is_palette_colour(svgkit.shade(svgkit.tint(svgkit.PINE, 0.2), 0.3)))
        self.assertFalse(_is_palette_colour("#00FF00"))
        self.assertFalse(_is_palette_colour("#FF00FF"))
        for key, svg in _all_svgs().items():
            with open(svg, encoding="utf-8") as fh:
                for c in set(re.findall(r"#[0-9A-Fa-f]{6}\b", fh.read())):
                    self.assertTrue(_is_palette_colour(c), "%s uses %s" % (key, c))

    def test_sign_names_are_large_enough_on_screen(self):
        # the board is shown at 0.7 and the name at 0.7 inside it
        for t in TOYS:
            text = open(os.path.join(ROOT, "content", "sheets", "Selector0", t + "-sign.svg")).read()
            size = float(re.search(r'font-size="([\d.]+)"', text).group(1))
            self.assertGreaterEqual(size * 0.49, 40, t)


def _frame(sheet, name):
    return _size(os.path.join(ROOT, "content", "sheets", sheet, name + ".svg"))


class PlacementTest(unittest.TestCase):
    """Pictures placed by fractions of each other's sizes must meet where they should."""

    def test_the_box_stands_on_the_belt_and_the_lid_closes_it(self):
        belt_w, belt_h = _frame("Common0", "conveyor_belt")
        belt_top = belt_h * 0.11 - belt_h / 2 + belt_h - self._belt_surface_from_top()
        offset = belt_h * -0.315
        box_y = 1280 * 0.310546875 + offset
        fw, fh = _frame("Common1", "plain_box_front")
        front = _png[("Common1", "plain_box_front")][..., 3]
        box_bottom = box_y - fh / 2 + (fh - 1 - np.nonzero(front.max(axis=1))[0].max())
        self.assertAlmostEqual(box_bottom, belt_top, delta=3)
        lw, lh = _frame("Common1", "plain_box_cover")
        lid_y = 1280 * 0.445703125 + offset
        self.assertAlmostEqual(lid_y - lh / 2, box_y + fh / 2, delta=6)
        self.assertGreater(lw, fw)

    def _belt_surface_from_top(self):
        a = _png[("Common0", "conveyor_belt")][..., 3]
        return int(np.argmax(a[:, a.shape[1] // 2] > 0))

    def test_end_characters_share_one_size(self):
        self.assertEqual(_frame("Common3", "elf_base"), _frame("Common3", "reindeer_base"))

    def test_balloon_strings_end_at_the_bunch_point(self):
        for n, ax in ((1, 1.0), (2, 0.737), (3, 0.381), (4, 0.0)):
            a = _png[("Common3", "balloon_%d" % n)][..., 3]
            x = int(round(ax * (a.shape[1] - 1)))
            near = a[-3:, max(0, x - 8):x + 9]
            self.assertGreater(near.max(), 0, "balloon %d's string misses its end point" % n)

    def test_fingertip_is_the_top_of_the_hand(self):
        a = _png[("Common0", "hand")][..., 3]
        h, w = a.shape
        tip_x, tip_y = 0.28 * w, (1 - 0.94) * h
        ys, xs = np.nonzero(a > 128)
        top = ys.min()
        self.assertLess(abs(top - tip_y), 8)
        self.assertLess(abs(xs[ys <= top + 4].mean() - tip_x), 12)

    def test_santa_holds_the_lever_knob_through_the_pull(self):
        # The selector's placements, y up. Santa has slid in by 0.8 of his width from -0.7, at 0.59 of
        # the screen's height (1280 whatever the width); his arm is centred at its point in him and
        # then hung by its top-left corner. The handle, re-anchored to its bottom middle without
        # moving, has been raised by its height.
        sw, sh = _frame("Selector2", "selector_santa")
        aw, ah = _frame("Selector2", "selector_santa_arm")
        hw, hh = _frame("Selector0", "handle")
        bw, bh = _frame("Selector0", "background")
        top = 0.59 * 1280 + 320                                    # placed by his top (upper part 640 high)
        santa_x, santa_y = 0.1 * sw - sw / 2, top - sh                # his bottom-left corner
        arm_x = santa_x + 0.8370622568093385 * sw - aw / 2
        arm_y = santa_y + sh - (1 - 0.3275426405559065) * 640 + ah / 2
        handle_x, handle_y = 0.5739583333333333 * bw, 0.026171875 * bh - hh / 2
        # the knob is the handle's round top: its centre lies half its width below the top
        a = _png[("Selector0", "handle")][..., 3]
        top = int(np.nonzero(a.max(axis=1))[0].min())
        knob_up = hh - top - (a[top:top + 90] > 0).sum(axis=1).max() / 2

        def turn(x, y, deg):                                   # clockwise on screen
            r = math.radians(deg)
            return x * math.cos(r) + y * math.sin(r), -x * math.sin(r) + y * math.cos(r)

        arm = _png[("Selector2", "selector_santa_arm")]
        for f in (0.0, 0.25, 0.5, 0.75, 1.0):                  # the handle turns -6 and sinks, the arm turns +6
            kx, ky = turn(0, knob_up, -6 * f)
            kx, ky = handle_x + kx, handle_y - 0.05 * hh * f + ky
            lx, ly = turn(kx - arm_x, ky - arm_y, -(-2 + 6 * f))
            x, y = int(round(lx)), int(round(-ly))
            inside = 0 <= x < arm.shape[1] and 0 <= y < arm.shape[0]
            px = arm[y, x] if inside else (0, 0, 0, 0)
            self.assertGreater(px[3], 200, "the arm misses the knob at %.2f of the pull" % f)
            self.assertGreater(int(px[1]) - int(px[0]), 15, "no mitten on the knob at %.2f of the pull" % f)

    def test_stars_leave_from_the_chimney_mouths(self):
        a = _png[("HomeScreen0", "factory_chimneys")][..., 3]
        h, w = a.shape
        for fx, fy in ((0.525, 0.875), (0.31, 0.975)):     # the game's chimney points, from the bottom
            x, y = int(fx * w), int((1 - fy) * h)
            self.assertGreater(a[y + 8, x], 0)
            self.assertEqual(a[max(0, y - 12), x], 0)


if __name__ == "__main__":
    unittest.main()

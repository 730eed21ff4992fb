"""The content builder: packing, textures, determinism, incremental builds, toy description errors."""

import contextlib
import io
import os
import plistlib
import shutil
import struct
import sys
import tempfile
import unittest
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "content"))

import numpy as np  # noqa: E402
from PIL import Image  # noqa: E402

import build_content  # noqa: E402
import sheetpack  # noqa: E402
import toygen  # noqa: E402
from toygen import Area, Delivery, Step, Toy  # noqa: E402


def picture(w, h, box, colour=(200, 30, 40, 255)):
    """A transparent picture with one opaque, non-uniform block, so turns and flips would show."""
    im = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    x0, y0, x1, y1 = box
    px = np.zeros((y1 - y0, x1 - x0, 4), dtype=np.uint8)
    px[..., 0] = np.arange(x1 - x0)[None, :] % 256
    px[..., 1] = np.arange(y1 - y0)[:, None] % 256
    px[..., 2] = colour[2]
    px[..., 3] = 255
    px[0, 0, 3] = 128  # one half-transparent pixel at a corner
    im.paste(Image.fromarray(px, "RGBA"), (x0, y0))
    return im


SVG = ('<svg xmlns="http://www.w3.org/2000/svg" width="%dpx" height="%dpx" viewBox="0 0 %d %d">'
       '<rect x="10" y="12" width="%d" height="%d" fill="%s"/></svg>\n')


def write_sources(root, colour="#C8102E"):
    for sheet, frames, opts in (("Mini", {"wide": (300, 80), "tall": (60, 200), "dot": (40, 40)}, None),
                                ("MiniPvr", {"sign": (200, 120)}, {"texture": "pvr.ccz"})):
        d = os.path.join(root, "sheets", sheet)
        os.makedirs(d)
        for name, (w, h) in frames.items():
            with open(os.path.join(d, name + ".svg"), "w") as fh:
                fh.write(SVG % (w, h, w, h, w - 20, h - 24, colour))
        if opts:
            with open(os.path.join(d, "sheet.json"), "w") as fh:
                fh.write('{"texture": "pvr.ccz"}')
    os.makedirs(os.path.join(root, "images"))
    with open(os.path.join(root, "images", "fire.svg"), "w") as fh:
        fh.write(SVG % (64, 64, 64, 64, 30, 30, "#F4C542"))


def tree(root):
    out = {}
    for dp, _, files in os.walk(root):
        for f in files:
            p = os.path.join(dp, f)
            with open(p, "rb") as fh:
                out[os.path.relpath(p, root)] = fh.read()
    return out


def quiet_build(src, out, cache=None):
    buf = io.StringIO()
    with contextlib.redirect_stdout(buf):
        rc = build_content.build(src, out, 2, sounds=False, cache=cache)
    return rc, buf.getvalue()


class PackerTest(unittest.TestCase):
    def test_frames_come_back_exactly_from_both_texture_kinds(self):
        images = {
            "wide.png": picture(300, 90, (10, 20, 290, 70)),   # trimmed on every side
            "tall.png": picture(50, 400, (0, 0, 50, 400)),     # nothing to trim
            "odd.png": picture(33, 47, (3, 5, 30, 40)),
            "empty.png": Image.new("RGBA", (20, 20), (0, 0, 0, 0)),
        }
        for kind in ("png", "pvr.ccz"):
            with self.subTest(kind=kind), tempfile.TemporaryDirectory() as d:
                files = sheetpack.build_sheet("S", images, texture=kind)
                for fn, data in files.items():
                    with open(os.path.join(d, fn), "wb") as fh:
                        fh.write(data)
                frames, meta = sheetpack.read_sheet(os.path.join(d, "S.plist"))
                self.assertEqual(meta["format"], 2)
                self.assertEqual(meta["textureFileName"], "S." + kind)
                tex = sheetpack.load_texture(os.path.join(d, meta["textureFileName"]))
                self.assertEqual("{%d,%d}" % tex.size, meta["size"])
                self.assertTrue(any(f["rotated"] for f in frames.values()), "no frame was stored turned")
                for name, im in images.items():
                    back = np.asarray(sheetpack.frame_image(tex, frames[name])).astype(int)
                    want = np.asarray(im).astype(int)
                    self.assertEqual(back.shape, want.shape, name)
                    self.assertTrue((back[..., 3] == want[..., 3]).all(), name)
                    opaque = want[..., 3] == 255
                    self.assertTrue((back[opaque] == want[opaque]).all(), name)

    def test_offsets_and_source_rects_follow_the_trim(self):
        files = sheetpack.build_sheet("S", {"a.png": picture(100, 60, (10, 20, 50, 60))})
        f = plistlib.loads(files["S.plist"])["frames"]["a.png"]
        self.assertEqual(f["sourceColorRect"], "{{10,20},{40,40}}")
        self.assertEqual(f["sourceSize"], "{100,60}")
        # trimmed centre (30, 40) against the picture's centre (50, 30), y up
        self.assertEqual(f["offset"], "{-20,-10}")

    def test_pvr_header_and_premultiplied_pixels(self):
        im = Image.new("RGBA", (4, 2), (200, 100, 50, 128))
        blob = sheetpack.pvr_ccz_bytes(im)
        magic, ctype, version, _, length = struct.unpack(">4sHHII", blob[:16])
        self.assertEqual((magic, ctype, version), (b"CCZ!", 0, 2))
        raw = zlib.decompress(blob[16:])
        self.assertEqual(len(raw), length)
        ver, flags, fmt = struct.unpack("<IIQ", raw[:16])
        self.assertEqual(ver, 0x03525650)
        self.assertEqual(flags & 2, 2)
        self.assertEqual(fmt.to_bytes(8, "little"), b"rgba\x08\x08\x08\x08")
        h, w = struct.unpack("<II", raw[24:32])
        self.assertEqual((w, h), (4, 2))
        self.assertEqual(tuple(raw[52:56]), (100, 50, 25, 128))

    def test_sheets_are_tight_keep_their_turns_and_land_on_whole_texels(self):
        # Sizes chosen so that no power of two fits them snugly; one frame too wide for 2048.
        cases = {
            "mixed": {"a%d.png" % i: picture(90 + 37 * i, 300 - 21 * i, (1, 2, 80 + 37 * i, 290 - 21 * i))
                      for i in range(9)},
            "one": {"bg.png": picture(960, 1280, (0, 0, 960, 1280))},
            "huge": {"wide.png": picture(3000, 40, (0, 0, 3000, 40)), "dot.png": picture(30, 30, (5, 5, 25, 25))},
        }
        for case, images in cases.items():
            with self.subTest(case=case):
                pot = plistlib.loads(sheetpack.build_sheet("S", images, power_of_two=True)["S.plist"])
                tight = plistlib.loads(sheetpack.build_sheet("S", images)["S.plist"])
                pw, ph = [int(v) for v in pot["metadata"]["size"].strip("{}").split(",")]
                w, h = [int(v) for v in tight["metadata"]["size"].strip("{}").split(",")]
                self.assertTrue(pw & (pw - 1) == 0 and ph & (ph - 1) == 0, (pw, ph))
                self.assertLess(w * h, pw * ph)
                self.assertLessEqual(max(w, h), 2048 if case != "huge" else 4096)
                # A frame turned in one is turned in the other: a turned frame is drawn by another path.
                for name in images:
                    self.assertEqual(tight["frames"][name]["rotated"], pot["frames"][name]["rotated"], name)
                # Every edge, as a 32-bit texture coordinate multiplied back and truncated, is the same
                # texel, as a software rasteriser reads it.
                for name, f in tight["frames"].items():
                    x, y, fw, fh = [int(v) for v in sheetpack.parse_rect(f["frame"])]
                    if f["rotated"]:
                        fw, fh = fh, fw
                    for edge, side in ((x, w), (x + fw, w), (y, h), (y + fh, h)):
                        u = np.float32(edge) / np.float32(side)
                        self.assertEqual(int(np.float32(u) * np.float32(side)), edge, (name, edge, side))

    def test_a_sheet_that_cannot_fit_names_itself(self):
        with self.assertRaisesRegex(sheetpack.PackError, "Huge"):
            sheetpack.build_sheet("Huge", {"a.png": Image.new("RGBA", (5000, 10), (1, 2, 3, 255))})


class BuildTest(unittest.TestCase):
    def test_builds_are_identical_and_a_second_build_writes_nothing(self):
        with tempfile.TemporaryDirectory() as d:
            src = os.path.join(d, "content")
            write_sources(src)
            a, b = os.path.join(d, "a"), os.path.join(d, "b")
            # Each with its own cache, so the second build makes everything afresh too.
            self.assertEqual(quiet_build(src, a, os.path.join(d, "cache-a"))[0], 0)
            self.assertEqual(quiet_build(src, b, os.path.join(d, "cache-b"))[0], 0)
            ta, tb = tree(a), tree(b)
            self.assertIn("sd/Mini.plist", ta)
            self.assertIn("sd/MiniPvr.pvr.ccz", ta)
            self.assertIn("sd/fire.png", ta)
            self.assertEqual(ta, tb)
            self.assertEqual(os.listdir(a), ["sd"], "the Resources folder holds more than the game's files")
            self.assertTrue(os.path.exists(os.path.join(d, "cache-a", "state.json")))
            stamps = {p: os.stat(os.path.join(a, p)).st_mtime_ns for p in ta}
            rc, log = quiet_build(src, a, os.path.join(d, "cache-a"))
            self.assertEqual(rc, 0)
            self.assertIn("0 files written, 0 sheets rebuilt", log)
            self.assertEqual(stamps, {p: os.stat(os.path.join(a, p)).st_mtime_ns for p in ta})
            self.assertEqual(os.listdir(a), ["sd"])

    def test_the_cache_stays_out_of_the_resources_folder(self):
        with tempfile.TemporaryDirectory() as d:
            src = os.path.join(d, "content")
            write_sources(src)
            out = os.path.join(d, "Resources")
            self.assertEqual(quiet_build(src, out)[0], 0)
            self.assertEqual(os.listdir(out), ["sd"])
            self.assertTrue(os.path.exists(os.path.join(d, "content-cache", "state.json")), os.listdir(d))
            rc, log = quiet_build(src, out)
            self.assertEqual(rc, 0)
            self.assertIn("0 files written, 0 sheets rebuilt", log)

            err = io.StringIO()
            with contextlib.redirect_stderr(err), contextlib.redirect_stdout(io.StringIO()):
                rc = build_content.main(["--src", src, "--out", out, "--cache", os.path.join(out, "sd", "c")])
            self.assertEqual(rc, 1)
            self.assertIn("inside the Resources folder", err.getvalue())
            self.assertEqual(os.listdir(out), ["sd"])

    def test_an_old_cache_inside_the_resources_folder_goes(self):
        # Where an older build left it: moved out when the new place is empty, else just removed.
        for new_cache_exists in (False, True):
            with self.subTest(new_cache_exists=new_cache_exists), tempfile.TemporaryDirectory() as d:
                src = os.path.join(d, "content")
                write_sources(src)
                out, cache = os.path.join(d, "Resources"), os.path.join(d, "cache")
                quiet_build(src, out, cache)
                if new_cache_exists:
                    shutil.copytree(cache, os.path.join(out, ".cache"))
                else:
                    os.rename(cache, os.path.join(out, ".cache"))
                before = tree(os.path.join(out, "sd"))
                rc, log = quiet_build(src, out, cache)
                self.assertEqual(rc, 0)
                self.assertEqual(os.listdir(out), ["sd"])
                self.assertIn("0 files written, 0 sheets rebuilt", log)
                self.assertEqual(tree(os.path.join(out, "sd")), before)
                self.assertTrue(os.path.exists(os.path.join(cache, "state.json")))

    @unittest.skipUnless(os.environ.get("GAME_RESOURCES_DIR"), "no built Resources folder given")
    def test_the_built_resources_folder_holds_no_cache(self):
        root = os.environ["GAME_RESOURCES_DIR"]
        leftovers = [n for n in os.listdir(root) if n.startswith(".") or "cache" in n]
        self.assertEqual(leftovers, [], root)

    def test_a_changed_picture_rebuilds_only_its_sheet(self):
        with tempfile.TemporaryDirectory() as d:
            src = os.path.join(d, "content")
            write_sources(src)
            out = os.path.join(d, "out")
            quiet_build(src, out)
            before = tree(out)
            with open(os.path.join(src, "sheets", "Mini", "dot.svg"), "w") as fh:
                fh.write(SVG % (40, 40, 40, 40, 20, 16, "#1B5E20"))
            rc, log = quiet_build(src, out)
            self.assertEqual(rc, 0)
            self.assertIn("1 sheets rebuilt", log)
            after = tree(out)
            changed = sorted(p for p in after if after[p] != before.get(p))
            self.assertEqual(changed, ["sd/Mini.pvr.ccz"])

    def test_missing_folders_are_skipped(self):
        with tempfile.TemporaryDirectory() as d:
            os.makedirs(os.path.join(d, "content"))
            rc, log = quiet_build(os.path.join(d, "content"), os.path.join(d, "out"))
            self.assertEqual(rc, 0)
            for what in ("sheets skipped", "images skipped", "toys skipped"):
                self.assertIn(what, log)


def draw_box(a, look, w, h):
    from toykit import BLUE, rrect
    a.blob(rrect(5, 5, w - 10, h - 10, 8), BLUE)


def small_toy(**changes):
    t = Toy("mini", size=(300, 300), ground=300)
    t.part("base", (50, 200, 200, 100), draw_box)
    t.part("a", (50, 100, 100, 100), draw_box, kind="cube")
    t.part("b", (150, 100, 100, 100), draw_box, kind="cube")
    t.part("top", (100, 0, 100, 100), draw_box)
    t.base = ["base"]
    t.steps = [Step([Area(["a", "b"]), Area(["top"])],
                    spots={"a": (250, 900), "b": (400, 900), "top": (700, 900)})]
    t.first = ["base"]
    t.deliveries = [Delivery(["a", "b", "top"], arm=3, anchor=(0.5, 0.9), hang=(480, 1000))]
    for k, v in changes.items():
        setattr(t, k, v)
    return t


class ToyDescriptionTest(unittest.TestCase):
    def test_numbers_and_landing_points(self):
        built = small_toy().build()
        cfg = plistlib.loads(built.config)
        step = cfg["task1"][0]
        # one kind in an unordered area: one number, taken from the area's count
        self.assertEqual(step["success_areas"][0]["accepted_items"], [1])
        self.assertEqual(step["success_areas"][1]["accepted_items"], [2])
        self.assertEqual(sorted(built.sheets["mini0"]), ["mini_1_1.png", "mini_1_2.png", "mini_1_target1.png"])
        env = toygen.Env()
        # part "a" has its centre at toy point (100, 150): the toy stands on the belt, centred
        tp = step["success_areas"][0]["target_positions"][0]
        self.assertAlmostEqual(tp["x"] * 960, 480 - 150 + 100, places=3)
        self.assertAlmostEqual(tp["y"] * 1280 + env.offset, env.belt_top + 300 - 150, places=3)

    def test_a_stand_holds_up_the_first_task_bases_only(self):
        t = small_toy()
        t.stand("trestle", (0, 250, 50, 50), draw_box)
        built = t.build()

        def opaque(sheet, name, x, y):
            return sheetpack.rasterise(built.sheets[sheet][name]).getpixel((x, y))[3] > 0

        # the stand's middle, in canvas points
        self.assertTrue(opaque("mini0", "mini_1_target1.png", 25, 275))
        self.assertFalse(opaque("mini1", "mini_construct_final.png", 25, 275))
        # the small toy starts with the base, at x 50 of the canvas scaled to the box
        small = sheetpack.rasterise(built.sheets["mini1"]["mini_small.png"])
        self.assertGreater(small.getchannel("A").getbbox()[0], 30)
        with self.assertRaisesRegex(toygen.BuildError, "one base picture"):
            t.steps = [Step([Area(["a", "b"]), Area(["top"])], spots={"a": (250, 900), "b": (400, 900),
                                                                      "top": (700, 900)}, bases=[["base"]])]
            t.build()

    def test_second_task_parts_behind_the_first_stay_in_front_of_the_background(self):
        # the game adds them to the background, which hides a child below z 0
        t = small_toy(deliveries=[Delivery(["a", "b"], arm=3, anchor=(0.5, 0.9), hang=(480, 1000), z=-2),
                                  Delivery(["top"], arm=3, anchor=(0.5, 0.9), hang=(480, 1000), z=-1)])
        items = plistlib.loads(t.build().config)["task2"]["items"]
        self.assertEqual([it.get("z", 0) for it in items], [2, 0, 1])
        self.assertEqual([it.get("z", 0) for it in plistlib.loads(small_toy().build().config)["task2"]["items"]],
                         [0, 0])

    def test_mistakes_in_a_description_are_reported(self):
        cases = [
            ("distinct parts in one unordered area", dict(steps=[Step([Area(["a", "top"])],
                                                                     spots={"a": (1, 1), "top": (2, 2)})]),
             "one kind"),
            ("a part without a spot", dict(steps=[Step([Area(["a", "b"]), Area(["top"])], spots={"a": (1, 1)})]),
             "no spot for part b"),
            ("a part never placed", dict(steps=[Step([Area(["a", "b"])], spots={"a": (1, 1), "b": (2, 2)})]),
             "never placed"),
            ("an unknown part", dict(base=["nothing"]), "no part named nothing"),
            ("a part outside the canvas", dict(w=200), "reaches outside"),
            ("task two misses a part", dict(deliveries=[Delivery(["a", "b"], 3, (0.5, 0.5), (1, 1))]),
             "each once"),
            ("several bases and a change of base",
             dict(steps=[Step([Area(["a", "b"]), Area(["top"])], spots={"a": (1, 1), "b": (2, 2), "top": (3, 3)},
                              bases=[["base"]], change_target="lit")]), "cannot change its base"),
            ("parts behind the base in a step that changes it",
             dict(steps=[Step([Area(["a", "b"], z=-1), Area(["top"])], spots={"a": (1, 1), "b": (2, 2), "top": (3, 3)},
                              change_target="lit")]), r"step 1: its parts go behind the base \(z -1\)"),
            # a 9:16 phone shows the background from x 120 to 840
            ("a spot half off a phone", dict(steps=[Step([Area(["a", "b"]), Area(["top"])],
                                                         spots={"a": (170, 900), "b": (400, 900), "top": (700, 900)})]),
             r"step 1: part a at its spot \(170, 900\) reaches x 120\.\.220.* 9:16 phone shows only 130\.\.830"),
            ("a spot off the top", dict(steps=[Step([Area(["a", "b"]), Area(["top"])],
                                                    spots={"a": (250, 1250), "b": (400, 900), "top": (700, 900)})]),
             "part a .* off the background"),
            ("arrows starting off a phone",
             dict(deliveries=[Delivery(["a", "b", "top"], 3, (0.5, 0.9), (480, 1000), arrows=((110, 900), (480, 700)))]),
             "arrows' start for a, b, top"),
            ("the arm stopping off a phone", dict(deliveries=[Delivery(["a", "b", "top"], 1, (0.9, 0.5), (800, 0))]),
             r"a, b, top where the arm brings it \(800, 640\) reaches x 700\.\.900"),
            # the arm from the left grips by the claw's left edge too, so its claw lies over the part
            ("a part behind the claw", dict(deliveries=[Delivery(["a", "b", "top"], 2, (0.1, 0.5), (300, 0))]),
             "the claw of arm 2 would hide 65% of a, b, top"),
            ("a toy wider than a phone shows", dict(w=760), "the finished toy reaches x 100..860"),
            ("parts lying on each other", dict(steps=[Step([Area(["a", "b"]), Area(["top"])],
                                                          spots={"a": (250, 900), "b": (330, 950), "top": (700, 900)})]),
             "step 1: parts a and b lie on each other"),
            ("a part lying on another's landing area",
             dict(steps=[Step([Area(["a", "b"]), Area(["top"])], spots={"a": (250, 900), "b": (400, 900),
                                                                          "top": (480, 330)})]),
             "step 1: part top lies on the landing area of a, b"),
        ]
        for what, changes, message in cases:
            with self.subTest(what):
                with self.assertRaisesRegex(toygen.BuildError, message):
                    small_toy(**changes).build()


class ToyListTest(unittest.TestCase):
    """The list of the toys against the descriptions beside it."""

    def load(self, files):
        with tempfile.TemporaryDirectory() as d:
            os.makedirs(os.path.join(d, "toys"))
            for fn, text in files.items():
                with open(os.path.join(d, "toys", fn), "w") as fh:
                    fh.write(text)
            return [t.name for t in toygen.load_toys(d)]

    def test_the_list_orders_the_toys_and_its_mistakes_are_named(self):
        toy = 'from toygen import Toy\nTOY = Toy("%s", size=(300, 300), ground=300)\n'
        files = {"castle.py": toy % "castle", "balloon.py": toy % "balloon"}
        self.assertEqual(self.load(dict(files, **{"toys.txt": "# a comment\n\n castle \nballoon\n"})),
                         ["castle", "balloon"])
        cases = [
            ("no list", {}, "toys.txt: missing"),
            ("an empty list", {"toys.txt": "# none yet\n\n"}, "no toys listed"),
            ("a toy left off", {"toys.txt": "castle\n"}, r"balloon\.py not listed"),
            ("a toy without a description", {"toys.txt": "castle\nballoon\nboat\n"}, "lists boat, with no description"),
            ("a toy twice", {"toys.txt": "castle\nballoon\ncastle\n"}, r"toys\.txt:3: castle is listed twice"),
            ("a name that is no file name", {"toys.txt": "castle\nballoon\n../boat\n"},
             r"toys\.txt:3: '\.\./boat' is not a toy name"),
        ]
        for what, lists, message in cases:
            with self.subTest(what):
                with self.assertRaisesRegex(toygen.BuildError, message):
                    self.load(dict(files, **lists))


if __name__ == "__main__":
    unittest.main()

"""Writes the screen art's SVG sources into content/sheets/<Sheet>/ and content/images/.

    /usr/bin/python3 tools/art/generate.py [--root <repository>] [--check]

The SVGs are committed; run this after changing a drawing. --check writes nothing and fails when a
committed SVG differs from what the drawings give (or is missing, or is left over).
"""

import argparse
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import common  # noqa: E402
import home  # noqa: E402
import images  # noqa: E402
import loading  # noqa: E402
import selector  # noqa: E402

# The sheets the screen art owns; every other folder under content/sheets belongs to someone else.
# Common3's characters swing on their balloons, big enough to be drawn in tiles by the software
# rasteriser; the tiles' seams fall on the same texels only when the texture's sides are powers of two.
SHEET_OPTIONS = {"Selector0": {"texture": "pvr.ccz"}, "Selector1": {"texture": "pvr.ccz"},
                 "Selector2": {"texture": "pvr.ccz"}, "Common3": {"power_of_two": True}}


def sheets():
    """{sheet: {frame name without .png: drawing function}}."""
    c = common
    return {
        "Common0": {
            "background": c.background, "background_top": c.wall_above, "background_bottom": c.belt_base,
            "conveyor_belt": c.conveyor_belt, "cog": c.cog,
            "back1": lambda: c.back_button(False), "back2": lambda: c.back_button(True),
            "hand": c.hand, "arrow": c.arrow,
            "robot_arm_top": lambda: c.arm_bar(c.ARM_H_LEN, False),
            "robot_arm_top_vert": lambda: c.arm_bar(c.ARM_LEN, True),
            "robot_arm_top_vert_long": lambda: c.arm_bar(2 * c.ARM_LEN, True),
            "robot_arm_bottom": c.claw_horizontal, "robot_arm_bottom_vert": c.claw_vertical,
        },
        "Common1": {
            "santa_builder": c.builder_santa, "santa_builder-arm1": lambda: c.builder_arm(1),
            "santa_builder-arm2": lambda: c.builder_arm(2), "santa_builder-eyes": lambda: c.builder_eyes(False),
            "santa_builder-blink": lambda: c.builder_eyes(True), "santa_builder-hat": c.builder_hat,
            "plain_box_back": c.plain_box_back, "plain_box_front": c.plain_box_front,
            "plain_box_cover": c.plain_box_cover,
            "santa_holding_gift": c.holding_gift, "santa_holding_gift_eyes": lambda: c.holding_gift_eyes(False),
            "santa_holding_gift_blink": lambda: c.holding_gift_eyes(True),
            "santa_holding_gift_hat": c.holding_gift_hat,
        },
        "Common2": {
            "end_background": c.end_background, "end_sky": c.end_sky_above, "end_village": c.end_village,
            "end_stars": c.end_stars,
        },
        "Common3": dict({
            "santa_on_a_sled": c.sled, "elf_base": c.elf_base, "reindeer_base": c.deer_base,
            "elf_eyes": lambda: c.char_eyes(False, 30), "elf_blink": lambda: c.char_eyes(True, 30),
            "reindeer_eyes": lambda: c.char_eyes(False, 34), "reindeer_blink": lambda: c.char_eyes(True, 34),
        }, **{"balloon_%d" % n: (lambda n=n: c.balloon(n)) for n in (1, 2, 3, 4)},
            **{"balloon_boom%d" % k: (lambda k=k: c.balloon_boom(k)) for k in (1, 2, 3)}),
        "Loading": loading.loading_sheet(),
        "Logo": loading.logo_sheet(),
        "HomeScreenBg0": home.bg_sheet(),
        "HomeScreen0": home.home_sheet(),
        "Selector0": selector.sheet0(),
        "Selector1": selector.sheet1(),
        "Selector2": selector.sheet2(),
    }


def outputs(root):
    """{path: text} of every file this generator owns."""
    out = {}
    for sheet, frames in sheets().items():
        folder = os.path.join(root, "content", "sheets", sheet)
        for name in sorted(frames):
            out[os.path.join(folder, name + ".svg")] = frames[name]().to_string()
        if sheet in SHEET_OPTIONS:
            out[os.path.join(folder, "sheet.json")] = json.dumps(SHEET_OPTIONS[sheet], sort_keys=True) + "\n"
    for name, fn in images.images().items():
        out[os.path.join(root, "content", "images", name + ".svg")] = fn().to_string()
    return out


def owned_dirs(root):
    return [os.path.join(root, "content", "sheets", s) for s in sheets()] + [os.path.join(root, "content", "images")]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", default=os.path.dirname(os.path.dirname(HERE)))
    ap.add_argument("--check", action="store_true")
    a = ap.parse_args()
    want = outputs(a.root)
    have = set()
    for d in owned_dirs(a.root):
        if os.path.isdir(d):
            have.update(os.path.join(d, n) for n in os.listdir(d) if n.endswith(".svg") or n == "sheet.json")
    problems, written = [], 0
    for path in sorted(want):
        old = None
        if os.path.exists(path):
            with open(path, encoding="utf-8") as fh:
                old = fh.read()
        if old == want[path]:
            continue
        if a.check:
            problems.append("%s: %s" % (os.path.relpath(path, a.root), "missing" if old is None else "out of date"))
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as fh:
            fh.write(want[path])
        written += 1
    for path in sorted(have - set(want)):
        if a.check:
            problems.append("%s: not made by the drawings" % os.path.relpath(path, a.root))
        else:
            os.remove(path)
    for p in problems:
        print(p, file=sys.stderr)
    if not a.check:
        print("wrote %d of %d files" % (written, len(want)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

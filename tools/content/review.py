#!/usr/bin/python3
"""Review pictures of the built content, for people to look at.

    review.py --resources <Resources> --out <dir> [--toy NAME ...] [--no-contact]

Writes one contact sheet per sprite sheet (every frame with its name) and, for each toy, the
composed result of every step of the first task, each arm delivery and the finished toy with its
characters of the second, and the small toy in its box and the present with each choice of the
third, all placed from the configuration file the way the game places them.
"""

import argparse
import glob
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from PIL import Image, ImageDraw, ImageFont  # noqa: E402

import sheetpack  # noqa: E402
import toyconfig  # noqa: E402
from toyconfig import num  # noqa: E402

FONT_PATHS = ["/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf",
              "/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf",
              "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"]


def font(size):
    for p in FONT_PATHS:
        if os.path.exists(p):
            return ImageFont.truetype(p, size)
    return ImageFont.load_default()


class Frames:
    """Every frame of every sheet in <Resources>/sd, cut out on demand."""

    def __init__(self, resources):
        self.sd = os.path.join(resources, "sd")
        self.index = {}
        self.sheets = {}
        self._tex = {}
        self._cache = {}
        for p in sorted(glob.glob(os.path.join(self.sd, "*.plist"))):
            frames, meta = sheetpack.read_sheet(p)
            name = os.path.basename(p)[:-6]
            self.sheets[name] = (frames, meta)
            for f, info in frames.items():
                self.index.setdefault(f, (name, info))

    def texture(self, sheet):
        if sheet not in self._tex:
            meta = self.sheets[sheet][1]
            self._tex[sheet] = sheetpack.load_texture(os.path.join(self.sd, meta["textureFileName"]))
        return self._tex[sheet]

    def get(self, name):
        if name not in self._cache:
            if name not in self.index:
                self._cache[name] = None
            else:
                sheet, info = self.index[name]
                self._cache[name] = sheetpack.frame_image(self.texture(sheet), info)
        return self._cache[name]

    def size(self, name, default=(0, 0)):
        im = self.get(name)
        return im.size if im else default


class Canvas:
    """A picture in game space: y up, origin bottom left."""

    def __init__(self, frames, w=960, h=1280):
        self.f = frames
        self.w, self.h = w, h
        self.im = Image.new("RGBA", (w, h), (120, 120, 130, 255))
        self.missing = []

    def sprite(self, name, x, y, anchor=(0.5, 0.5), opacity=1.0, flip=False, scale=(1.0, 1.0), rot=0.0):
        """Draw a frame with its anchor at (x, y). Returns its box (x0, y0, w, h) in game space."""
        im = self.f.get(name)
        if im is None:
            self.missing.append(name)
            return (x, y, 0, 0)
        w, h = im.size
        if flip:
            im = im.transpose(Image.Transpose.FLIP_LEFT_RIGHT)
        if scale != (1.0, 1.0):
            im = im.resize((max(1, int(round(w * scale[0]))), max(1, int(round(h * scale[1])))), Image.LANCZOS)
            w, h = w * scale[0], h * scale[1]
        x0, y0 = x - anchor[0] * w, y - anchor[1] * h
        if rot:
            big = im.rotate(-rot, expand=True, resample=Image.BICUBIC)
            cx, cy = x0 + w / 2.0, y0 + h / 2.0
            im = big
            x0, y0 = cx - big.size[0] / 2.0, cy - big.size[1] / 2.0
        if opacity < 1.0:
            a = im.getchannel("A").point(lambda v: int(v * opacity))
            im = im.copy()
            im.putalpha(a)
        layer = Image.new("RGBA", self.im.size, (0, 0, 0, 0))
        layer.paste(im, (int(round(x0)), int(round(self.h - y0 - im.size[1]))))
        self.im = Image.alpha_composite(self.im, layer)
        return (x0, y0, w, h)

    def dot(self, x, y, colour=(255, 40, 160, 255), r=7):
        d = ImageDraw.Draw(self.im)
        d.ellipse((x - r, self.h - y - r, x + r, self.h - y + r), outline=colour, width=3)
        d.line((x - r - 4, self.h - y, x + r + 4, self.h - y), fill=colour, width=2)
        d.line((x, self.h - y - r - 4, x, self.h - y + r + 4), fill=colour, width=2)

    def rect(self, x, y, w, h, colour=(255, 255, 0, 200)):
        d = ImageDraw.Draw(self.im)
        d.rectangle((x, self.h - y - h, x + w, self.h - y), outline=colour, width=3)

    def arrow(self, x0, y0, x1, y1, colour=(40, 220, 255, 255)):
        d = ImageDraw.Draw(self.im)
        d.line((x0, self.h - y0, x1, self.h - y1), fill=colour, width=5)
        a = math.atan2((self.h - y1) - (self.h - y0), x1 - x0)
        for s in (-1, 1):
            d.line((x1, self.h - y1, x1 - 22 * math.cos(a + s * 0.5), self.h - y1 - 22 * math.sin(a + s * 0.5)),
                   fill=colour, width=5)

    def label(self, text, y=40):
        d = ImageDraw.Draw(self.im)
        d.text((20, self.h - y), text, font=font(30), fill=(255, 255, 255, 255), stroke_width=4,
               stroke_fill=(61, 44, 46, 255))

    def save(self, path, scale=0.5):
        im = self.im.convert("RGB")
        if scale != 1.0:
            im = im.resize((int(self.w * scale), int(self.h * scale)), Image.LANCZOS)
        im.save(path)


def side_by_side(canvases, path, scale=0.5):
    ims = [c.im.convert("RGB").resize((int(c.w * scale), int(c.h * scale)), Image.LANCZOS) for c in canvases]
    out = Image.new("RGB", (sum(i.size[0] for i in ims) + 10 * (len(ims) - 1), max(i.size[1] for i in ims)),
                    (30, 30, 30))
    x = 0
    for i in ims:
        out.paste(i, (x, 0))
        x += i.size[0] + 10
    out.save(path)


# ----------------------------------------------------------------------------------- contact sheets

def contact_sheet(frames, sheet, path):
    names = sorted(frames.sheets[sheet][0])
    cell, cols = 220, 6
    rows = (len(names) + cols - 1) // cols
    out = Image.new("RGB", (cols * cell, rows * (cell + 30) + 50), (50, 50, 56))
    d = ImageDraw.Draw(out)
    d.text((10, 10), "%s (%d frames, texture %s)" % (sheet, len(names), frames.sheets[sheet][1].get("size")),
           font=font(26), fill=(255, 255, 255))
    small = font(15)
    for i, name in enumerate(names):
        x, y = (i % cols) * cell, (i // cols) * (cell + 30) + 50
        # checker so transparency shows
        for cy in range(0, cell - 10, 20):
            for cx in range(0, cell - 10, 20):
                if (cx // 20 + cy // 20) % 2 == 0:
                    d.rectangle((x + 5 + cx, y + cy, x + 5 + cx + 19, y + cy + 19), fill=(70, 70, 78))
        im = frames.get(name)
        k = min((cell - 14) / im.size[0], (cell - 14) / im.size[1], 1.0)
        th = im.resize((max(1, int(im.size[0] * k)), max(1, int(im.size[1] * k))), Image.LANCZOS)
        out.paste(th, (x + (cell - th.size[0]) // 2, y + (cell - 10 - th.size[1]) // 2), th)
        d.text((x + 6, y + cell - 6), "%s %dx%d" % (name, im.size[0], im.size[1]), font=small, fill=(255, 255, 200))
    out.save(path)


# ----------------------------------------------------------------------------------- one toy

class ToyReview:
    def __init__(self, frames, level, cfg, out_dir):
        self.f = frames
        self.level = level
        self.cfg = cfg
        self.out = out_dir
        bw, bh = frames.size("background.png", (960, 1280))
        ch = frames.size("conveyor_belt.png", (960, 320))[1]
        self.geo = toyconfig.Geometry((bw, bh), ch)
        self.ch = ch
        self.written = []

    def scene(self):
        c = Canvas(self.f)
        c.sprite("background.png", 480, 640)
        w = self.f.size("conveyor_belt.png", (960, 320))[0]
        c.sprite("conveyor_belt.png", w * 0.5, self.ch * 0.11)
        return c

    def save(self, canvas, name):
        p = os.path.join(self.out, "%s_%s.png" % (self.level, name))
        canvas.save(p)
        self.written.append(p)
        return p

    def pair(self, canvases, name):
        p = os.path.join(self.out, "%s_%s.png" % (self.level, name))
        side_by_side(canvases, p)
        self.written.append(p)

    def task1(self):
        lv, g = self.level, self.geo
        for si, step in enumerate(self.cfg["task1"], start=1):
            bases = [g.point(b) for b in step["base_position"]]
            spots = [g.point(p) for p in step["positions"]]
            nums = toyconfig.part_numbers(step)
            areas = step["success_areas"]
            z = int(num(areas[0].get("z", 0))) if areas else 0

            def draw_base(c):
                c.sprite("%s_%d_target1.png" % (lv, si), *bases[0])
                for i, b in enumerate(bases[1:], start=2):
                    c.sprite("%s_%d_target%d.png" % (lv, si, i), *b)

            start = self.scene()
            draw_base(start)
            for (n, _), p in zip(nums, spots):
                start.sprite("%s_%d_%d.png" % (lv, si, n), *p)
            for a in areas:
                start.rect(*g.rect(a["rect"]))
            start.label("%s step %d: parts laid out" % (lv, si))

            done = self.scene()
            targets = []
            for ai, a in enumerate(areas):
                acc = [int(num(v)) for v in a.get("accepted_items", [])]
                tps = [g.point(t) for t in a.get("target_positions", [])]
                for j, t in enumerate(tps):
                    n = acc[j] if len(acc) == len(tps) else ai + 1
                    targets.append((n, t))
            suffix = "f" if toyconfig.flag(step, "change_items") else ""
            if z < 0:
                for n, t in targets:
                    done.sprite("%s_%d_%d%s.png" % (lv, si, n, suffix), *t)
                draw_base(done)
            else:
                draw_base(done)
                for n, t in targets:
                    done.sprite("%s_%d_%d%s.png" % (lv, si, n, suffix), *t)
            done.label("%s step %d: parts in place" % (lv, si))
            shots = [start, done]
            nxt = None
            if toyconfig.flag(step, "change_target"):
                nxt = self.scene()
                nxt.sprite("%s_%d_target2.png" % (lv, si), *bases[0])
                nxt.label("%s step %d: changed base" % (lv, si))
                shots.append(nxt)
            elif si < len(self.cfg["task1"]):
                nxt = self.scene()
                nb = g.point(self.cfg["task1"][si]["base_position"][0])
                nxt.sprite("%s_%d_target1.png" % (lv, si + 1), *nb)
                nxt.label("next base (must match)")
                shots.append(nxt)
            self.pair(shots, "task1_step%d" % si)

    def arm_frames(self, orientation):
        if orientation in (1, 2):
            return "robot_arm_top.png", "robot_arm_bottom.png"
        if orientation == 4:
            return "robot_arm_top_vert_long.png", "robot_arm_bottom_vert.png"
        return "robot_arm_top_vert.png", "robot_arm_bottom_vert.png"

    def hang(self, orientation, arm_pos, part_size, anchor):
        """Where the arm, its hook and the part stand when the arm has stopped (game rules)."""
        arm_f, hook_f = self.arm_frames(orientation)
        aw, ah = self.f.size(arm_f, (700, 100))
        hw, hh = self.f.size(hook_f, (130, 200))
        W, H = 960, 1280
        pw, ph = part_size
        ax, ay = arm_pos
        if orientation == 1:
            target = (ax * W + aw * 0.5 + pw * 0.5, H * 0.75)
            hook = (0.06183017312448475 * aw, 1.3238095238095238 * ah)
        elif orientation == 2:
            target = (ax * W - aw * 0.5 - pw * 0.5, H * 0.75)
            hook = (0.9381698268755152 * aw, 1.3238095238095238 * ah)
        else:
            target = (ax * W, ay * H)
            hook = (-0.3238095238095238 * aw, (0.031 if orientation == 4 else 0.06183017312448475) * ah)
        off = ((anchor[0] - 0.5) * pw, (anchor[1] - 0.5) * ph)
        if orientation in (1, 2):
            p = (hook[0] - off[0] - hw / 2.0, hook[1] - off[1])
        else:
            p = (hook[0] - off[0], hook[1] - off[1] - hh / 2.0)
        origin = (target[0] - aw / 2.0, target[1] - ah / 2.0)
        return {"arm": (arm_f, target), "hook": (hook_f, (origin[0] + hook[0], origin[1] + hook[1])),
                "part": (origin[0] + p[0], origin[1] + p[1])}

    def task2(self):
        lv, g = self.level, self.geo
        t2 = self.cfg["task2"]
        items = t2["items"]
        placed = []
        for i, it in enumerate(items, start=1):
            c = self.scene()
            for name, z, p in sorted(placed, key=lambda e: e[1]):
                c.sprite(name, *p)
            name = "%s_construct_%d.png" % (lv, i)
            target = g.point(it)
            if i > 1:
                o = int(num(it.get("arm_orientation", 0)))
                size = self.f.size(name, (100, 100))
                h = self.hang(o, (num(it.get("arm_x", 0.5)), num(it.get("arm_y", 0.5))), size,
                              (num(it["anchor_x"]), num(it["anchor_y"])))
                c.sprite(name, *h["part"], opacity=0.95)
                c.sprite(h["arm"][0], *h["arm"][1], flip=(o == 2))
                c.sprite(h["hook"][0], *h["hook"][1], flip=(o == 2))
                c.sprite(name, *target, opacity=0.35)
                c.dot(*target)
                if "arrow_x" in it and "arrow_y" in it:
                    s = (num(it["arrow_x"]) * g.w, num(it["arrow_y"]) * g.h)
                else:
                    s = (h["part"][0], h["part"][1] - size[1] * 0.42)
                if "arrow_target_x" in it and "arrow_target_y" in it:
                    e = (num(it["arrow_target_x"]) * g.w, num(it["arrow_target_y"]) * g.h)
                else:
                    e = (target[0], target[1] - size[1] * 0.23)
                c.arrow(s[0], s[1], e[0], e[1])
                c.label("%s delivery %d (arm %d%s)" % (lv, i, o, ", arrows given" if "arrow_x" in it else ""))
                self.save(c, "task2_item%d" % i)
            placed.append((name, int(num(it.get("z", 0))), target))
        # all parts in place, then the finished toy with its characters
        c = self.scene()
        for name, z, p in sorted(placed, key=lambda e: e[1]):
            c.sprite(name, *p)
        c.label("%s: parts in place" % lv)
        fin = self.scene()
        fp = g.point(t2["final"])
        fname = "%s_construct_final.png" % lv
        fw, fh = self.f.size(fname, (1, 1))
        chars = t2.get("characters", [])
        ordered = sorted(enumerate(chars, start=1), key=lambda e: int(num(e[1].get("z", 0))))
        behind = [e for e in ordered if int(num(e[1].get("z", 0))) < 0]
        front = [e for e in ordered if int(num(e[1].get("z", 0))) >= 0]
        x0, y0 = fp[0] - fw / 2.0, fp[1] - fh / 2.0
        for i, ch in behind:
            fin.sprite("%s_char_%d.png" % (lv, i), x0 + num(ch["x"]) * fw, y0 + num(ch["y"]) * fh)
        fin.sprite(fname, *fp)
        for i, ch in front:
            fin.sprite("%s_char_%d.png" % (lv, i), x0 + num(ch["x"]) * fw, y0 + num(ch["y"]) * fh)
        ga = t2["grab_anchor"]
        fin.dot(x0 + num(ga["x"]) * fw, y0 + num(ga["y"]) * fh)
        fin.label("%s finished, with characters" % lv)
        self.pair([c, fin], "task2_finished")

    def task4(self):
        lv, g = self.level, self.geo
        V = g.offset
        bw, bh = self.f.size("plain_box_back.png", (346, 320))
        fw, fh = self.f.size("plain_box_front.png", (340, 230))
        lw, lh = self.f.size("plain_box_cover.png", (380, 110))
        back = (g.w * 0.5015625, g.h * 0.310546875 + V)
        front = (back[0] - bw / 2.0 + bw * 0.492, back[1])
        lid = (g.w * 0.5020833333333333, g.h * 0.445703125 + V)
        # the small toy lowered into the box
        small = "%s_small.png" % lv
        sw, sh = self.f.size(small, (1, 1))
        ga = self.cfg["task4"]["grab_anchor"]
        gx, gy = num(ga["x"]), num(ga["y"])
        aw, ah = self.f.size("robot_arm_top_vert_long.png", (72, 1440))
        hw, hh = self.f.size("robot_arm_bottom_vert.png", (200, 130))
        o = ((gx - 0.5) * sw, (gy - 0.5) * sh)
        sx = back[0] + bw * 0.09 + o[0]
        y1 = back[1] + bh * 0.6 + ah / 2.0 - sh * (1 - gy)
        hook = (sx - aw / 2.0 - 0.3238095238095238 * aw, y1 - ah / 2.0 + 0.031 * ah)
        toy_at = (hook[0] - o[0], hook[1] - o[1] - hh / 2.0)
        c = self.scene()
        c.sprite("plain_box_back.png", *back)
        c.sprite(small, *toy_at)
        c.sprite("plain_box_front.png", *front)
        c.sprite("robot_arm_top_vert_long.png", sx, y1)
        c.sprite("robot_arm_bottom_vert.png", *hook)
        c.label("%s: small toy in the box" % lv)
        shots = [c]
        # the present with each choice; the lid is a child of the front and moves with its picture
        lid_local = (lid[0] - (front[0] - fw / 2.0), lid[1] - (front[1] - fh / 2.0))
        for n in (1, 2, 3):
            p = self.scene()
            pw, ph = self.f.size("present_box_%d.png" % n, (fw, fh))
            org = (front[0] - pw / 2.0, front[1] - ph / 2.0)
            p.sprite("present_box_%d.png" % n, *front)
            # drawn in the game's order: front, ribbon (child, z 0), lid (child, z 2)
            p.sprite("ribbon_tied_%d.png" % n, org[0] + bw * 0.493, org[1] + bh * 0.568, scale=(1.0077, 1.0))
            cov = "present_cover_%d.png" % n
            cw, chh = self.f.size(cov, (lw, lh))
            lc = (org[0] + lid_local[0] - lw * 0.018, org[1] + lid_local[1])
            p.sprite(cov, *lc)
            p.sprite("ornament_%d.png" % n, lc[0] - cw / 2.0 + cw / 2.0, lc[1] - chh / 2.0 + chh * 0.7)
            p.label("%s: present %d" % (lv, n))
            shots.append(p)
        self.pair(shots, "task4_presents")
        # the choices hanging on their arms
        ch = self.scene()
        for row, (kind, grab) in enumerate((("wrapping_paper_%d.png", (0.34, 0.95)), ("ribbon_%d.png", (0.2, 0.9)),
                                            ("ornament_%d.png", (0.28, 0.81)))):
            for slot in range(3):
                name = kind % (slot + 1)
                w, h = self.f.size(name, (1, 1))
                x = 960 * (slot / 2.0 * 0.58 + 0.22)
                y = 1150 - row * 360
                ch.sprite(name, x + (0.5 - grab[0]) * w, y - (grab[1] - 0.5) * h)
                ch.dot(x, y)
        ch.label("%s: the choices and their grab points" % lv)
        self.save(ch, "task4_choices")

    def run(self):
        self.task1()
        self.task2()
        self.task4()
        return self.written


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--resources", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--toy", action="append", help="only this toy (repeatable)")
    ap.add_argument("--no-contact", action="store_true", help="skip the contact sheets")
    a = ap.parse_args(argv)
    os.makedirs(a.out, exist_ok=True)
    frames = Frames(a.resources)
    written = []
    if not a.no_contact:
        for sheet in sorted(frames.sheets):
            p = os.path.join(a.out, "sheet_%s.png" % sheet)
            contact_sheet(frames, sheet, p)
            written.append(p)
    missing = []
    for path in sorted(glob.glob(os.path.join(a.resources, "game_config", "game_*.plist"))):
        level = toyconfig.level_of(path)
        if a.toy and level not in a.toy:
            continue
        r = ToyReview(frames, level, toyconfig.load(path), a.out)
        written += r.run()
    print("review: %d pictures in %s" % (len(written), a.out))
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())

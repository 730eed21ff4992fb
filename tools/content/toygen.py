"""Toy descriptions to pictures and configuration.

A toy is described once, in content/toys/<name>.py, which builds a `Toy` called TOY: its parts
(each drawn in its own box inside the toy's canvas), the assembly steps of the first task, the arm
deliveries of the second, its characters and the present choices of the wrapping task. From that
one description this module draws every picture the game asks for and writes the configuration,
so a landing point is always the centre of the part as it stands in the next base picture.

Toy canvas: SVG points, y down, (0, 0) top left; `ground` is the canvas y the toy stands on. The
toy is centred on the workshop background and stands on the conveyor belt. Positions given in the
description outside the canvas (spots, hanging places, arrows) are background points, y up.
"""

import hashlib
import importlib.util
import os
import plistlib
import re

import presents
import toyconfig
from toykit import Art

BG_W, BG_H = 960, 1280
# The layout node is the background centred in the screen; a 9:16 phone shows only its middle
# 720 points. Whatever a child must touch or see stays inside that band, a little way in.
PHONE_X0 = (BG_W - BG_H * 9 / 16.0) / 2.0
PHONE_X1 = BG_W - PHONE_X0
PHONE_MARGIN = 10
# The claw is drawn in front of the part it carries: it may hide at most this share of the part's box.
CLAW_COVER_MAX = 0.2


class Env:
    """Sizes of the shared frames the toy layout depends on, read from the screen art when present."""

    DEFAULTS = {
        "background": (960, 1280),
        "conveyor_belt": (960, 320),
        "robot_arm_top": (700, 100),
        "robot_arm_bottom": (130, 200),
        "robot_arm_top_vert": (100, 700),
        "robot_arm_top_vert_long": (100, 1000),
        "robot_arm_bottom_vert": (200, 130),
        "plain_box_front": (340, 230),
        "plain_box_back": (346, 320),
        "plain_box_cover": (380, 110),
    }
    # The belt surface lies this far below the top of the conveyor picture.
    BELT_DEPTH = 13

    def __init__(self, src=None):
        self.sizes = dict(self.DEFAULTS)
        self.found = set()
        root = os.path.join(src, "sheets") if src else None
        if root and os.path.isdir(root):
            for sheet in sorted(os.listdir(root)):
                d = os.path.join(root, sheet)
                if not os.path.isdir(d):
                    continue
                for name in self.DEFAULTS:
                    p = os.path.join(d, name + ".svg")
                    if os.path.exists(p):
                        with open(p, "rb") as fh:
                            head = fh.read(2000).decode("utf-8", "replace")
                        m = re.search(r'<svg\b[^>]*\bwidth="([0-9.]+)(?:px)?"[^>]*\bheight="([0-9.]+)(?:px)?"', head, re.S)
                        if m:
                            self.sizes[name] = (int(float(m.group(1))), int(float(m.group(2))))
                            self.found.add(name)

    @property
    def offset(self):
        """The conveyor offset the game adds to every configured height."""
        return self.sizes["conveyor_belt"][1] * -0.315

    @property
    def belt_top(self):
        ch = self.sizes["conveyor_belt"][1]
        return ch * 0.11 + ch / 2.0 - self.BELT_DEPTH

    def digest(self):
        return repr(sorted(self.sizes.items()))


def r6(v):
    return round(float(v), 6)


def pos(env, x, y):
    """A background point (y up) as a configured position."""
    return {"x": r6(x / BG_W), "y": r6((y - env.offset) / BG_H)}


# ----------------------------------------------------------------------------------- the model

class Look:
    """How a part is drawn: `final` for its picture after landing in a step that changes items;
    `flags` for the changes of base made so far (e.g. "lit")."""

    def __init__(self, final=False, flags=()):
        self.final = final
        self.flags = frozenset(flags)

    def has(self, flag):
        return flag in self.flags


class Part:
    def __init__(self, name, box, draw, kind=None):
        self.name = name
        self.x, self.y, self.w, self.h = box
        self.draw = draw          # draw(art, look, w, h): into the part's own box
        self.kind = kind or name  # parts of one kind share one picture

    @property
    def centre(self):
        return (self.x + self.w / 2.0, self.y + self.h / 2.0)

    def art(self, look, prefix=None):
        a = Art(prefix or self.kind)
        self.draw(a, look, self.w, self.h)
        return a


class Area:
    def __init__(self, parts, ordered=False, z=0, grow=0):
        self.parts = list(parts)
        self.ordered = ordered
        self.z = z
        self.grow = grow          # points added on every side of the parts' boxes


class Step:
    def __init__(self, areas, spots, spare=(), random=False, change_items=False, change_target=None,
                 bases=None):
        self.areas = areas
        self.spots = dict(spots)  # part name -> background point (centre), y up
        self.spare = list(spare)  # parts that belong nowhere
        self.random = random
        self.change_items = change_items
        self.change_target = change_target  # flag set by the change of base, or None
        self.bases = bases        # several base pictures: lists of the parts on the table in each


class Delivery:
    def __init__(self, parts, arm, anchor, hang, z=0, arrows=None, scale_rect=None):
        self.parts = list(parts)
        self.arm = arm            # 1 from the right, 2 from the left, 3 from above, 4 long from above
        # grip point, fractions of the picture, y up. The game puts it on the middle of the claw's left
        # edge for both side arms, so from the left only a grip at the part's right edge keeps it clear.
        self.anchor = anchor
        self.hang = hang          # where the part's centre should hang when the arm stops (background)
        self.z = z
        self.arrows = arrows      # ((x, y), (x, y)) background points, or None for the default
        self.scale_rect = scale_rect


class Character:
    def __init__(self, name, box, draw, z=0):
        self.name = name
        self.x, self.y, self.w, self.h = box
        self.draw = draw
        self.z = z

    def art(self, prefix):
        a = Art(prefix)
        self.draw(a, self.w, self.h)
        return a


class Toy:
    def __init__(self, name, size, ground, shift=0):
        self.name = name
        self.w, self.h = size
        self.ground = ground
        self.shift = shift
        self.parts = {}
        self.order = []
        self.stands = []
        self.base = []
        self.steps = []
        self.first = []
        self.deliveries = []
        self.characters = []
        self.grab = (0.5, 0.9)
        self.small_grab = (0.5, 0.9)
        self.papers = ["stripes", "dots", "stars"]
        self.ribbons = ["red", "gold", "green"]
        self.ornaments = ["star", "bell", "snowflake"]
        self.path = None

    def part(self, name, box, draw, kind=None):
        if name in self.parts:
            raise ValueError("%s: part %s described twice" % (self.name, name))
        self.parts[name] = Part(name, box, draw, kind)
        self.order.append(name)
        return self.parts[name]

    def stand(self, name, box, draw):
        """Something the first task's base rests on until the toy's own wheels or legs come (a trestle,
        a cradle). It is drawn behind the base in every base picture of that task and is no part: the
        child never places it, and the second and fourth tasks, which start with the wheels or legs
        on, never show it."""
        if name in self.parts or any(s.name == name for s in self.stands):
            raise ValueError("%s: %s described twice" % (self.name, name))
        self.stands.append(Part(name, box, draw))

    def character(self, name, box, draw, z=0):
        self.characters.append(Character(name, box, draw, z))

    def present(self, papers, ribbons, ornaments):
        self.papers, self.ribbons, self.ornaments = list(papers), list(ribbons), list(ornaments)

    def build(self, env=None):
        return Builder(self, env or Env()).run()


# ----------------------------------------------------------------------------------- building

class Built:
    def __init__(self):
        self.sheets = {}    # sheet name -> {frame name: svg bytes}
        self.config = b""
        self.layout = {}    # for tests: where things were meant to stand


class BuildError(Exception):
    pass


class Builder:
    def __init__(self, toy, env):
        self.t = toy
        self.env = env
        self.ox = BG_W / 2.0 - toy.w / 2.0 + toy.shift
        self.top = env.belt_top + toy.ground
        self.kept = []    # [(what, box)] that a phone must show
        self.lying = {}   # step -> [(part name, box)] of the loose parts
        self.areas = {}   # step -> [(area number, part names, rect)]

    def fail(self, msg):
        raise BuildError("%s: %s" % (self.t.path or self.t.name, msg))

    # --- what a phone shows

    def keep(self, where, box):
        """Note a box (x0, y0, x1, y1 in background points, y up) that must stay on a phone's screen."""
        self.kept.append((where, box))

    def loose(self, si, name, box):
        self.lying.setdefault(si, []).append((name, box))

    def check_phone(self):
        lo, hi = PHONE_X0 + PHONE_MARGIN, PHONE_X1 - PHONE_MARGIN
        for where, (x0, y0, x1, y1) in self.kept:
            if x0 < lo or x1 > hi:
                self.fail("%s reaches x %g..%g, but a 9:16 phone shows only %g..%g"
                          % (where, round(x0, 1), round(x1, 1), lo, hi))
            if y0 < 0 or y1 > BG_H:
                self.fail("%s reaches y %g..%g, off the background" % (where, round(y0, 1), round(y1, 1)))
        for si in sorted(self.lying):
            parts, areas = self.lying[si], self.areas.get(si, [])
            for i, (a, box) in enumerate(parts):
                for b, other in parts[i + 1:]:
                    if overlap(box, other):
                        self.fail("step %d: parts %s and %s lie on each other" % (si, a, b))
                for ai, members, rect in areas:
                    if a not in members and overlap(box, rect):
                        self.fail("step %d: part %s lies on the landing area of %s" % (si, a, ", ".join(members)))

    def bg(self, cx, cy):
        """Toy canvas point to background point."""
        return (self.ox + cx, self.top - cy)

    def part(self, name):
        try:
            return self.t.parts[name]
        except KeyError:
            self.fail("no part named %s" % name)

    # --- composition

    def compose(self, layers, w, h, x0=0, y0=0, extra=()):
        """layers: [(part, look)] drawn in order, with the canvas origin at toy point (x0, y0)."""
        a = Art(self.t.name)
        for p, look in layers:
            a.place(p.art(look, "%s-%s-%s" % (p.name, "f" if look.final else "o", "-".join(sorted(look.flags)))),
                    p.x - x0, p.y - y0)
        for c in extra:
            a.place(c.art(c.name), c.x - x0, c.y - y0)
        return a.svg(int(round(w)), int(round(h)))

    def run(self):
        t = self.t
        for p in list(t.parts.values()) + t.stands:
            if p.x < 0 or p.y < 0 or p.x + p.w > t.w or p.y + p.h > t.h:
                self.fail("part %s reaches outside the toy's %dx%d canvas" % (p.name, t.w, t.h))
        for c in t.characters:
            if c.x < 0 or c.y < 0 or c.x + c.w > t.w or c.y + c.h > t.h:
                self.fail("character %s reaches outside the toy's %dx%d canvas" % (c.name, t.w, t.h))
        out = Built()
        sheet0, sheet1 = {}, {}
        steps_cfg = []
        # the layers on the table: [(part name, final?, z)] in drawing order
        table = [(n, False) for n in t.base]
        flags = set()
        placed = set(t.base)

        def layers(entries):
            return [(self.part(nm), Look(fin, flags)) for nm, fin in entries]

        def base_layers(entries):
            # the stand first, so the base rests on it
            return [(s, Look(False, flags)) for s in t.stands] + layers(entries)

        for si, step in enumerate(t.steps, start=1):
            prefix = "%s_%d_" % (t.name, si)
            cfg = {}
            # base pictures
            if step.bases:
                if step.change_target:
                    self.fail("step %d: a step with several base pictures cannot change its base" % si)
                if t.stands:
                    self.fail("step %d: a toy on a stand has one base picture a step" % si)
                groups = step.bases
            else:
                groups = [None]
            bases = []
            for bi, grp in enumerate(groups, start=1):
                if grp is None:
                    entries, box = table, (0, 0, t.w, t.h)
                else:
                    entries = [e for e in table if e[0] in grp]
                    box = self.union([self.part(n) for n in grp])
                sheet0[prefix + "target%d.png" % bi] = self.compose(base_layers(entries), box[2], box[3],
                                                                    box[0], box[1])
                cx, cy = self.bg(box[0] + box[2] / 2.0, box[1] + box[3] / 2.0)
                bases.append(pos(self.env, cx, cy))
            cfg["base_position"] = bases

            # numbers of the parts
            numbers = self.number(si, step)
            # part pictures and spots
            spots = []
            order = [nm for a in step.areas for nm in a.parts] + step.spare
            for nm in order:
                if nm not in step.spots:
                    self.fail("step %d: no spot for part %s" % (si, nm))
                if nm in placed and nm not in step.spare:
                    self.fail("step %d: part %s is already on the toy" % (si, nm))
                spots.append(pos(self.env, *step.spots[nm]))
                sx, sy = step.spots[nm]
                p = self.part(nm)
                box = (sx - p.w / 2.0, sy - p.h / 2.0, sx + p.w / 2.0, sy + p.h / 2.0)
                self.keep("step %d: part %s at its spot (%g, %g)" % (si, nm, sx, sy), box)
                self.loose(si, nm, box)
            extra = set(step.spots) - set(order)
            if extra:
                self.fail("step %d: spots for parts not in the step: %s" % (si, ", ".join(sorted(extra))))
            for nm in order:
                p = self.part(nm)
                num = numbers[nm]
                key = prefix + "%d.png" % num
                svg = p.art(Look(False, flags)).svg(p.w, p.h)
                if sheet0.get(key, svg) != svg:
                    self.fail("step %d: parts of different looks share the number %d" % (si, num))
                sheet0[key] = svg
                if step.change_items and nm not in step.spare:
                    sheet0[prefix + "%df.png" % num] = p.art(Look(True, flags)).svg(p.w, p.h)
            cfg["positions"] = spots

            areas = []
            for ai, area in enumerate(step.areas, start=1):
                ps = [self.part(nm) for nm in area.parts]
                x, y, w, h = self.union(ps)
                g = area.grow
                x0, y0 = self.bg(x - g, y + h + g)
                rect = (x0, y0, x0 + w + 2 * g, y0 + h + 2 * g)
                self.keep("step %d: the landing area of %s" % (si, ", ".join(area.parts)), rect)
                self.areas.setdefault(si, []).append((ai, list(area.parts), rect))
                d = {
                    "rect": {"x": r6(x0 / BG_W), "y": r6((y0 - self.env.offset) / BG_H),
                             "width": r6((w + 2 * g) / BG_W), "height": r6((h + 2 * g) / BG_H)},
                    "accepted_items": self.accepted(area, numbers, ai),
                    "target_positions": [pos(self.env, *self.bg(*p.centre)) for p in ps],
                }
                if area.ordered:
                    d["ordered"] = 1
                if area.z:
                    d["z"] = area.z
                areas.append(d)
            cfg["success_areas"] = areas
            if step.random:
                cfg["random_init_positions"] = 1
            if step.change_items:
                cfg["change_items"] = 1

            # the table after the step: parts of a step with z < 0 go behind what is there
            z = step.areas[0].z if step.areas else 0
            if z < 0 and step.change_target and not step.change_items:
                # the game leaves such parts on the background, in front of the base, until the change
                self.fail("step %d: its parts go behind the base (z %d), but a step that changes its base "
                          "keeps them in front of it until the change" % (si, z))
            new = [(nm, step.change_items) for a in step.areas for nm in a.parts]
            table = new + table if z < 0 else table + new
            placed.update(nm for nm, _ in new)
            if step.change_target:
                cfg["change_target"] = 1
                flags.add(step.change_target)
                sheet0[prefix + "target2.png"] = self.compose(base_layers(table), t.w, t.h)
            steps_cfg.append(cfg)

        spares = {nm for s in t.steps for nm in s.spare}
        missing = [nm for nm in t.order if nm not in placed and nm not in spares]
        if missing:
            self.fail("parts never placed in the first task: %s" % ", ".join(missing))

        task2 = self.task2(table, flags, sheet1)
        task4 = {"grab_anchor": {"x": r6(t.small_grab[0]), "y": r6(t.small_grab[1])}}
        self.task4(table, flags, sheet1)
        self.check_phone()

        out.sheets = {t.name + "0": sheet0, t.name + "1": sheet1}
        out.config = plistlib.dumps({"task1": steps_cfg, "task2": task2, "task4": task4},
                                    fmt=plistlib.FMT_XML, sort_keys=True)
        return out

    def union(self, parts):
        x0 = min(p.x for p in parts)
        y0 = min(p.y for p in parts)
        x1 = max(p.x + p.w for p in parts)
        y1 = max(p.y + p.h for p in parts)
        return (x0, y0, x1 - x0, y1 - y0)

    def number(self, si, step):
        """Give every part of the step its number, the way the game hands them out: an unordered area
        of several parts of one kind lists one number and its parts take the area's own count; spare
        parts take the counts after the last area; every other area lists one number per part."""
        numbers, kinds = {}, {}

        def take(nm, num):
            kind = self.part(nm).kind
            if kinds.get(num, kind) != kind:
                self.fail("step %d: number %d would show two different parts" % (si, num))
            kinds[num] = kind
            numbers[nm] = num

        for ai, area in enumerate(step.areas, start=1):
            if self.shared(area):
                for nm in area.parts:
                    take(nm, ai)
        for i, nm in enumerate(step.spare):
            take(nm, len(step.areas) + 1 + i)
        free = 1
        by_kind = {}
        for area in step.areas:
            if self.shared(area):
                continue
            for nm in area.parts:
                kind = self.part(nm).kind
                if kind in by_kind:
                    take(nm, by_kind[kind])
                    continue
                while free in kinds:
                    free += 1
                by_kind[kind] = free
                take(nm, free)
        return numbers

    def shared(self, area):
        kinds = {self.part(nm).kind for nm in area.parts}
        if len(area.parts) > 1 and len(kinds) > 1 and not area.ordered:
            self.fail("an unordered area with several landing points needs parts of one kind (%s)"
                      % ", ".join(area.parts))
        return len(area.parts) > 1 and len(kinds) == 1 and not area.ordered

    def accepted(self, area, numbers, ai):
        if self.shared(area):
            return [ai]
        return [numbers[nm] for nm in area.parts]

    # --- task 2

    def task2(self, table, flags, sheet):
        t, env = self.t, self.env
        final = [(self.part(nm), Look(fin, flags)) for nm, fin in table]
        final_look = {nm: fin for nm, fin in table}
        groups = [t.first] + [d.parts for d in t.deliveries]
        seen = [nm for g in groups for nm in g]
        if sorted(seen) != sorted(final_look):
            self.fail("the second task's parts must be the toy's parts, each once")
        items = []
        # The parts stand in the background, where a z below 0 would draw them behind its picture:
        # the deliveries' z (below 0 for parts behind the first) are lifted so that the lowest is 0.
        lift = -min([0] + [d.z for d in t.deliveries])
        for i, g in enumerate(groups, start=1):
            ps = [self.part(nm) for nm in g]
            box = self.union(ps)
            ents = [(self.part(nm), Look(fin, flags)) for nm, fin in table if nm in g]
            sheet["%s_construct_%d.png" % (t.name, i)] = self.compose(ents, box[2], box[3], box[0], box[1])
            cx, cy = self.bg(box[0] + box[2] / 2.0, box[1] + box[3] / 2.0)
            item = pos(env, cx, cy)
            names = ", ".join(g)
            self.keep("task 2: the place of %s" % names,
                      (cx - box[2] / 2.0, cy - box[3] / 2.0, cx + box[2] / 2.0, cy + box[3] / 2.0))
            if i == 1:
                item.update({"anchor_x": 0.5, "anchor_y": 0.5})
                if lift:
                    item["z"] = lift
                items.append(item)
                continue
            d = t.deliveries[i - 2]
            item.update({"anchor_x": r6(d.anchor[0]), "anchor_y": r6(d.anchor[1]),
                         "arm_orientation": d.arm})
            ax, ay = self.arm_stop(d, box[2], box[3])
            cover = self.claw_cover(d, box[2], box[3])
            if cover > CLAW_COVER_MAX:
                self.fail("task 2: the claw of arm %d would hide %d%% of %s on its hook; grip it so that it "
                          "hangs beside or below the claw" % (d.arm, round(cover * 100), names))
            hx = d.hang[0]
            # the side arms carry the part across the middle of the screen: only its x matters
            hy = d.hang[1] if d.arm in (3, 4) else BG_H / 2.0
            self.keep("task 2: %s where the arm brings it (%g, %g)" % (names, hx, hy),
                      (hx - box[2] / 2.0, hy - box[3] / 2.0, hx + box[2] / 2.0, hy + box[3] / 2.0))
            item["arm_x"], item["arm_y"] = r6(ax), r6(ay)
            if d.z + lift:
                item["z"] = d.z + lift
            if d.arrows:
                (sx, sy), (ex, ey) = d.arrows
                for what, (px, py) in (("start", (sx, sy)), ("end", (ex, ey))):
                    self.keep("task 2: the arrows' %s for %s" % (what, names), (px, py, px, py))
                item.update({"arrow_x": r6(sx / BG_W), "arrow_y": r6(sy / BG_H),
                             "arrow_target_x": r6(ex / BG_W), "arrow_target_y": r6(ey / BG_H)})
            if d.scale_rect is not None:
                item["scale_rect"] = r6(d.scale_rect)
            items.append(item)
        sheet["%s_construct_final.png" % t.name] = self.compose(final, t.w, t.h)
        chars = []
        for ci, c in enumerate(t.characters, start=1):
            sheet["%s_char_%d.png" % (t.name, ci)] = c.art(c.name).svg(c.w, c.h)
            cx, cy = c.x + c.w / 2.0, c.y + c.h / 2.0
            d = {"x": r6(cx / t.w), "y": r6((t.h - cy) / t.h)}
            if c.z:
                d["z"] = c.z
            chars.append(d)
        fx, fy = self.bg(t.w / 2.0, t.h / 2.0)
        self.keep("the finished toy", (self.ox, self.top - t.h, self.ox + t.w, self.top))
        out = {"items": items, "final": pos(env, fx, fy),
               "grab_anchor": {"x": r6(t.grab[0]), "y": r6(t.grab[1])}}
        if chars:
            out["characters"] = chars
        return out

    def claw_cover(self, d, pw, ph):
        """The share of the part's box that the claw's box covers while the part hangs on it."""
        s = self.env.sizes
        # both boxes around the grip point, y up
        x0, y0 = -d.anchor[0] * pw, -d.anchor[1] * ph
        if d.arm in (1, 2):
            hw, hh = s["robot_arm_bottom"]
            cx0, cy0 = 0.0, -hh / 2.0  # the grip is on the middle of the claw's left edge
        else:
            hw, hh = s["robot_arm_bottom_vert"]
            cx0, cy0 = -hw / 2.0, 0.0  # on the middle of its bottom edge
        w = min(x0 + pw, cx0 + hw) - max(x0, cx0)
        h = min(y0 + ph, cy0 + hh) - max(y0, cy0)
        return max(w, 0.0) * max(h, 0.0) / float(pw * ph)

    def arm_stop(self, d, pw, ph):
        """The arm's stop (fractions of the screen) that lets the part hang with its centre at d.hang."""
        s = self.env.sizes
        hx, hy = d.hang
        off_x = (d.anchor[0] - 0.5) * pw
        off_y = (d.anchor[1] - 0.5) * ph
        if d.arm in (1, 2):
            aw, _ = s["robot_arm_top"]
            hw, _ = s["robot_arm_bottom"]
            if d.arm == 1:
                # arm centre = ax W + aw/2 + pw/2; part centre = arm centre - aw/2 + 0.0618 aw - hw/2 - off_x
                ax = (hx - pw / 2.0 - 0.06183017312448475 * aw + hw / 2.0 + off_x) / BG_W
            else:
                ax = (hx + pw / 2.0 + aw - 0.9381698268755152 * aw + hw / 2.0 + off_x) / BG_W
            return ax, 0.5
        top = s["robot_arm_top_vert_long" if d.arm == 4 else "robot_arm_top_vert"]
        _, hh = s["robot_arm_bottom_vert"]
        k = 0.031 if d.arm == 4 else 0.06183017312448475
        ax = (hx + off_x + top[0] / 2.0 + 0.3238095238095238 * top[0]) / BG_W
        ay = (hy + off_y + hh / 2.0 + top[1] / 2.0 - k * top[1]) / BG_H
        return ax, ay

    # --- task 4

    def task4(self, table, flags, sheet):
        t, env = self.t, self.env
        # the small toy: the finished toy with its characters, scaled to stand in the box
        fw, fh = env.sizes["plain_box_front"]
        limit_w, limit_h = fw * 0.78, 250.0
        k = min(limit_w / t.w, limit_h / t.h)
        a = Art(t.name + "-small")
        inner = Art(t.name + "-s")
        for nm, fin in table:
            p = self.part(nm)
            inner.place(p.art(Look(fin, flags), "s-%s" % p.name), p.x, p.y)
        for c in t.characters:
            if c.z < 0:
                continue
            inner.place(c.art("s-" + c.name), c.x, c.y)
        behind = [c for c in t.characters if c.z < 0]
        if behind:
            back = Art(t.name + "-sb")
            for c in behind:
                back.place(c.art("sb-" + c.name), c.x, c.y)
            a.place(back, 6, 6, k)
        a.place(inner, 6, 6, k)
        sheet["%s_small.png" % t.name] = a.svg(int(t.w * k + 12), int(t.h * k + 12))
        sheet.update(presents.frames(env, t.papers, t.ribbons, t.ornaments))


def overlap(a, b):
    """Boxes (x0, y0, x1, y1) sharing more than an edge."""
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


# ----------------------------------------------------------------------------------- loading

class LoadedToy:
    def __init__(self, name, path, toy, env):
        self.name, self.path, self.toy, self.env = name, path, toy, env

    def build(self):
        return self.toy.build(self.env)


def load_toy(path, env=None):
    name = os.path.splitext(os.path.basename(path))[0]
    spec = importlib.util.spec_from_file_location("toy_" + name, path)
    mod = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(mod)
    toy = getattr(mod, "TOY", None)
    if not isinstance(toy, Toy):
        raise BuildError("%s: no TOY described" % path)
    if toy.name != name:
        raise BuildError("%s: the toy is called %r, not %r like its file" % (path, toy.name, name))
    toy.path = path
    return LoadedToy(name, path, toy, env or Env())


def load_toys(src):
    root = os.path.join(src, "toys")
    if not os.path.isdir(root):
        print("content: no %s: toys skipped" % root, flush=True)
        return []
    listed = read_list(root)
    described = sorted(fn[:-3] for fn in os.listdir(root) if fn.endswith(".py") and not fn.startswith("_"))
    # The game, CMake and the tests know the toys only from the list: a toy left off it would be built
    # but never played, and one without a description would be played with no files.
    unlisted = [n for n in described if n not in listed]
    if unlisted:
        raise BuildError("%s: %s not listed in toys.txt" % (root, ", ".join(n + ".py" for n in unlisted)))
    undescribed = [n for n in listed if n not in described]
    if undescribed:
        raise BuildError("%s: toys.txt lists %s, with no description (.py) beside it" %
                         (root, ", ".join(undescribed)))
    env = Env(src)
    return [load_toy(os.path.join(root, n + ".py"), env) for n in listed]


def read_list(root):
    path = os.path.join(root, "toys.txt")
    if not os.path.isfile(path):
        raise BuildError("%s: missing: the list of the toys, one name a line in the selector's order" % path)
    try:
        return toyconfig.read_toy_list(path)
    except (OSError, UnicodeDecodeError, ValueError) as e:
        raise BuildError(str(e))


def source_digest():
    h = hashlib.sha1()
    here = os.path.dirname(os.path.abspath(__file__))
    for fn in ("toygen.py", "toykit.py", "presents.py", "../svgshapes.py"):
        with open(os.path.join(here, fn), "rb") as fh:
            h.update(fh.read())
    return h.hexdigest()

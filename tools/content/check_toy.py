#!/usr/bin/python3
"""Check a toy configuration against the toy's sprite sheets.

    check_toy.py <game_NAME.plist> [...] --sheets <Resources>/sd

Every problem is reported as "file: key: reason"; the exit status is 1 when there was any.
Checked: required keys and their types, every step having base positions, areas and spots, at
least as many spots as landing points, every step playable to its end as the game numbers its
parts (in some order every landing point can be filled; no part is left over that an area would
still take), every picture the three tasks ask for being in the toy's
two sheets "NAME0.plist" and "NAME1.plist", every position lying on the background, and lying
inside the middle of it that the narrowest view shows: every shape of screen shows at least 720 of
the background's 960 points across, centred (9:16 phones and every taller phone, whose view stays
720 wide and grows taller), and all of its 1280 in height.
"""

import argparse
import os
import plistlib
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import toyconfig  # noqa: E402
from toyconfig import num  # noqa: E402


class Report:
    def __init__(self, path):
        self.path = path
        self.problems = []

    def __call__(self, key, reason):
        self.problems.append("%s: %s: %s" % (self.path, key, reason))


def is_number(v):
    if isinstance(v, bool):
        return False
    if isinstance(v, (int, float)):
        return True
    if isinstance(v, str):
        try:
            float(v)
            return True
        except ValueError:
            return False
    return False


def need_dict(r, d, key, where):
    v = d.get(key) if isinstance(d, dict) else None
    if v is None:
        r(where + key, "missing")
        return None
    if not isinstance(v, dict):
        r(where + key, "not a dictionary")
        return None
    return v


def need_list(r, d, key, where, required=True):
    v = d.get(key)
    if v is None:
        if required:
            r(where + key, "missing")
        return []
    if not isinstance(v, list):
        r(where + key, "not an array")
        return []
    return v


def need_numbers(r, d, keys, where):
    ok = True
    for k in keys:
        if k not in d:
            r(where + k, "missing")
            ok = False
        elif not is_number(d[k]):
            r(where + k, "not a number: %r" % (d[k],))
            ok = False
    return ok


def optional_numbers(r, d, keys, where):
    for k in keys:
        if k in d and not is_number(d[k]):
            r(where + k, "not a number: %r" % (d[k],))


# The share of the background's width that a 9:16 screen shows, centred.
PHONE_SHARE = (1280 * 9 / 16.0) / 960.0
PHONE_X0 = (1.0 - PHONE_SHARE) / 2.0
PHONE_X1 = 1.0 - PHONE_X0


# The drop rule, as the game judges a drop. An area in play is (ordered, accepted, free landing points).

def area_in_play(a):
    """An area of a toy's file as it starts: "ordered" and its numbers read as whole numbers, as the
    game reads them."""
    acc = tuple(int(num(v)) for v in a.get("accepted_items", []) if is_number(v))
    return (toyconfig.flag(a, "ordered"), acc, len(a.get("target_positions", []) or []))


def wants(area, n):
    """Whether the area wants part n now: an ordered one only its next part."""
    ordered, acc, _ = area
    return bool(acc) and acc[0] == n if ordered else n in acc


def judge_drop(state, n, on):
    """What a drop of part n on the areas `on` (their indices) does: ("right", i) when area i, the
    first of them in order that wants the part and has a free landing point, takes it; ("wrong",
    None) when it is on one that does not; ("nowhere", None) when it is on none."""
    kind = "nowhere"
    for i in sorted(on):
        if wants(state[i], n) and state[i][2] > 0:
            return "right", i
        kind = "wrong"
    return kind, None


def take(state, i):
    """The areas after area i took a part: a landing point fewer, an ordered one on to its next."""
    ordered, acc, free = state[i]
    return state[:i] + ((ordered, acc[1:] if ordered else acc, free - 1),) + state[i + 1:]


def areas_at(areas, x, y):
    """The indices of the areas whose rectangle holds the point (fractions of the background)."""
    out = []
    for i, a in enumerate(areas):
        r = a.get("rect", {})
        x0, y0, w, h = (num(r.get(k, 0)) for k in ("x", "y", "width", "height"))
        if x0 <= x <= x0 + w and y0 <= y <= y0 + h:
            out.append(i)
    return out


class Checker:
    def __init__(self, path, frames, bg, conveyor_h):
        self.r = Report(path)
        self.frames = frames
        self.geo = toyconfig.Geometry(bg, conveyor_h)

    def on_background(self, key, x, y):
        if not (0 <= x <= self.geo.w and 0 <= y <= self.geo.h):
            self.r(key, "position (%.1f, %.1f) lies outside the background (%d x %d)"
                   % (x, y, self.geo.w, self.geo.h))
        else:
            self.on_phone(key, x / float(self.geo.w), "position (%.1f, %.1f)" % (x, y))

    def on_phone(self, key, fx, what):
        if not PHONE_X0 <= fx <= PHONE_X1:
            self.r(key, "%s lies outside what a 9:16 screen shows (x %g to %g of the background)"
                   % (what, PHONE_X0, PHONE_X1))

    def position(self, d, key):
        if not isinstance(d, dict):
            self.r(key, "not a dictionary")
            return None
        if need_numbers(self.r, d, ("x", "y"), key + "."):
            x, y = self.geo.point(d)
            self.on_background(key, x, y)
            return (x, y)
        return None

    def fraction(self, d, keys, key):
        for k in keys:
            if k in d and is_number(d[k]) and not 0.0 <= num(d[k]) <= 1.0:
                self.r(key + "." + k, "%s is not a fraction between 0 and 1" % d[k])

    def task1(self, cfg):
        steps = need_list(self.r, cfg, "task1", "")
        if "task1" in cfg and not steps:
            self.r("task1", "no steps")
        for si, step in enumerate(steps):
            w = "task1[%d]." % si
            if not isinstance(step, dict):
                self.r(w[:-1], "not a dictionary")
                continue
            bases = need_list(self.r, step, "base_position", w)
            spots = need_list(self.r, step, "positions", w)
            areas = need_list(self.r, step, "success_areas", w)
            if "base_position" in step and not bases:
                self.r(w + "base_position", "the step has no base position")
            if "positions" in step and not spots:
                self.r(w + "positions", "the step has no spot for its parts")
            if "success_areas" in step and not areas:
                self.r(w + "success_areas", "the step has no area")
            for i, b in enumerate(bases):
                self.position(b, w + "base_position[%d]" % i)
            for i, p in enumerate(spots):
                self.position(p, w + "positions[%d]" % i)
            optional_numbers(self.r, step, ("random_init_positions", "change_target", "change_items"), w)
            landing = 0
            for ai, a in enumerate(areas):
                aw = w + "success_areas[%d]." % ai
                if not isinstance(a, dict):
                    self.r(aw[:-1], "not a dictionary")
                    continue
                rect = need_dict(self.r, a, "rect", aw)
                if rect is not None and need_numbers(self.r, rect, ("x", "y", "width", "height"), aw + "rect."):
                    x, y, rw, rh = self.geo.rect(rect)
                    if rw <= 0 or rh <= 0:
                        self.r(aw + "rect", "the rectangle is empty")
                    self.on_background(aw + "rect", x, y)
                    self.on_background(aw + "rect", x + rw, y + rh)
                acc = need_list(self.r, a, "accepted_items", aw, required=False)
                for i, v in enumerate(acc):
                    if not is_number(v):
                        self.r(aw + "accepted_items[%d]" % i, "not a number: %r" % (v,))
                tps = need_list(self.r, a, "target_positions", aw, required=False)
                for i, p in enumerate(tps):
                    self.position(p, aw + "target_positions[%d]" % i)
                if tps and not acc:
                    self.r(aw + "accepted_items", "the area has landing points but accepts no part")
                optional_numbers(self.r, a, ("ordered", "z"), aw)
                landing += len(tps)
            if landing == 0 and areas:
                self.r(w + "success_areas", "no area of the step has a landing point")
            if len(spots) < landing:
                self.r(w + "positions", "%d spots for %d landing points" % (len(spots), landing))
            elif landing and all(isinstance(a, dict) and all(is_number(v) for v in a.get("accepted_items", []))
                                 for a in areas):
                self.playable(w, areas, len(spots))

    def playable(self, w, areas, spots):
        """Plays the step as the game numbers its parts: every landing point must be fillable, in some
        order, and no part may be left over that an area would still take."""
        parts = []
        for k, a in enumerate(areas, start=1):
            acc = [int(num(v)) for v in a.get("accepted_items", []) if is_number(v)]
            m = len(a.get("target_positions", []) or [])
            parts += acc if len(acc) == m else [k] * m
        parts += range(len(areas) + 1, len(areas) + 1 + spots - len(parts))
        start = tuple(area_in_play(a) for a in areas)

        seen = set()

        def solve(left, state):
            """The parts left and the areas as they stand once every landing point is filled, or None."""
            key = (tuple(sorted(left)), state)
            if key in seen:
                return None
            seen.add(key)
            if not any(free for _, _, free in state):
                return left, state
            for j, n in enumerate(left):
                for i in range(len(state)):
                    # a drop on area i alone, as on its landing point
                    kind, taker = judge_drop(state, n, [i])
                    if kind == "right":
                        done = solve(left[:j] + left[j + 1:], take(state, taker))
                        if done is not None:
                            return done
            return None

        end = solve(list(parts), start)
        if end is None:
            self.r(w + "success_areas", "the step cannot be finished: in no order do its parts fill every "
                   "landing point (an ordered area needs a listed number for each landing point)")
            return
        leftover, final = end
        for n in sorted(set(leftover)):
            if any(wants(area, n) for area in final):
                self.r(w + "success_areas", "part %d is left over once every landing point is filled, yet an "
                       "area would take it" % n)

    def task2(self, cfg):
        t2 = need_dict(self.r, cfg, "task2", "")
        if t2 is None:
            return
        items = need_list(self.r, t2, "items", "task2.")
        if "items" in t2 and not items:
            self.r("task2.items", "no parts")
        for i, it in enumerate(items):
            w = "task2.items[%d]" % i
            if not isinstance(it, dict):
                self.r(w, "not a dictionary")
                continue
            self.position(it, w)
            need_numbers(self.r, it, ("anchor_x", "anchor_y"), w + ".")
            optional_numbers(self.r, it, ("z", "arm_orientation", "arm_x", "arm_y", "arrow_x", "arrow_y",
                                          "arrow_target_x", "arrow_target_y", "scale_rect"), w + ".")
            self.fraction(it, ("anchor_x", "anchor_y", "arrow_x", "arrow_y", "arrow_target_x", "arrow_target_y"), w)
            for k in ("arrow_x", "arrow_target_x"):
                if k in it and is_number(it[k]) and 0.0 <= num(it[k]) <= 1.0:
                    self.on_phone(w + "." + k, num(it[k]), "the arrow at %s" % it[k])
            if i > 0 and "arm_orientation" in it and is_number(it["arm_orientation"]) and \
                    int(num(it["arm_orientation"])) not in (1, 2, 3, 4):
                self.r(w + ".arm_orientation", "%s is not one of the arms 1 to 4" % it["arm_orientation"])
            for a, b in (("arrow_x", "arrow_y"), ("arrow_target_x", "arrow_target_y")):
                if (a in it) != (b in it):
                    self.r(w + "." + (b if a in it else a), "missing, so the other half of the pair is ignored")
            if "scale_rect" in it and is_number(it["scale_rect"]) and num(it["scale_rect"]) <= 0:
                self.r(w + ".scale_rect", "must be positive")
            # the parts are the background's children
            if "z" in it and is_number(it["z"]) and num(it["z"]) < 0:
                self.r(w + ".z", "%s lies below 0, behind the background, where the part cannot be seen" % it["z"])
        final = need_dict(self.r, t2, "final", "task2.")
        if final is not None:
            self.position(final, "task2.final")
        for i, c in enumerate(need_list(self.r, t2, "characters", "task2.", required=False)):
            w = "task2.characters[%d]" % i
            if isinstance(c, dict) and need_numbers(self.r, c, ("x", "y"), w + "."):
                self.fraction(c, ("x", "y"), w)
            elif not isinstance(c, dict):
                self.r(w, "not a dictionary")
        g = need_dict(self.r, t2, "grab_anchor", "task2.")
        if g is not None and need_numbers(self.r, g, ("x", "y"), "task2.grab_anchor."):
            self.fraction(g, ("x", "y"), "task2.grab_anchor")

    def task4(self, cfg):
        t4 = need_dict(self.r, cfg, "task4", "")
        if t4 is None:
            return
        g = need_dict(self.r, t4, "grab_anchor", "task4.")
        if g is not None and need_numbers(self.r, g, ("x", "y"), "task4.grab_anchor."):
            self.fraction(g, ("x", "y"), "task4.grab_anchor")

    def pictures(self, level, cfg):
        if self.frames is None:
            return
        for name in toyconfig.needed_frames(level, cfg):
            if name not in self.frames:
                self.r("frames", "%s is not in %s0.plist or %s1.plist" % (name, level, level))

    def run(self, cfg, level):
        if not isinstance(cfg, dict):
            self.r("root", "not a dictionary")
            return self.r.problems
        self.task1(cfg)
        self.task2(cfg)
        self.task4(cfg)
        self.pictures(level, cfg)
        return self.r.problems


def sheet_frames(sheets_dir, level, r):
    names = set()
    for i in (0, 1):
        p = os.path.join(sheets_dir, "%s%d.plist" % (level, i))
        if not os.path.exists(p):
            r("sheets", "%s is missing" % p)
            continue
        try:
            with open(p, "rb") as fh:
                data = plistlib.load(fh)
            names.update(data.get("frames", {}))
        except Exception as e:  # a broken sheet is a problem to report, not a crash
            r("sheets", "%s cannot be read: %s" % (p, e))
    return names


def shared_sizes(sheets_dir):
    """Background and conveyor sizes from the shared sheets, when they are there."""
    bg, ch = (960, 1280), 320
    if not sheets_dir or not os.path.isdir(sheets_dir):
        return bg, ch
    for fn in sorted(os.listdir(sheets_dir)):
        if not fn.startswith("Common") or not fn.endswith(".plist"):
            continue
        try:
            with open(os.path.join(sheets_dir, fn), "rb") as fh:
                frames = plistlib.load(fh).get("frames", {})
        except Exception:
            continue
        for name, info in frames.items():
            size = [int(float(v)) for v in info.get("sourceSize", "{0,0}").strip("{}").split(",")]
            if name == "background.png":
                bg = tuple(size)
            elif name == "conveyor_belt.png":
                ch = size[1]
    return bg, ch


def check(path, sheets_dir=None):
    """All problems of one configuration file, as "file: key: reason" lines."""
    bg, ch = shared_sizes(sheets_dir)
    level = toyconfig.level_of(path)
    c = Checker(path, None, bg, ch)
    try:
        with open(path, "rb") as fh:
            cfg = plistlib.load(fh)
    except Exception as e:
        c.r("root", "cannot be read: %s" % e)
        return c.r.problems
    if level is None:
        c.r("file", "the name should be game_<level>.plist")
    elif level not in toyconfig.LEVELS:
        c.r("file", "%s is not one of the toys content/toys/toys.txt lists" % level)
    if sheets_dir and level:
        c.frames = sheet_frames(sheets_dir, level, c.r)
    return c.run(cfg, level or "")


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("configs", nargs="+")
    ap.add_argument("--sheets", help="the folder with the sheets (<Resources>/sd)")
    a = ap.parse_args(argv)
    bad = 0
    for path in a.configs:
        problems = check(path, a.sheets)
        for p in problems:
            print(p)
        bad += len(problems)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())

"""Reading a toy configuration the way the game does, and the pictures it asks for.

Shared by the checker, the review pictures and the tests, so that all three see what the game sees.
"""

import os
import plistlib
import re

# The one list of the toys, in the selector's order.
TOY_LIST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "toys", "toys.txt")


def read_toy_list(path=TOY_LIST):
    """The names in a toy list: one a line, '#' lines and blank lines skipped. ValueError names the
    file and the line when a name is not plain or comes twice, or when the list is empty."""
    names = []
    with open(path, encoding="utf-8") as fh:
        for n, line in enumerate(fh, 1):
            name = line.strip()
            if not name or name.startswith("#"):
                continue
            if not re.fullmatch(r"[a-z][a-z0-9_]*", name):
                raise ValueError("%s:%d: '%s' is not a toy name (lower-case letters, digits, _)" % (path, n, name))
            if name in names:
                raise ValueError("%s:%d: %s is listed twice" % (path, n, name))
            names.append(name)
    if not names:
        raise ValueError("%s: no toys listed" % path)
    return names


LEVELS = read_toy_list()


def num(v):
    """Leaf values may be numbers or text; text is read like strtod would."""
    if isinstance(v, bool):
        return float(v)
    if isinstance(v, (int, float)):
        return float(v)
    if isinstance(v, str):
        m = re.match(r"\s*[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?", v)
        return float(m.group(0)) if m else 0.0
    raise TypeError("not a number")


def flag(d, key):
    try:
        return int(num(d.get(key, 0))) != 0
    except TypeError:
        return False


def load(path):
    with open(path, "rb") as fh:
        return plistlib.load(fh)


def level_of(path):
    base = os.path.basename(path)
    if base.startswith("game_") and base.endswith(".plist"):
        return base[5:-6]
    return None


class Geometry:
    """Conversion of configured fractions into background points, as the game does it."""

    def __init__(self, bg=(960, 1280), conveyor_h=320):
        self.w, self.h = bg
        self.offset = conveyor_h * -0.315

    def point(self, d):
        return (num(d["x"]) * self.w, num(d["y"]) * self.h + self.offset)

    def rect(self, d):
        return (num(d["x"]) * self.w, num(d["y"]) * self.h + self.offset,
                num(d["width"]) * self.w, num(d["height"]) * self.h)


def part_numbers(step):
    """[(number, area index or None)] in spot order, as the game lays the parts out."""
    out = []
    k = 1
    for ai, area in enumerate(step.get("success_areas", []) or []):
        m = len(area.get("target_positions", []) or [])
        acc = [int(num(v)) for v in area.get("accepted_items", []) or []]
        for j in range(m):
            out.append((acc[j] if len(acc) == m else k, ai))
        k += 1
    spots = len(step.get("positions", []) or [])
    while len(out) < spots:
        out.append((k, None))
        k += 1
    return out


def needed_frames(level, cfg):
    """Every frame name the three tasks will ask the toy's sheets for."""
    names = []
    for si, step in enumerate(cfg.get("task1", []) or [], start=1):
        if not isinstance(step, dict):
            continue
        for i in range(1, len(step.get("base_position", []) or []) + 1):
            names.append("%s_%d_target%d.png" % (level, si, i))
        if flag(step, "change_target"):
            names.append("%s_%d_target2.png" % (level, si))
        try:
            nums = part_numbers(step)
        except (TypeError, ValueError, AttributeError):
            nums = []
        for n, area in nums:
            names.append("%s_%d_%d.png" % (level, si, n))
            if flag(step, "change_items") and area is not None:
                names.append("%s_%d_%df.png" % (level, si, n))
    t2 = cfg.get("task2", {}) or {}
    if isinstance(t2, dict):
        for i in range(1, len(t2.get("items", []) or []) + 1):
            names.append("%s_construct_%d.png" % (level, i))
        names.append("%s_construct_final.png" % level)
        for i in range(1, len(t2.get("characters", []) or []) + 1):
            names.append("%s_char_%d.png" % (level, i))
    names.append("%s_small.png" % level)
    for i in (1, 2, 3):
        for base in ("wrapping_paper_%d.png", "ribbon_%d.png", "ornament_%d.png", "present_box_%d.png",
                     "present_cover_%d.png", "ribbon_tied_%d.png"):
            names.append(base % i)
    seen = set()
    return [n for n in names if not (n in seen or seen.add(n))]

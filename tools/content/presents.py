"""The wrapping task's pictures: papers, ribbons and ornaments, and what each does to the present.

Every toy picks three of each from the catalogues below. The wrapped box, the wrapped lid, the tied
ribbon and the ornament on the lid are drawn to fit where the game puts them on the plain box:

- the wrapped box replaces the plain front around the same centre; the lid, a child of the front,
  then sits lower by half the growth, so the box is drawn up to just under the lid's new bottom;
- the tied ribbon's centre is fixed in the front's space, so its band runs from the box's bottom and
  its bow peeks out above the lid;
- the ornament's centre sits at 70 % of the lid's height, so it is drawn in the top of its picture to
  stand on the lid.
"""

from toykit import (BLUE, GOLD, LIGHT, MINT, ORANGE, OUTLINE, PINE, PINK, PURPLE, RED, SNOW, TEAL, WARM_RED,
                    YELLOW, Art, circle, ellipse, heart, n, poly, rrect, shade, smooth, star, tint)

PAPERS = {
    "stripes": (RED, SNOW),
    "dots": (BLUE, SNOW),
    "stars": (PINE, GOLD),
    "hearts": (PINK, SNOW),
    "zigzag": (PURPLE, YELLOW),
    "checks": (TEAL, MINT),
    "sun": (ORANGE, YELLOW),
}

RIBBONS = {
    "red": WARM_RED,
    "gold": GOLD,
    "green": PINE,
    "blue": BLUE,
    "pink": PINK,
    "purple": PURPLE,
    "snow": SNOW,
}

ORNAMENTS = ["star", "bell", "snowflake", "heart", "bauble", "tree", "candy"]

OVERLAP = 10          # the box reaches this far under the lid
BOW_RISE = 70         # the bow stands this far above the lid's top
ORNAMENT = 132        # size of the drawn ornament


def geometry(env):
    """Where the game puts box, lid and decorations, in the front picture's own space (y up)."""
    bw, bh = env.sizes["plain_box_back"]
    fw, fh = env.sizes["plain_box_front"]
    lw, lh = env.sizes["plain_box_cover"]
    v = env.offset
    back = (960 * 0.5015625, 1280 * 0.310546875 + v)
    front = (back[0] - bw / 2.0 + bw * 0.492, back[1] - bh / 2.0 + bh / 2.0)
    lid = (960 * 0.5020833333333333, 1280 * 0.445703125 + v)
    # the lid's bottom in the front's space (y up from the front's bottom), which does not move
    # when the front's picture grows around its centre
    lid_bottom = lid[1] - lh / 2.0 - (front[1] - fh / 2.0)
    ph = max(fh, int(round(lid_bottom + OVERLAP)))
    grow = ph - fh
    return {
        "front": (fw, fh), "box": (fw, ph), "lid": (lw, lh), "back": (bw, bh),
        "box_bottom": grow / 2.0,          # y up in the wrapped box picture
        "lid_bottom": lid_bottom,          # same space
        "lid_dx": (lid[0] - lw * 0.018) - front[0],  # the wrapped lid's centre right of the box's centre
        "ribbon_centre": (bw * 0.493, bh * 0.568),
    }


def _pattern(a, kind, colour, w, h, phase=0):
    base, ink = PAPERS[kind]
    if kind == "stripes":
        for i in range(-2, int((w + h) / 44) + 2):
            x = i * 44 + phase
            a.flat(poly([(x, 0), (x + 20, 0), (x + 20 - h, h), (x - h, h)]), ink, outline=None)
    elif kind == "dots":
        for j in range(0, int(h / 40) + 2):
            for i in range(0, int(w / 40) + 2):
                a.flat(circle(i * 40 + (20 if j % 2 else 0) + phase % 40, j * 40 + 10, 9), ink, outline=None)
    elif kind == "stars":
        for j in range(0, int(h / 56) + 2):
            for i in range(0, int(w / 56) + 2):
                a.flat(star(i * 56 + (28 if j % 2 else 0) + phase % 56, j * 56 + 18, 15, 7), ink, outline=None)
    elif kind == "hearts":
        for j in range(0, int(h / 50) + 2):
            for i in range(0, int(w / 50) + 2):
                a.flat(heart(i * 50 + (25 if j % 2 else 0) + phase % 50, j * 50 + 14, 11), ink, outline=None)
    elif kind == "zigzag":
        for j in range(0, int(h / 46) + 2):
            y = j * 46 + 10
            pts = [(x * 23 - 23 + phase % 46, y + (14 if x % 2 else 0)) for x in range(int(w / 23) + 4)]
            a.line(pts, color=ink, sw=9)
    elif kind == "checks":
        for j in range(0, int(h / 36) + 2):
            for i in range(0, int(w / 36) + 2):
                if (i + j) % 2 == 0:
                    a.flat(rrect(i * 36 + phase % 72 - 36, j * 36, 36, 36, 4), ink, outline=None)
    elif kind == "sun":
        for j in range(0, int(h / 60) + 2):
            for i in range(0, int(w / 60) + 2):
                cx, cy = i * 60 + (30 if j % 2 else 0) + phase % 60, j * 60 + 20
                a.flat(circle(cx, cy, 10), ink, outline=None)
                for k in range(8):
                    import math
                    t = math.radians(k * 45)
                    a.line([(cx + 14 * math.cos(t), cy + 14 * math.sin(t)),
                            (cx + 21 * math.cos(t), cy + 21 * math.sin(t))], color=ink, sw=4)


def _papered(a, d, kind, w, h, phase=0):
    """A shape covered in paper: base colour, pattern, light and dark rims, outline."""
    base, _ = PAPERS[kind]
    a.blob(d, base, hi=True, sh=True, rim=10, outline=None)
    a.clip_start(d)
    _pattern(a, kind, base, w, h, phase)
    a.clip_end()
    a.flat(d, "none")


def wrapping_paper(kind):
    w, h = 210, 250
    a = Art("paper-" + kind)
    sheet = "M14,40 L196,40 L196,%s C160,%s 120,%s 96,%s C70,%s 36,%s 14,%s Z" % (
        h - 30, h - 14, h - 40, h - 24, h - 8, h - 30, h - 16)
    _papered(a, sheet, kind, w, h)
    # the roll at the top, where the claw takes it
    base, ink = PAPERS[kind]
    a.blob(rrect(6, 10, w - 12, 44, 22), shade(base, 0.1), True, True, rim=6)
    a.flat(ellipse(30, 32, 12, 16), tint(base, 0.5), sw=4)
    return a.svg(w, h)


def ribbon(kind):
    w, h = 84, 270
    col = RIBBONS[kind]
    a = Art("ribbon-" + kind)
    # a curly strip hanging from a little spool
    strip = smooth([(22, 40), (62, 40), (66, 110), (40, 160), (70, 215), (52, 262), (20, 250),
                    (38, 214), (12, 160), (36, 110)], tension=0.8)
    a.blob(strip, col, True, True, rim=6)
    a.blob(rrect(8, 6, w - 16, 44, 14), shade(col, 0.15), True, True, rim=5)
    a.flat(circle(w / 2.0, 28, 8), tint(col, 0.6), sw=4)
    return a.svg(w, h)


def _ornament_shape(a, kind, cx, cy, s):
    """One ornament drawn around (cx, cy), about s points across."""
    r = s / 2.0
    if kind == "star":
        a.blob(star(cx, cy + 4, r, r * 0.5), GOLD, True, True, rim=7)
        a.eye(cx - 14, cy + 2, 6)
        a.eye(cx + 14, cy + 2, 6)
        a.smile(cx, cy + 16, 18, sw=4)
    elif kind == "bell":
        bell = smooth([(cx - r * 0.2, cy - r * 0.8), (cx + r * 0.2, cy - r * 0.8), (cx + r * 0.55, cy - r * 0.2),
                       (cx + r * 0.65, cy + r * 0.45), (cx + r * 0.95, cy + r * 0.7), (cx, cy + r * 0.72),
                       (cx - r * 0.95, cy + r * 0.7), (cx - r * 0.65, cy + r * 0.45), (cx - r * 0.55, cy - r * 0.2)],
                      tension=0.8)
        a.flat(circle(cx, cy + r * 0.78, r * 0.2), shade(GOLD, 0.1))
        a.blob(bell, GOLD, True, True, rim=7)
        a.blob(rrect(cx - r * 0.5, cy - r * 0.05, r, r * 0.22, 6), RED, True, None, rim=4, sw=4)
        a.flat(circle(cx, cy - r * 0.88, r * 0.16), RED, sw=4)
    elif kind == "snowflake":
        import math
        for k in range(6):
            t = math.radians(k * 60 - 90)
            x1, y1 = cx + r * 0.92 * math.cos(t), cy + r * 0.92 * math.sin(t)
            a.line([(cx, cy), (x1, y1)], color=OUTLINE, sw=17)
        for k in range(6):
            t = math.radians(k * 60 - 90)
            x1, y1 = cx + r * 0.92 * math.cos(t), cy + r * 0.92 * math.sin(t)
            a.line([(cx, cy), (x1, y1)], color=tint(BLUE, 0.6), sw=8)
            a.flat(circle(x1, y1, 8), tint(BLUE, 0.75), sw=4)
        a.blob(circle(cx, cy, r * 0.32), tint(BLUE, 0.5), True, True, rim=5)
    elif kind == "heart":
        a.blob(heart(cx, cy, r * 0.62), WARM_RED, True, True, rim=7)
        a.flat(ellipse(cx - r * 0.35, cy - r * 0.35, 8, 11), tint(WARM_RED, 0.6), outline=None)
    elif kind == "bauble":
        a.blob(circle(cx, cy + 8, r * 0.86), PURPLE, True, True, rim=8)
        a.flat(rrect(cx - r * 0.86 + 6, cy + 2, r * 1.72 - 12, 14, 6), GOLD, sw=4)
        a.blob(rrect(cx - 16, cy - r * 0.86 - 10, 32, 24, 6), GOLD, True, None, rim=4, sw=4)
    elif kind == "tree":
        tree = poly([(cx, cy - r), (cx + r * 0.55, cy - r * 0.2), (cx + r * 0.3, cy - r * 0.2),
                     (cx + r * 0.85, cy + r * 0.55), (cx - r * 0.85, cy + r * 0.55), (cx - r * 0.3, cy - r * 0.2),
                     (cx - r * 0.55, cy - r * 0.2)])
        a.blob(rrect(cx - 12, cy + r * 0.5, 24, r * 0.4, 4), shade(ORANGE, 0.4), None, None, sw=4)
        a.blob(tree, PINE, tint(PINE, 0.35), True, rim=7)
        for (dx, dy, c) in ((-0.3, 0.3, RED), (0.3, 0.2, GOLD), (0.0, -0.2, BLUE)):
            a.flat(circle(cx + dx * r, cy + dy * r, 7), c, sw=3)
        a.flat(star(cx, cy - r, 14, 7), GOLD, sw=4)
    elif kind == "candy":
        cane = "M%s,%s L%s,%s A%s,%s 0 1,0 %s,%s" % (
            n(cx + r * 0.15), n(cy + r * 0.95), n(cx + r * 0.15), n(cy - r * 0.3), n(r * 0.4), n(r * 0.4),
            n(cx - r * 0.65), n(cy - r * 0.3))
        a.add('<path d="%s" fill="none" stroke="%s" stroke-width="32" stroke-linecap="round"/>' % (cane, OUTLINE))
        a.add('<path d="%s" fill="none" stroke="%s" stroke-width="22" stroke-linecap="round"/>' % (cane, SNOW))
        a.add('<path d="%s" fill="none" stroke="%s" stroke-width="22" stroke-dasharray="14 14"/>' % (cane, RED))
    else:
        raise ValueError("no ornament %r" % kind)


def ornament(kind, geo):
    lw, lh = geo["lid"]
    w = ORNAMENT + 14
    # centre at 70 % of the lid's height; drawn so it stands on the lid's top
    h = int(round(2 * (ORNAMENT + lh - 12 - lh * 0.7)))
    a = Art("orn-" + kind)
    _ornament_shape(a, kind, w / 2.0, 7 + ORNAMENT / 2.0, ORNAMENT)
    return a.svg(w, h)


def present_box(kind, geo):
    w, h = geo["box"]
    y0 = max(0, h - (geo["lid_bottom"] + OVERLAP))   # y down
    y1 = h - geo["box_bottom"]
    a = Art("box-" + kind)
    _papered(a, rrect(5, y0 + 2, w - 10, y1 - y0 - 4, 14), kind, w, h)
    return a.svg(w, int(h))


def present_cover(kind, geo):
    w, h = geo["lid"]
    dx = -geo["lid_dx"]
    a = Art("cover-" + kind)
    d = rrect(5 + dx, 5, w - 10, h - 10, 18)
    _papered(a, d, kind, w, h, phase=11)
    a.line([(12 + dx, h - 30), (w - 12 + dx, h - 30)], color=shade(PAPERS[kind][0], 0.3), sw=4)
    return a.svg(w, h)


def ribbon_tied(kind, geo):
    col = RIBBONS[kind]
    bw, bh = geo["box"]
    cx_r, cy_r = geo["ribbon_centre"]
    top = geo["lid_bottom"] + geo["lid"][1] + BOW_RISE      # y up, front space
    half = top - cy_r
    w, h = int(bw), int(round(2 * half))
    # front-space y up to picture y down
    def y(v):
        return cy_r + half - v
    x = w / 2.0 + (bw / 2.0 - cx_r)  # the box's middle in the picture
    a = Art("tied-" + kind)
    bottom = geo["box_bottom"] + 3
    lid_b = geo["lid_bottom"]
    band = rrect(x - 24, y(lid_b + 4), 48, y(bottom) - y(lid_b + 4), 4)
    a.blob(band, col, True, True, rim=5)
    mid = (bottom + lid_b) / 2.0
    a.blob(rrect(8, y(mid + 22), w - 16, 44, 4), col, True, True, rim=5)
    a.blob(band, col, True, True, rim=5)
    # the bow above the lid: two loops and a knot; their feet hide behind the lid
    lid_t = lid_b + geo["lid"][1]
    for side in (-1, 1):
        loop = smooth([(x, y(lid_t - 20)), (x + side * 40, y(lid_t + 55)), (x + side * 92, y(lid_t + 50)),
                       (x + side * 88, y(lid_t + 6)), (x + side * 40, y(lid_t - 10))], tension=0.9)
        a.blob(loop, col, True, True, rim=6)
        a.flat(smooth([(x + side * 22, y(lid_t + 12)), (x + side * 52, y(lid_t + 36)),
                       (x + side * 70, y(lid_t + 22))], close=False), "none", sw=4)
    a.blob(rrect(x - 20, y(lid_t + 26), 40, 34, 12), shade(col, 0.1), True, True, rim=4)
    return a.svg(w, h)


def frames(env, papers, ribbons, ornaments):
    geo = geometry(env)
    out = {}
    for i, kind in enumerate(papers, start=1):
        if kind not in PAPERS:
            raise ValueError("no paper %r (there are %s)" % (kind, ", ".join(sorted(PAPERS))))
        out["wrapping_paper_%d.png" % i] = wrapping_paper(kind)
        out["present_box_%d.png" % i] = present_box(kind, geo)
        out["present_cover_%d.png" % i] = present_cover(kind, geo)
    for i, kind in enumerate(ribbons, start=1):
        if kind not in RIBBONS:
            raise ValueError("no ribbon %r (there are %s)" % (kind, ", ".join(sorted(RIBBONS))))
        out["ribbon_%d.png" % i] = ribbon(kind)
        out["ribbon_tied_%d.png" % i] = ribbon_tied(kind, geo)
    for i, kind in enumerate(ornaments, start=1):
        if kind not in ORNAMENTS:
            raise ValueError("no ornament %r (there are %s)" % (kind, ", ".join(ORNAMENTS)))
        out["ornament_%d.png" % i] = ornament(kind, geo)
    return out

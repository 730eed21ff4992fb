"""What the screen art (tools/art) and the toy art (tools/content) draw with: the palette, colour
mixing, stable number formatting and the basic SVG path shapes. Coordinates are SVG points, y down."""

import math

# The palette; every colour in the art is one of these or a tint/shade of one.
RED = "#C8102E"
WARM_RED = "#E63946"
PINE = "#1B5E20"
TEAL = "#2A9D8F"
GOLD = "#F4C542"
LIGHT = "#FFE8A3"
SNOW = "#F8F9FA"
SNOW_SHADE = "#DDE7F0"
NIGHT = "#1D3557"
DUSK = "#457B9D"
WOOD_DARK = "#8D5524"
WOOD = "#C68642"
BLUE = "#4EA8DE"
YELLOW = "#FFD166"
PINK = "#EF476F"
PURPLE = "#9B5DE5"
ORANGE = "#F77F00"
MINT = "#06D6A0"
OUTLINE = "#3D2C2E"

PALETTE = [RED, WARM_RED, PINE, TEAL, GOLD, LIGHT, SNOW, SNOW_SHADE, NIGHT, DUSK, WOOD_DARK, WOOD,
           BLUE, YELLOW, PINK, PURPLE, ORANGE, MINT, OUTLINE]

STROKE = 5  # outline width at design scale


def _rgb(c):
    c = c.lstrip("#")
    return [int(c[i:i + 2], 16) for i in (0, 2, 4)]


def _hex(rgb):
    return "#%02X%02X%02X" % tuple(max(0, min(255, int(round(v)))) for v in rgb)


def mix(a, b, t):
    """Colour a moved by fraction t towards colour b."""
    ra, rb = _rgb(a), _rgb(b)
    return _hex([ra[i] + (rb[i] - ra[i]) * t for i in range(3)])


def tint_by(c, t):
    """A lighter tint: towards snow."""
    return mix(c, SNOW, t)


def shade_by(c, t):
    """A darker shade: towards the outline colour."""
    return mix(c, OUTLINE, t)


def num(v):
    """Short, stable number formatting for path data (the same numbers give the same bytes)."""
    s = "%.2f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def ellipse(cx, cy, rx, ry):
    return ("M%s,%s A%s,%s 0 1,0 %s,%s A%s,%s 0 1,0 %s,%s Z" %
            (num(cx - rx), num(cy), num(rx), num(ry), num(cx + rx), num(cy), num(rx), num(ry), num(cx - rx),
             num(cy)))


def circle(cx, cy, r):
    return ellipse(cx, cy, r, r)


def rrect(x, y, w, h, r):
    r = max(0, min(r, w / 2, h / 2))
    return ("M%s,%s H%s A%s,%s 0 0,1 %s,%s V%s A%s,%s 0 0,1 %s,%s H%s A%s,%s 0 0,1 %s,%s V%s "
            "A%s,%s 0 0,1 %s,%s Z" %
            (num(x + r), num(y), num(x + w - r), num(r), num(r), num(x + w), num(y + r), num(y + h - r), num(r),
             num(r), num(x + w - r), num(y + h), num(x + r), num(r), num(r), num(x), num(y + h - r), num(y + r),
             num(r), num(r), num(x + r), num(y)))


def poly(points, close=True):
    d = "M" + " L".join("%s,%s" % (num(x), num(y)) for x, y in points)
    return d + (" Z" if close else "")


def smooth(points, close=True, tension=1.0):
    """A smooth curve through the points (Catmull-Rom turned into cubic Beziers)."""
    pts = list(points)
    k = len(pts)
    if k < 3:
        return poly(pts, close)
    d = "M%s,%s" % (num(pts[0][0]), num(pts[0][1]))
    for i in range(k if close else k - 1):
        p0 = pts[(i - 1) % k] if (close or i > 0) else pts[0]
        p1, p2 = pts[i], pts[(i + 1) % k]
        p3 = pts[(i + 2) % k] if (close or i + 2 < k) else pts[-1]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6 * tension, p1[1] + (p2[1] - p0[1]) / 6 * tension)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6 * tension, p2[1] - (p3[1] - p1[1]) / 6 * tension)
        d += " C%s,%s %s,%s %s,%s" % (num(c1[0]), num(c1[1]), num(c2[0]), num(c2[1]), num(p2[0]), num(p2[1]))
    return d + (" Z" if close else "")


def star_points(cx, cy, r_out, r_in, points=5, rot=-90):
    """The corners of a star, tips first, starting at angle `rot` degrees."""
    pts = []
    for i in range(2 * points):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / points)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def arc_points(cx, cy, rx, ry, a0, a1, count):
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / (count - 1))),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / (count - 1)))) for i in range(count)]

"""Drawing kit for the toys: flat chunky shapes with a light rim at the top left, a darker rim at
the bottom right and a warm dark outline with round joins. Coordinates are SVG points, y down.

Every picture is an `Art`: a list of SVG elements plus their definitions, drawn in a local frame;
`Art.svg(w, h)` wraps it as a stand-alone picture and `Art.place(other, x, y)` puts one into another.
"""

import math

# The palette (tints and shades of these only).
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

STROKE = 5


def _rgb(c):
    c = c.lstrip("#")
    return [int(c[i:i + 2], 16) for i in (0, 2, 4)]


def mix(a, b, t):
    ra, rb = _rgb(a), _rgb(b)
    return "#%02X%02X%02X" % tuple(int(round(ra[i] + (rb[i] - ra[i]) * t)) for i in range(3))


def tint(c, t=0.4):
    return mix(c, SNOW, t)


def shade(c, t=0.25):
    return mix(c, OUTLINE, t)


SKIN = tint(WOOD, 0.62)
CHEEK = tint(PINK, 0.4)


def n(v):
    s = "%.2f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


# ----------------------------------------------------------------------------------- paths

def ellipse(cx, cy, rx, ry):
    return "M%s,%s A%s,%s 0 1,0 %s,%s A%s,%s 0 1,0 %s,%s Z" % (
        n(cx - rx), n(cy), n(rx), n(ry), n(cx + rx), n(cy), n(rx), n(ry), n(cx - rx), n(cy))


def circle(cx, cy, r):
    return ellipse(cx, cy, r, r)


def rrect(x, y, w, h, r):
    r = max(0, min(r, w / 2, h / 2))
    return ("M%s,%s H%s A%s,%s 0 0,1 %s,%s V%s A%s,%s 0 0,1 %s,%s H%s A%s,%s 0 0,1 %s,%s V%s A%s,%s 0 0,1 %s,%s Z"
            % (n(x + r), n(y), n(x + w - r), n(r), n(r), n(x + w), n(y + r), n(y + h - r), n(r), n(r),
               n(x + w - r), n(y + h), n(x + r), n(r), n(r), n(x), n(y + h - r), n(y + r), n(r), n(r),
               n(x + r), n(y)))


def poly(points, close=True):
    d = "M" + " L".join("%s,%s" % (n(x), n(y)) for x, y in points)
    return d + (" Z" if close else "")


def smooth(points, close=True, tension=1.0):
    """A smooth curve through the points (Catmull-Rom as cubic Beziers)."""
    pts = list(points)
    k = len(pts)
    if k < 3:
        return poly(pts, close)
    d = "M%s,%s" % (n(pts[0][0]), n(pts[0][1]))
    for i in range(k if close else k - 1):
        p0 = pts[(i - 1) % k] if (close or i > 0) else pts[0]
        p1, p2 = pts[i], pts[(i + 1) % k]
        p3 = pts[(i + 2) % k] if (close or i + 2 < k) else pts[-1]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6 * tension, p1[1] + (p2[1] - p0[1]) / 6 * tension)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6 * tension, p2[1] - (p3[1] - p1[1]) / 6 * tension)
        d += " C%s,%s %s,%s %s,%s" % (n(c1[0]), n(c1[1]), n(c2[0]), n(c2[1]), n(p2[0]), n(p2[1]))
    return d + (" Z" if close else "")


def star(cx, cy, r_out, r_in, points=5, rot=-90, round_it=True):
    pts = []
    for i in range(2 * points):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / points)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return smooth(pts, tension=0.45) if round_it else poly(pts)


def heart(cx, cy, s):
    return ("M%s,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s %s,%s Z" % (
        n(cx), n(cy + s * 0.9),
        n(cx - s * 1.5), n(cy - s * 0.1), n(cx - s * 0.6), n(cy - s * 1.2), n(cx), n(cy - s * 0.45),
        n(cx + s * 0.6), n(cy - s * 1.2), n(cx + s * 1.5), n(cy - s * 0.1), n(cx), n(cy + s * 0.9)))


def arc_points(cx, cy, rx, ry, a0, a1, count):
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / (count - 1))),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / (count - 1)))) for i in range(count)]


def mirror(points, axis_x):
    return [(2 * axis_x - x, y) for x, y in points]


# ----------------------------------------------------------------------------------- pictures

class Art:
    """SVG elements in a local frame. `prefix` keeps ids unique when pictures are combined."""

    def __init__(self, prefix="a"):
        self.prefix = prefix
        self.defs = []
        self.body = []
        self._n = 0

    def uid(self, kind):
        self._n += 1
        return "%s-%s%d" % (self.prefix, kind, self._n)

    def add(self, element):
        self.body.append(element)

    # --- drawing

    def blob(self, d, base, hi=True, sh=True, rim=None, outline=OUTLINE, sw=STROKE, opacity=None):
        """A filled shape: light rim top left, dark rim bottom right, outline."""
        if hi is True:
            hi = tint(base, 0.45)
        if sh is True:
            sh = shade(base, 0.22)
        rim = rim or 8
        pid = self.uid("p")
        self.defs.append('<path id="%s" d="%s"/>' % (pid, d))
        self.add('<g%s>' % (' opacity="%s"' % n(opacity) if opacity is not None else ""))
        if hi or sh:
            c0, c1 = self.uid("c"), self.uid("c")
            self.defs.append('<clipPath id="%s"><use href="#%s"/></clipPath>' % (c0, pid))
            self.defs.append('<clipPath id="%s"><use href="#%s" transform="translate(%s,%s)"/></clipPath>'
                             % (c1, pid, n(rim), n(rim)))
            self.add('<g clip-path="url(#%s)">' % c0)
            self.add('<use href="#%s" fill="%s"/>' % (pid, hi or base))
            self.add('<use href="#%s" transform="translate(%s,%s)" fill="%s"/>' % (pid, n(rim), n(rim), sh or base))
            self.add('<g clip-path="url(#%s)"><use href="#%s" transform="translate(%s,%s)" fill="%s"/></g>'
                     % (c1, pid, n(-rim * 0.9), n(-rim * 0.9), base))
            self.add('</g>')
        else:
            self.add('<use href="#%s" fill="%s"/>' % (pid, base))
        if outline:
            self.add('<use href="#%s" fill="none" stroke="%s" stroke-width="%s" stroke-linejoin="round" '
                     'stroke-linecap="round"/>' % (pid, outline, n(sw)))
        self.add('</g>')

    def flat(self, d, fill, outline=OUTLINE, sw=STROKE, opacity=None):
        """A plain shape (small details)."""
        extra = ' opacity="%s"' % n(opacity) if opacity is not None else ""
        if outline:
            self.add('<path d="%s" fill="%s" stroke="%s" stroke-width="%s" stroke-linejoin="round" '
                     'stroke-linecap="round"%s/>' % (d, fill, outline, n(sw), extra))
        else:
            self.add('<path d="%s" fill="%s"%s/>' % (d, fill, extra))

    def line(self, points, color=OUTLINE, sw=STROKE, curve=False, opacity=None):
        d = smooth(points, close=False) if curve else poly(points, close=False)
        extra = ' opacity="%s"' % n(opacity) if opacity is not None else ""
        self.add('<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linejoin="round" '
                 'stroke-linecap="round"%s/>' % (d, color, n(sw), extra))

    def clip_start(self, d):
        cid = self.uid("k")
        self.defs.append('<clipPath id="%s"><path d="%s"/></clipPath>' % (cid, d))
        self.add('<g clip-path="url(#%s)">' % cid)

    def group_start(self, transform):
        self.add('<g transform="%s">' % transform)

    def group_end(self):
        self.add('</g>')

    clip_end = group_end

    # --- common little things

    def eye(self, cx, cy, r=9, glint=True):
        self.flat(circle(cx, cy, r), OUTLINE, outline=None)
        if glint:
            self.flat(circle(cx - r * 0.3, cy - r * 0.35, r * 0.35), SNOW, outline=None)

    def smile(self, cx, cy, w, sw=4.5):
        self.line([(cx - w / 2, cy), (cx, cy + w * 0.35), (cx + w / 2, cy)], sw=sw, curve=True)

    def bolt(self, cx, cy, r=7, color=None):
        self.flat(circle(cx, cy, r), color or tint(DUSK, 0.55), sw=3)

    # --- combining

    def place(self, other, x=0, y=0, scale=1.0):
        """Draw `other` into this picture with its origin at (x, y)."""
        self.defs.extend(other.defs)
        t = "translate(%s,%s)" % (n(x), n(y))
        if scale != 1.0:
            t += " scale(%s)" % repr(round(scale, 5))
        self.add('<g transform="%s">' % t)
        self.body.extend(other.body)
        self.add('</g>')

    def svg(self, w, h):
        out = ['<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
               'width="%dpx" height="%dpx" viewBox="0 0 %d %d">' % (w, h, w, h)]
        if self.defs:
            out.append("<defs>")
            seen = set()
            for d in self.defs:
                if d not in seen:
                    seen.add(d)
                    out.append(d)
            out.append("</defs>")
        out.extend(self.body)
        out.append("</svg>")
        return ("\n".join(out) + "\n").encode("utf-8")


def mirrored(draw):
    """The same drawing flipped left to right inside its box (for left and right parts)."""
    def flipped(a, *args):
        w = args[-2]
        a.group_start("translate(%s,0) scale(-1,1)" % n(w))
        draw(a, *args)
        a.group_end()
    return flipped


def face(a, cx, cy, s=1.0, cheeks=True, smile=True):
    """Two dot eyes, rosy cheeks and a smile: the friendly face every toy character shares."""
    a.eye(cx - 15 * s, cy, 7 * s)
    a.eye(cx + 15 * s, cy, 7 * s)
    if cheeks:
        a.flat(circle(cx - 27 * s, cy + 12 * s, 6 * s), CHEEK, outline=None)
        a.flat(circle(cx + 27 * s, cy + 12 * s, 6 * s), CHEEK, outline=None)
    if smile:
        a.smile(cx, cy + 13 * s, 18 * s, sw=4)

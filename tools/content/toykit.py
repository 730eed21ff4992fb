"""Drawing kit for the toys: flat chunky shapes with a light rim at the top left, a darker rim at
the bottom right and a warm dark outline with round joins. Coordinates are SVG points, y down.

Every picture is an `Art`: a list of SVG elements plus their definitions, drawn in a local frame;
`Art.svg(w, h)` wraps it as a stand-alone picture and `Art.place(other, x, y)` puts one into another.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from svgshapes import *  # noqa: E402,F401,F403  the palette and the path shapes
from svgshapes import _rgb, arc_points, num as n, poly, smooth, star_points  # noqa: E402,F401


def tint(c, t=0.4):
    return tint_by(c, t)


def shade(c, t=0.25):
    return shade_by(c, t)


SKIN = tint(WOOD, 0.62)
CHEEK = tint(PINK, 0.4)


def star(cx, cy, r_out, r_in, points=5, rot=-90, round_it=True):
    pts = star_points(cx, cy, r_out, r_in, points, rot)
    return smooth(pts, tension=0.45) if round_it else poly(pts)


def heart(cx, cy, s):
    return ("M%s,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s %s,%s Z" % (
        n(cx), n(cy + s * 0.9),
        n(cx - s * 1.5), n(cy - s * 0.1), n(cx - s * 0.6), n(cy - s * 1.2), n(cx), n(cy - s * 0.45),
        n(cx + s * 0.6), n(cy - s * 1.2), n(cx + s * 1.5), n(cy - s * 0.1), n(cx), n(cy + s * 0.9)))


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
        self.flipped = False  # drawing inside a left-right mirror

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
                             % (c1, pid, n(-rim if self.flipped else rim), n(rim)))
            self.add('<g clip-path="url(#%s)">' % c0)
            self.add('<use href="#%s" fill="%s"/>' % (pid, hi or base))
            # inside a mirrored drawing the shift runs the other way, so the light stays top left
            sx = -rim if self.flipped else rim
            self.add('<use href="#%s" transform="translate(%s,%s)" fill="%s"/>' % (pid, n(sx), n(rim), sh or base))
            self.add('<g clip-path="url(#%s)"><use href="#%s" transform="translate(%s,%s)" fill="%s"/></g>'
                     % (c1, pid, n(-sx * 0.9), n(-rim * 0.9), base))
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
        a.flipped = not a.flipped
        draw(a, *args)
        a.flipped = not a.flipped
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

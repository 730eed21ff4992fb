"""Small kit for drawing the game's flat, chunky art as SVG.

Every object is drawn the same way: a base fill, a lighter rim at the top left, a darker rim at the
bottom right and a warm dark outline with round joins. Colours come only from the palette below or
from mixes of one palette colour with snow or with the outline colour (tints and shades).
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from svgshapes import *  # noqa: E402,F401,F403  the palette and the path shapes
from svgshapes import _rgb, arc_points, num as f, poly, smooth, star_points  # noqa: E402


def tint(c, t=0.35):
    return tint_by(c, t)


def shade(c, t=0.25):
    return shade_by(c, t)


SKIN = tint(WOOD, 0.62)
SKIN_SHADE = tint(WOOD, 0.35)
CHEEK = tint(PINK, 0.35)
FONT = "Comfortaa"


def star(cx, cy, r_out, r_in, n=5, rot=-90):
    return poly(star_points(cx, cy, r_out, r_in, n, rot))


def rounded_star(cx, cy, r_out, r_in, n=5, rot=-90):
    return smooth(star_points(cx, cy, r_out, r_in, n, rot), tension=0.55)


def gear(cx, cy, r_out, r_root, teeth, rot=0.0, flat=0.42):
    """A cog outline: trapezoid teeth between the root circle and the tip circle."""
    pts = []
    step = 360.0 / teeth
    for i in range(teeth):
        a0 = rot + i * step
        for da, r in ((-step * 0.5, r_root), (-step * flat * 0.62, r_root), (-step * flat * 0.38, r_out),
                      (step * flat * 0.38, r_out), (step * flat * 0.62, r_root)):
            a = math.radians(a0 + da)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return poly(pts)


# ----------------------------------------------------------------------------------- the picture

class Svg:
    """One frame: width and height in points (1 point = 1 pixel when rasterised)."""

    def __init__(self, w, h):
        self.w, self.h = int(w), int(h)
        self.defs = []
        self.body = []
        self._n = 0
        self._stack = []

    def uid(self, p="s"):
        self._n += 1
        return "%s%d" % (p, self._n)

    def add(self, s):
        self.body.append(s)

    def group(self, attrs=""):
        """Start a group (transform="..."); close it with end()."""
        self.body.append("<g %s>" % attrs)

    def end(self):
        self.body.append("</g>")

    def shape(self, d, fill, stroke=OUTLINE, sw=STROKE, extra=""):
        s = '<path d="%s" fill="%s"' % (d, fill)
        if stroke:
            s += ' stroke="%s" stroke-width="%s" stroke-linejoin="round" stroke-linecap="round"' % (stroke, f(sw))
        self.add(s + (" " + extra if extra else "") + "/>")

    def line(self, points, color=OUTLINE, sw=STROKE, smooth_it=False, extra=""):
        d = smooth(points, close=False) if smooth_it else poly(points, close=False)
        self.add('<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linejoin="round" '
                 'stroke-linecap="round"%s/>' % (d, color, f(sw), (" " + extra) if extra else ""))

    def blob(self, d, base, hi=None, sh=None, hi_off=(9, 9), sh_off=(9, 9), sw=STROKE, spots=(),
             outline=OUTLINE, opacity=None):
        """A filled object with its highlight rim (top left), shade rim (bottom right) and outline.

        hi / sh: colour of the rim, or True for the default tint / shade of base, or None.
        spots: extra shapes (d, colour) clipped to the object, e.g. a gloss spot or a stripe.
        """
        if hi is True:
            hi = tint(base, 0.4)
        if sh is True:
            sh = shade(base, 0.22)
        pid = self.uid("p")
        self.defs.append('<path id="%s" d="%s"/>' % (pid, d))
        g = '<g opacity="%s">' % f(opacity) if opacity is not None else "<g>"
        self.add(g)
        self.add('<use href="#%s" fill="%s"/>' % (pid, base))
        if hi or sh or spots:
            cid = self.uid("c")
            self.defs.append('<clipPath id="%s"><use href="#%s"/></clipPath>' % (cid, pid))
            self.add('<g clip-path="url(#%s)">' % cid)
            for sd, col in spots:
                self.add('<path d="%s" fill="%s"/>' % (sd, col))
            for col, (dx, dy) in ((hi, hi_off), (sh, (-sh_off[0], -sh_off[1]))):
                if not col:
                    continue
                mid = self.uid("m")
                self.defs.append(
                    '<mask id="%s" maskUnits="userSpaceOnUse" x="-2000" y="-2000" width="6000" height="6000">'
                    '<rect x="-2000" y="-2000" width="6000" height="6000" fill="#fff"/>'
                    '<use href="#%s" fill="#000" transform="translate(%s,%s)"/></mask>' % (mid, pid, f(dx), f(dy)))
                self.add('<use href="#%s" fill="%s" mask="url(#%s)"/>' % (pid, col, mid))
            self.add("</g>")
        if outline:
            self.add('<use href="#%s" fill="none" stroke="%s" stroke-width="%s" stroke-linejoin="round"/>'
                     % (pid, outline, f(sw)))
        self.add("</g>")
        return pid

    def text(self, x, y, s, size, fill=SNOW, outline=OUTLINE, ow=None, anchor="middle", weight="bold",
             spacing=0):
        ow = size * 0.16 if ow is None else ow
        esc = s.replace("&", "&amp;").replace("<", "&lt;")
        self.add('<text x="%s" y="%s" font-family="%s" font-weight="%s" font-size="%s" text-anchor="%s" '
                 'letter-spacing="%s" fill="%s" stroke="%s" stroke-width="%s" stroke-linejoin="round" '
                 'paint-order="stroke">%s</text>'
                 % (f(x), f(y), FONT, weight, f(size), anchor, f(spacing), fill, outline, f(ow), esc))

    def gradient(self, stops, x1=0, y1=0, x2=0, y2=1):
        """A linear gradient (skies and large backgrounds only); returns the fill reference."""
        gid = self.uid("g")
        st = "".join('<stop offset="%s" stop-color="%s"/>' % (f(o), c) for o, c in stops)
        self.defs.append('<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s">%s</linearGradient>'
                         % (gid, f(x1), f(y1), f(x2), f(y2), st))
        return "url(#%s)" % gid

    def radial(self, stops):
        """A soft radial fade, for particle textures only."""
        gid = self.uid("r")
        st = "".join('<stop offset="%s" stop-color="%s" stop-opacity="%s"/>' % (f(o), c, f(a))
                     for o, c, a in stops)
        self.defs.append('<radialGradient id="%s" cx="0.5" cy="0.5" r="0.5">%s</radialGradient>' % (gid, st))
        return "url(#%s)" % gid

    def to_string(self):
        out = ['<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
               'width="%dpx" height="%dpx" viewBox="0 0 %d %d">' % (self.w, self.h, self.w, self.h)]
        if self.defs:
            out.append("<defs>")
            out.extend(self.defs)
            out.append("</defs>")
        out.extend(self.body)
        out.append("</svg>")
        return "\n".join(out) + "\n"


def write(path, svg):
    """Write the SVG only when its text changed, so the content build sees no change otherwise."""
    text = svg.to_string()
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if os.path.exists(path):
        with open(path, encoding="utf-8") as fh:
            if fh.read() == text:
                return False
    with open(path, "w", encoding="utf-8") as fh:
        fh.write(text)
    return True

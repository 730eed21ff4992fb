"""Loose images the game loads by file name: particle textures and the home screen's snow."""

import math

from svgkit import GOLD, LIGHT, SNOW, SNOW_SHADE, BLUE, Svg, circle, rounded_star, shade, smooth, tint


def fire():
    """Sparkle texture: a soft white glow with a four-pointed glint (tinted by the particles)."""
    s = Svg(64, 64)
    s.add('<circle cx="32" cy="32" r="32" fill="%s"/>' % s.radial([(0, SNOW, 1), (0.35, SNOW, 0.7), (1, SNOW, 0)]))
    s.shape(rounded_star(32, 32, 30, 7, 4, rot=-90), SNOW, stroke=None)
    return s


def bubble():
    s = Svg(64, 64)
    s.add('<circle cx="32" cy="32" r="28" fill="%s" fill-opacity="0.35" stroke="%s" stroke-width="4"/>'
          % (tint(BLUE, 0.6), tint(BLUE, 0.3)))
    s.shape(smooth([(14, 30), (20, 16), (34, 11), (26, 20), (20, 32)], tension=0.8), SNOW, stroke=None)
    s.shape(circle(44, 44, 4), SNOW, stroke=None)
    return s


def home_star():
    s = Svg(64, 64)
    s.blob(rounded_star(32, 33, 29, 13, 5), GOLD, LIGHT, shade(GOLD, 0.2), hi_off=(4, 4), sh_off=(4, 4), sw=4)
    return s


def flake(size, kind):
    """A small, soft snowflake: a round flake that fades out at its rim, or a thin six-armed crystal
    a little see-through, so that falling snow never hides the words and buttons behind it."""
    s = Svg(size, size)
    c = size / 2
    if kind == 0:
        s.add('<circle cx="%s" cy="%s" r="%s" fill="%s"/>'
              % (c, c, c - 1, s.radial([(0, SNOW, 0.95), (0.55, SNOW, 0.8), (1, SNOW_SHADE, 0)])))
    else:
        for i in range(3):
            a = math.radians(i * 60 + 90)
            dx, dy = math.cos(a) * (c - 2), math.sin(a) * (c - 2)
            s.line([(c - dx, c - dy), (c + dx, c + dy)], color=SNOW, sw=max(1.6, size * 0.09),
                   extra='opacity="0.8"')
        s.shape(circle(c, c, size * 0.12), SNOW, stroke=None, extra='opacity="0.85"')
    return s


SNOW_SIZES = {2: (16, 0), 3: (20, 1), 5: (12, 0), 6: (18, 1), 7: (22, 1), 8: (10, 0)}


def images():
    out = {"fire": fire, "bubble": bubble, "home_star": home_star}
    for n, (size, kind) in SNOW_SIZES.items():
        out["opening_snowflex%d" % n] = (lambda size=size, kind=kind: flake(size, kind))
    return out

"""Characters and pieces that several sheets share: Santa's head, eyes and hat, mittens, presents."""

import math

from svgkit import (BLUE, CHEEK, GOLD, LIGHT, OUTLINE, PINE, RED, SKIN, SKIN_SHADE, SNOW, SNOW_SHADE,
                    WARM_RED, WOOD, WOOD_DARK, circle, ellipse, poly, rrect, shade, smooth, tint)


def beard_points(cx, cy, r):
    """A fluffy beard hanging under a face of radius r."""
    pts = []
    n = 11
    for i in range(n):
        a = math.radians(0 + 180 * i / (n - 1))
        rr = r * (1.18 if i % 2 == 0 else 1.02)
        pts.append((cx + rr * math.cos(a) * 1.08, cy + r * 0.1 + rr * math.sin(a) * 1.05))
    pts.append((cx - r * 1.1, cy - r * 0.05))
    pts.append((cx - r * 0.9, cy - r * 0.35))
    pts.append((cx, cy - r * 0.05))
    pts.append((cx + r * 0.9, cy - r * 0.35))
    pts.append((cx + r * 1.1, cy - r * 0.05))
    return pts


def santa_head(s, cx, cy, r, mood="smile", hair=True):
    """Face, white hair at the sides, beard, moustache, nose and cheeks (no eyes, no hat)."""
    if hair:
        s.blob(ellipse(cx - r * 0.95, cy - r * 0.05, r * 0.32, r * 0.42), SNOW, None, SNOW_SHADE)
        s.blob(ellipse(cx + r * 0.95, cy - r * 0.05, r * 0.32, r * 0.42), SNOW, None, SNOW_SHADE)
    s.blob(circle(cx, cy, r), SKIN, tint(SKIN, 0.5), SKIN_SHADE)
    s.blob(smooth(beard_points(cx, cy + r * 0.28, r * 0.86), tension=0.9), SNOW, None, SNOW_SHADE,
           sh_off=(10, 12))
    # cheeks
    s.shape(ellipse(cx - r * 0.52, cy + r * 0.14, r * 0.2, r * 0.14), CHEEK, stroke=None)
    s.shape(ellipse(cx + r * 0.52, cy + r * 0.14, r * 0.2, r * 0.14), CHEEK, stroke=None)
    my = cy + r * 0.42
    if mood == "smile":
        s.blob(smooth([(cx - r * 0.26, my - r * 0.04), (cx, my + r * 0.02), (cx + r * 0.26, my - r * 0.04),
                       (cx + r * 0.18, my + r * 0.2), (cx, my + r * 0.27), (cx - r * 0.18, my + r * 0.2)]),
               shade(RED, 0.35), None, None, sw=4)
        s.shape(ellipse(cx, my + r * 0.19, r * 0.1, r * 0.05), PINK_TONGUE, stroke=None)
    elif mood == "oh":
        s.blob(ellipse(cx, my + r * 0.12, r * 0.12, r * 0.15), shade(RED, 0.35), None, None, sw=4)
    elif mood == "laugh":
        s.blob(smooth([(cx - r * 0.32, my - r * 0.06), (cx + r * 0.32, my - r * 0.06), (cx + r * 0.22, my + r * 0.25),
                       (cx, my + r * 0.34), (cx - r * 0.22, my + r * 0.25)], tension=0.8),
               shade(RED, 0.35), None, None, sw=4)
        s.shape(ellipse(cx, my + r * 0.24, r * 0.13, r * 0.07), PINK_TONGUE, stroke=None)
    elif mood == "grin":
        s.line([(cx - r * 0.24, my), (cx, my + r * 0.13), (cx + r * 0.24, my)], sw=7, smooth_it=True)
    # moustache
    for side in (-1, 1):
        s.blob(smooth([(cx, my - r * 0.16), (cx + side * r * 0.2, my - r * 0.26), (cx + side * r * 0.5, my - r * 0.18),
                       (cx + side * r * 0.62, my - r * 0.02), (cx + side * r * 0.42, my - r * 0.04),
                       (cx + side * r * 0.2, my + r * 0.02)], tension=0.9), SNOW, None, SNOW_SHADE, sh_off=(5, 6))
    s.blob(ellipse(cx, my - r * 0.3, r * 0.16, r * 0.13), tint(WARM_RED, 0.25), tint(WARM_RED, 0.6), None,
           hi_off=(5, 5))


PINK_TONGUE = tint("#EF476F", 0.2)


def eyes(s, cx, cy, r, closed=False, gap=0.36, size=0.13, brows=False):
    """Two dot eyes (or closed arcs) for a face of radius r centred at (cx, cy)."""
    for side in (-1, 1):
        ex = cx + side * r * gap
        if closed:
            s.line([(ex - r * size, cy), (ex, cy + r * size * 0.7), (ex + r * size, cy)], sw=max(5, r * 0.06),
                   smooth_it=True)
        else:
            s.shape(ellipse(ex, cy, r * size * 0.8, r * size), OUTLINE, stroke=None)
            s.shape(circle(ex - r * size * 0.25, cy - r * size * 0.4, r * size * 0.32), SNOW, stroke=None)
        if brows:
            s.line([(ex - r * 0.16, cy - r * 0.25 + side * 0), (ex, cy - r * 0.32), (ex + r * 0.16, cy - r * 0.25)],
                   color=SNOW, sw=max(8, r * 0.09), smooth_it=True)


def santa_hat(s, bx, by, w, h, tilt=1.0, pom=True):
    """A floppy red hat whose fur band is centred at (bx, by) and is w wide; the tip flops sideways."""
    tip = (bx + tilt * w * 0.62, by - h * 0.55)
    cone = smooth([(bx - w * 0.46, by), (bx - w * 0.3, by - h * 0.6), (bx + w * 0.05, by - h * 0.92),
                   (bx + tilt * w * 0.45, by - h * 0.8), tip, (bx + tilt * w * 0.38, by - h * 0.55),
                   (bx + w * 0.46, by)], tension=0.9)
    s.blob(cone, RED, WARM_RED, shade(RED, 0.25), hi_off=(10, 10))
    s.blob(rrect(bx - w * 0.52, by - h * 0.13, w * 1.04, h * 0.3, h * 0.15), SNOW, None, SNOW_SHADE)
    if pom:
        s.blob(circle(tip[0] + tilt * 4, tip[1] + h * 0.06, w * 0.13), SNOW, None, SNOW_SHADE)


def mitten(s, cx, cy, r, angle=0, color=None):
    """A round mitten with its thumb; angle turns it (degrees)."""
    color = color or tint(PINE, 0.22)
    s.group('transform="rotate(%s %s %s)"' % (angle, cx, cy))
    s.blob(ellipse(cx + r * 0.7, cy - r * 0.35, r * 0.38, r * 0.3), color, True, True, hi_off=(4, 4), sh_off=(4, 4))
    s.blob(ellipse(cx, cy, r, r * 0.85), color, True, True)
    s.end()


def belt(s, x, y, w, h):
    s.blob(rrect(x, y, w, h, 6), shade(WOOD_DARK, 0.45), None, None)
    bw = h * 1.5
    s.blob(rrect(x + w / 2 - bw / 2, y - 6, bw, h + 12, 10), GOLD, LIGHT, shade(GOLD, 0.2), hi_off=(5, 5),
           sh_off=(5, 5))
    s.blob(rrect(x + w / 2 - bw / 4, y + h * 0.2, bw / 2, h * 0.6, 4), shade(WOOD_DARK, 0.45), None, None, sw=3)


def present(s, x, y, w, h, color=BLUE, ribbon=GOLD):
    """A small wrapped present (decoration on shelves and in sacks)."""
    s.blob(rrect(x, y, w, h, 8), color, True, True, hi_off=(6, 6), sh_off=(6, 6))
    s.shape(rrect(x + w / 2 - w * 0.09, y, w * 0.18, h, 2), ribbon, sw=4)
    s.blob(rrect(x - 4, y - h * 0.18, w + 8, h * 0.26, 6), color, True, True, hi_off=(4, 4), sh_off=(4, 4))
    s.shape(rrect(x + w / 2 - w * 0.09, y - h * 0.18, w * 0.18, h * 0.26, 2), ribbon, sw=4)
    for side in (-1, 1):
        s.blob(smooth([(x + w / 2, y - h * 0.16), (x + w / 2 + side * w * 0.3, y - h * 0.42),
                       (x + w / 2 + side * w * 0.32, y - h * 0.18)], tension=0.8), ribbon, None, shade(ribbon, 0.2),
               sw=4, sh_off=(3, 3))

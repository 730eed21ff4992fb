"""The loading screen's sheets: Loading (its plain background) and Logo (the studio logo)."""

import math

from svgkit import (GOLD, LIGHT, OUTLINE, RED, SNOW, SNOW_SHADE, WARM_RED, Svg, circle, ellipse, gear,
                    rounded_star, shade, smooth, tint)


def logo_bg():
    s = Svg(960, 1280)
    s.add('<rect width="960" height="1280" fill="%s"/>' % s.gradient([(0, SNOW), (1, SNOW_SHADE)]))
    for i in range(26):
        x = (i * 373) % 960
        y = (i * 587) % 1280
        s.shape(circle(x, y, 6 + (i % 4) * 3), tint(SNOW_SHADE, 0.2 if i % 2 else 0.5), stroke=None)
    return s


def logo_bg_beyond(top):
    """The snowy paper continued above (its top colour) or below (its bottom colour)."""
    s = Svg(960, 240)
    s.add('<rect width="960" height="240" fill="%s"/>' % (SNOW if top else SNOW_SHADE))
    for i in range(5):
        x = (i * 373 + (90 if top else 250)) % 960
        y = (i * 587 + 40) % 200 + 20
        s.shape(circle(x, y, 6 + (i % 4) * 3), tint(SNOW_SHADE, 0.2 if i % 2 else 0.5), stroke=None)
    return s


def logo(blink):
    """A smiling golden cog with a red bow: the studio's mascot. The second frame blinks."""
    s = Svg(460, 460)
    c = 230
    s.blob(gear(c, c + 20, 190, 160, 12, rot=7), GOLD, LIGHT, shade(GOLD, 0.25), hi_off=(14, 14), sh_off=(14, 14))
    s.blob(circle(c, c + 20, 128), tint(GOLD, 0.35), tint(GOLD, 0.7), GOLD, hi_off=(12, 12), sh_off=(12, 12))
    for side in (-1, 1):
        ex = c + side * 48
        if blink:
            s.line([(ex - 20, c + 4), (ex, c + 18), (ex + 20, c + 4)], sw=9, smooth_it=True)
        else:
            s.shape(ellipse(ex, c + 4, 17, 22), OUTLINE, stroke=None)
            s.shape(circle(ex - 5, c - 5, 7), SNOW, stroke=None)
        s.shape(ellipse(c + side * 86, c + 48, 22, 14), tint("#EF476F", 0.35), stroke=None)
    s.blob(smooth([(c - 46, c + 56), (c + 46, c + 56), (c + 30, c + 92), (c, c + 102), (c - 30, c + 92)], tension=0.8),
           shade(RED, 0.35), None, None)
    s.shape(ellipse(c, c + 88, 20, 10), tint("#EF476F", 0.2), stroke=None)
    # bow on top
    for side in (-1, 1):
        s.blob(smooth([(c, 50), (c + side * 80, 6), (c + side * 100, 56), (c + side * 70, 86)], tension=0.8),
               RED, WARM_RED, shade(RED, 0.25), hi_off=(8, 8), sh_off=(8, 8))
    s.blob(circle(c, 58, 26), RED, WARM_RED, shade(RED, 0.25), hi_off=(6, 6), sh_off=(6, 6))
    if blink:
        for (x, y, r) in ((60, 90, 22), (410, 150, 16), (390, 60, 12)):
            s.blob(rounded_star(x, y, r, r * 0.42, 4), LIGHT, SNOW, GOLD, hi_off=(3, 3), sh_off=(3, 3), sw=4)
    return s


def logo_text():
    s = Svg(720, 150)
    s.text(360, 110, "Quorvel", 112, fill=RED, ow=16)
    return s


def loading_sheet():
    return {"logo_bg": logo_bg, "logo_bg_top": lambda: logo_bg_beyond(True),
            "logo_bg_bottom": lambda: logo_bg_beyond(False)}


def logo_sheet():
    return {"logo1": lambda: logo(False), "logo2": lambda: logo(True), "logo_text": logo_text}

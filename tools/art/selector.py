"""The level selector's sheets Selector0..2 (PVR textures): the sign board, the toy signs on their
rope, the lever and Santa who pulls it.

The selector shares "background.png" and the back buttons with the task screens; they are drawn by
the same functions, so either sheet's copy looks the same.
"""

import math
import os
import sys

from chars import eyes, mitten, santa_hat, santa_head
from common import background, back_button, _sleeve, _coat_body
from svgkit import (BLUE, DUSK, GOLD, LIGHT, MINT, NIGHT, ORANGE, OUTLINE, PINE, PINK, PURPLE, RED, SNOW,
                    SNOW_SHADE, TEAL, WARM_RED, WOOD, WOOD_DARK, YELLOW, Svg, circle, ellipse, poly, rounded_star,
                    rrect, shade, smooth, star, tint)

sys.path.append(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content"))
import toyconfig  # noqa: E402

LEVELS = toyconfig.LEVELS
TITLES = {"balloon": "Balloon", "castle": "Castle", "airplane": "Airplane", "space": "Rocket",
          "train": "Train", "robot": "Robot", "dino": "Dino", "boat": "Boat"}
PANEL = {"balloon": BLUE, "castle": PINK, "airplane": TEAL, "space": PURPLE, "train": MINT, "robot": ORANGE,
         "dino": YELLOW, "boat": DUSK}

BUTTON = (440, 640)        # hangs with its top 15 points above the rope's middle
BOARD = (900, 420)         # shown at 0.7 from the top edge, it ends above the rope; the name sits at 30 %
SIGN_TEXT = (900, 180)
HANDLE = (120, 420)        # turns about its bottom middle
SANTA = (500, 900)
# Santa's upper part was first drawn in 500 x 640; his legs reach 260 points further down, to stand
# on the belt. The game places him by his top, so the arm's point lies this far below it.
SANTA_LEGS = 260
# Centred at (83.7 %, 32.75 %) of Santa, then hung by its top-left corner: the frame's size decides
# where the arm turns and where its mitten lands, so changing it moves the mitten off the knob.
SANTA_ARM = (800, 1060)


# -------------------------------------------------------------------------------------- toy icons

def _icon_balloon(s, cx, cy):
    for i, col in enumerate((RED, YELLOW, RED, YELLOW, RED)):
        pass
    s.blob(smooth([(cx - 110, cy - 40), (cx - 80, cy - 130), (cx, cy - 150), (cx + 80, cy - 130), (cx + 110, cy - 40),
                   (cx + 40, cy + 50), (cx - 40, cy + 50)], tension=0.9), RED, WARM_RED, shade(RED, 0.25),
           spots=[(rrect(cx - 30, cy - 160, 60, 220, 0), YELLOW)])
    s.line([(cx - 38, cy + 50), (cx - 30, cy + 90)], sw=6)
    s.line([(cx + 38, cy + 50), (cx + 30, cy + 90)], sw=6)
    s.blob(rrect(cx - 44, cy + 86, 88, 60, 12), WOOD, tint(WOOD, 0.35), WOOD_DARK)


def _icon_castle(s, cx, cy):
    for dx in (-100, 100):
        s.blob(rrect(cx + dx - 34, cy - 80, 68, 220, 8), tint(PINK, 0.35), tint(PINK, 0.6), PINK)
        s.blob(smooth([(cx + dx - 44, cy - 76), (cx + dx, cy - 160), (cx + dx + 44, cy - 76)], tension=0.2), PURPLE,
               True, True)
    s.blob(rrect(cx - 80, cy - 30, 160, 170, 8), tint(PINK, 0.5), tint(PINK, 0.75), tint(PINK, 0.2))
    for k in range(4):
        s.blob(rrect(cx - 78 + k * 44, cy - 56, 26, 30, 4), tint(PINK, 0.5), None, None, sw=4)
    s.blob(smooth([(cx - 32, cy + 140), (cx - 32, cy + 70), (cx, cy + 40), (cx + 32, cy + 70), (cx + 32, cy + 140)],
                  tension=0.4), WOOD_DARK, tint(WOOD_DARK, 0.3), None)
    s.line([(cx + 100, cy - 160), (cx + 100, cy - 200)], sw=5)
    s.shape(poly([(cx + 102, cy - 200), (cx + 140, cy - 188), (cx + 102, cy - 176)]), GOLD, sw=4)


def _icon_airplane(s, cx, cy):
    s.blob(smooth([(cx - 30, cy - 10), (cx + 30, cy - 10), (cx + 10, cy - 110), (cx - 10, cy - 110)], tension=0.3),
           YELLOW, True, True)
    s.blob(smooth([(cx - 140, cy - 20), (cx - 100, cy - 50), (cx + 100, cy - 40), (cx + 140, cy), (cx + 100, cy + 40),
                   (cx - 100, cy + 36)], tension=0.7), BLUE, tint(BLUE, 0.45), shade(BLUE, 0.25))
    s.blob(smooth([(cx - 40, cy + 10), (cx + 40, cy + 10), (cx + 20, cy + 120), (cx - 20, cy + 120)], tension=0.3),
           YELLOW, True, True)
    s.blob(smooth([(cx - 150, cy - 30), (cx - 130, cy - 90), (cx - 100, cy - 30)], tension=0.3), RED, True, True)
    s.blob(ellipse(cx + 40, cy - 14, 22, 16), tint(BLUE, 0.7), SNOW, None, sw=4)
    s.blob(ellipse(cx + 150, cy, 10, 46), SNOW_SHADE, None, None, sw=4)


def _icon_space(s, cx, cy):
    s.blob(smooth([(cx - 30, cy + 110), (cx - 40, cy + 150), (cx, cy + 190), (cx + 40, cy + 150), (cx + 30, cy + 110)],
                  tension=0.7), ORANGE, YELLOW, None)
    for side in (-1, 1):
        s.blob(smooth([(cx + side * 40, cy + 20), (cx + side * 100, cy + 100), (cx + side * 90, cy + 130),
                       (cx + side * 40, cy + 110)], tension=0.4), RED, True, True)
    s.blob(smooth([(cx, cy - 170), (cx + 60, cy - 60), (cx + 56, cy + 120), (cx - 56, cy + 120), (cx - 60, cy - 60)],
                  tension=0.8), SNOW, None, SNOW_SHADE)
    s.blob(smooth([(cx, cy - 170), (cx + 42, cy - 100), (cx - 42, cy - 100)], tension=0.6), RED, True, None)
    s.blob(circle(cx, cy - 20, 32), tint(BLUE, 0.3), tint(BLUE, 0.7), BLUE)
    for (x, y) in ((cx - 120, cy - 120), (cx + 120, cy - 60), (cx - 110, cy + 40)):
        s.shape(rounded_star(x, y, 18, 8), LIGHT, sw=4)


def _icon_train(s, cx, cy):
    s.blob(rrect(cx - 150, cy - 10, 200, 100, 20), PINE, tint(PINE, 0.3), shade(PINE, 0.25))
    s.blob(rrect(cx + 30, cy - 90, 120, 180, 12), RED, WARM_RED, shade(RED, 0.25))
    s.blob(rrect(cx + 56, cy - 66, 68, 56, 10), LIGHT, tint(LIGHT, 0.6), GOLD)
    s.blob(rrect(cx + 18, cy - 110, 144, 30, 10), shade(RED, 0.3), None, None)
    s.blob(rrect(cx - 120, cy - 80, 40, 74, 8), shade(PINE, 0.3), None, None)
    s.blob(ellipse(cx - 100, cy - 100, 40, 22), SNOW, None, SNOW_SHADE)
    for (x, r) in ((cx - 110, 34), (cx - 30, 34), (cx + 90, 44)):
        s.blob(circle(x, cy + 100, r), GOLD, LIGHT, shade(GOLD, 0.25))
        s.blob(circle(x, cy + 100, r * 0.3), shade(GOLD, 0.35), None, None, sw=4)


def _icon_robot(s, cx, cy):
    s.line([(cx, cy - 110), (cx, cy - 160)], sw=8)
    s.blob(circle(cx, cy - 166, 16), RED, WARM_RED, None, sw=4)
    s.blob(rrect(cx - 80, cy - 120, 160, 110, 26), tint(DUSK, 0.5), tint(DUSK, 0.8), tint(DUSK, 0.2))
    for side in (-1, 1):
        s.blob(circle(cx + side * 36, cy - 70, 20), SNOW, None, None, sw=4)
        s.shape(circle(cx + side * 36, cy - 70, 9), OUTLINE, stroke=None)
        s.line([(cx + side * 100, cy + 20), (cx + side * 130, cy + 80)], color=OUTLINE, sw=30)
        s.line([(cx + side * 100, cy + 20), (cx + side * 130, cy + 80)], color=tint(DUSK, 0.4), sw=20)
    s.line([(cx - 30, cy - 38), (cx + 30, cy - 38)], sw=8)
    s.blob(rrect(cx - 100, cy, 200, 130, 24), ORANGE, tint(ORANGE, 0.4), shade(ORANGE, 0.25))
    s.blob(rrect(cx - 44, cy + 30, 88, 60, 12), YELLOW, True, None)
    s.shape(circle(cx - 16, cy + 60, 10), RED, sw=4)
    s.shape(circle(cx + 18, cy + 60, 10), MINT, sw=4)


def _icon_dino(s, cx, cy):
    body = smooth([(cx - 150, cy + 80), (cx - 60, cy + 10), (cx + 20, cy - 30), (cx + 60, cy - 120), (cx + 130, cy - 130),
                   (cx + 140, cy - 80), (cx + 90, cy - 70), (cx + 90, cy + 40), (cx + 60, cy + 130), (cx - 60, cy + 120)],
                  tension=0.8)
    for k in range(4):
        s.blob(smooth([(cx - 100 + k * 50, cy + 30 - k * 22), (cx - 80 + k * 50, cy - 16 - k * 22),
                       (cx - 56 + k * 50, cy + 12 - k * 22)], tension=0.3), ORANGE, True, None, sw=4)
    s.blob(body, MINT, tint(MINT, 0.45), shade(MINT, 0.25))
    s.blob(rrect(cx - 20, cy + 100, 40, 60, 14), MINT, None, shade(MINT, 0.25))
    s.blob(rrect(cx + 40, cy + 100, 40, 60, 14), MINT, None, shade(MINT, 0.25))
    s.shape(circle(cx + 104, cy - 106, 9), OUTLINE, stroke=None)
    s.line([(cx + 100, cy - 80), (cx + 126, cy - 84)], sw=5)


def _icon_boat(s, cx, cy):
    s.line([(cx, cy - 150), (cx, cy + 50)], sw=10)
    s.blob(smooth([(cx + 8, cy - 140), (cx + 110, cy + 30), (cx + 8, cy + 30)], tension=0.2), SNOW, None, SNOW_SHADE)
    s.blob(smooth([(cx - 8, cy - 110), (cx - 90, cy + 30), (cx - 8, cy + 30)], tension=0.2), YELLOW, True, True)
    s.shape(poly([(cx + 4, cy - 150), (cx + 50, cy - 136), (cx + 4, cy - 122)]), RED, sw=4)
    s.blob(smooth([(cx - 140, cy + 40), (cx + 140, cy + 40), (cx + 100, cy + 110), (cx - 100, cy + 110)], tension=0.3),
           RED, WARM_RED, shade(RED, 0.25))
    s.shape(circle(cx - 40, cy + 70, 10), LIGHT, sw=4)
    s.shape(circle(cx + 40, cy + 70, 10), LIGHT, sw=4)
    s.blob(smooth([(cx - 170, cy + 120), (cx - 120, cy + 96), (cx - 60, cy + 120), (cx, cy + 96), (cx + 60, cy + 120),
                   (cx + 120, cy + 96), (cx + 170, cy + 120), (cx + 170, cy + 150), (cx - 170, cy + 150)], tension=0.7),
           BLUE, tint(BLUE, 0.4), None)


ICONS = {"balloon": _icon_balloon, "castle": _icon_castle, "airplane": _icon_airplane, "space": _icon_space,
         "train": _icon_train, "robot": _icon_robot, "dino": _icon_dino, "boat": _icon_boat}


def level_button(name, pressed):
    """A wooden sign on a gold clip that hangs on the rope, with the toy in its window."""
    w, h = BUTTON
    s = Svg(w, h)
    dy = 10 if pressed else 0
    for x in (70, 370):
        s.line([(220, 28), (x, 140 + dy)], color=OUTLINE, sw=12)
        s.line([(220, 28), (x, 140 + dy)], color=GOLD, sw=6)
    s.blob(rrect(16, 126 + dy, 408, 500, 36), WOOD, tint(WOOD, 0.35), WOOD_DARK, hi_off=(12, 12), sh_off=(12, 12))
    panel = tint(PANEL[name], 0.3 if pressed else 0.55)
    s.blob(rrect(44, 156 + dy, 352, 440, 24), panel, None, shade(panel, 0.12), sh_off=(-10, -10))
    for (x, y) in ((40, 150), (400, 150), (40, 604), (400, 604)):
        s.blob(circle(x, y + dy, 9), GOLD, None, None, sw=3)
    ICONS[name](s, 220, 380 + dy)
    # the clip on the rope
    s.blob(circle(220, 26, 21), GOLD, LIGHT, shade(GOLD, 0.25), hi_off=(6, 6), sh_off=(6, 6))
    s.blob(circle(220, 26, 8), shade(GOLD, 0.35), None, None, sw=4)
    if pressed:
        s.add('<rect x="44" y="%d" width="352" height="440" rx="24" fill="%s" opacity="0.25"/>' % (156 + dy, LIGHT))
    return s


def done_sticker():
    s = Svg(160, 160)
    s.blob(rounded_star(80, 80, 76, 62, 12, rot=-90), GOLD, LIGHT, shade(GOLD, 0.25), hi_off=(8, 8), sh_off=(8, 8))
    s.blob(circle(80, 80, 50), tint(PINE, 0.2), tint(PINE, 0.45), shade(PINE, 0.2))
    s.line([(56, 82), (74, 100), (106, 62)], color=OUTLINE, sw=20)
    s.line([(56, 82), (74, 100), (106, 62)], color=SNOW, sw=11)
    return s


# ----------------------------------------------------------------------------------- sign board

def _board_panel():
    return rrect(64, 150, 772, 236, 30)


def selector_sign():
    w, h = BOARD
    s = Svg(w, h)
    for x in (180, 720):
        for k in range(4):
            s.blob(ellipse(x, 14 + k * 34, 12, 20), tint(DUSK, 0.45), None, DUSK, sw=4, sh_off=(3, 3))
    s.blob(rrect(20, 118, 860, 294, 44), WOOD_DARK, tint(WOOD_DARK, 0.3), shade(WOOD_DARK, 0.3), hi_off=(12, 12),
           sh_off=(12, 12))
    s.blob(_board_panel(), RED, None, shade(RED, 0.2), sh_off=(-10, -10))
    for i in range(14):
        x = 70 + i * 58.5
        for y in (134, 396):
            s.blob(circle(x, y, 9), LIGHT, None, None, sw=3)
    for y in (200, 265, 330):
        for x in (40, 860):
            s.blob(circle(x, y, 9), LIGHT, None, None, sw=3)
    # a little star on top
    s.blob(rounded_star(450, 110, 44, 20), GOLD, LIGHT, shade(GOLD, 0.25), hi_off=(6, 6), sh_off=(6, 6))
    return s


def sign_flicker(k):
    """A shine that sweeps over the board's panel, one step per frame; the bulbs light in turn."""
    w, h = BOARD
    s = Svg(w, h)
    cid = s.uid("clip")
    s.defs.append('<clipPath id="%s"><path d="%s"/></clipPath>' % (cid, _board_panel()))
    x = 120 + (k - 1) * 220
    s.add('<g clip-path="url(#%s)" opacity="0.55"><path d="%s" fill="%s"/><path d="%s" fill="%s"/></g>'
          % (cid, poly([(x, 150), (x + 70, 150), (x - 30, 386), (x - 100, 386)]), LIGHT,
             poly([(x + 96, 150), (x + 120, 150), (x + 20, 386), (x - 4, 386)]), SNOW))
    for i in range(14):
        if i % 4 == k - 1:
            bx = 70 + i * 58.5
            for y in (134, 396):
                s.shape(circle(bx, y, 16), LIGHT, stroke=None, extra='opacity="0.5"')
                s.blob(circle(bx, y, 9), SNOW, None, None, sw=3)
    return s


def sign_text(name):
    s = Svg(*SIGN_TEXT)
    s.text(450, 132, TITLES[name], 130, fill=SNOW, ow=20)
    return s


def red_rope():
    s = Svg(1000, 44)
    s.add('<rect x="-10" y="8" width="1020" height="28" rx="14" fill="%s" stroke="%s" stroke-width="5"/>' % (RED, OUTLINE))
    for i in range(-1, 43):
        x = i * 24
        s.shape(poly([(x, 10), (x + 10, 10), (x + 22, 34), (x + 12, 34)]), SNOW, stroke=None)
    s.add('<rect x="-10" y="8" width="1020" height="28" rx="14" fill="none" stroke="%s" stroke-width="5"/>' % OUTLINE)
    return s


def handle():
    w, h = HANDLE
    s = Svg(w, h)
    s.blob(rrect(46, 40, 28, 340, 12), tint(DUSK, 0.45), tint(DUSK, 0.75), DUSK, hi_off=(5, 5), sh_off=(5, 5))
    s.blob(circle(60, 40, 34), RED, WARM_RED, shade(RED, 0.25), hi_off=(8, 8), sh_off=(8, 8))
    s.blob(rrect(8, 360, 104, 56, 20), YELLOW, tint(YELLOW, 0.5), ORANGE, hi_off=(6, 6), sh_off=(6, 6))
    s.blob(circle(60, 384, 12), shade(DUSK, 0.1), None, None, sw=4)
    return s


def selector_santa():
    """Santa seen from his left, looking right, standing on the belt's left end; half of him stays
    beyond the screen's left edge."""
    w, h = SANTA
    s = Svg(w, h)
    for x in (175, 325):
        s.blob(rrect(x - 48, 600, 96, 200, 30), RED, WARM_RED, shade(RED, 0.25))
        s.blob(rrect(x - 62, 780, 140, 110, 40), shade(WOOD_DARK, 0.45), tint(WOOD_DARK, 0.2), None)
        s.blob(rrect(x - 58, 764, 116, 34, 16), SNOW, None, SNOW_SHADE)
    _coat_body(s, 250, 470, 220, 190)
    santa_head(s, 350, 236, 112, mood="smile")
    eyes(s, 370, 222, 112, gap=0.3, brows=True)
    santa_hat(s, 346, 140, 246, 140, tilt=-1.0)
    return s


def selector_santa_arm():
    """The long arm that reaches down to the lever; it hangs behind Santa, so its shoulder end hides.

    The elbow drops below the chosen toy's sign, so the arm hides only the sign's corner. The mitten
    sits where the knob is halfway through the pull: the arm's turn carries it further than the
    knob goes, about 40 points to either side of the knob's centre at the start and the end.
    """
    w, h = SANTA_ARM
    s = Svg(w, h)
    _sleeve(s, [(340, 479), (447, 607), (500, 766), (597, 875), (678, 929)], (678, 929), -56)
    mitten(s, 730, 970, 58, angle=0)
    return s


def sheet0():
    frames = {"background": background, "back1": lambda: back_button(False), "back2": lambda: back_button(True),
              "handle": handle, "red_rope": red_rope, "selector_sign": selector_sign}
    for k in (1, 2, 3, 4):
        frames["sign_animation%d" % k] = (lambda k=k: sign_flicker(k))
    for n in LEVELS:
        frames[n + "-sign"] = (lambda n=n: sign_text(n))
    return frames


def sheet1():
    return {n + "-selector": (lambda n=n: level_button(n, False)) for n in LEVELS}


def sheet2():
    frames = {n + "-pressed": (lambda n=n: level_button(n, True)) for n in LEVELS}
    frames.update({"done-sticker": done_sticker, "selector_santa": selector_santa, "selector_santa_arm": selector_santa_arm})
    return frames

"""The shared sheets Common0..3: the workshop, its machines, Santa and the end-of-level night scene.

Sizes and the places of hooks, pivots and holds are tied to where the game puts these frames; the
numbers are explained where they are used, and content/sheets/README.md lists them.
"""

import math

from chars import belt, eyes, mitten, present, santa_hat, santa_head
from svgkit import (BLUE, DUSK, GOLD, LIGHT, MINT, NIGHT, ORANGE, OUTLINE, PINE, PINK, PURPLE, RED, SKIN, SKIN_SHADE, SNOW,
                    SNOW_SHADE, TEAL, WARM_RED, WOOD, WOOD_DARK, YELLOW, Svg, circle, ellipse, gear, mix,
                    poly, rounded_star, rrect, shade, smooth, star, tint)

W, H = 960, 1280

# The conveyor frame: 960 x 320. The game centres it 11 % of its height above the bottom edge and
# moves every configured height by -31.5 % of it, so the belt's top surface lies 13 points below the
# frame's top: there the box of the wrapping task stands (see plain_box_* below).
CONVEYOR_H = 320
BELT_TOP = 13


def background():
    """The workshop: wooden wall, frosted window at the top, shelves at the sides, calm middle."""
    s = Svg(W, H)
    s.add('<rect width="%d" height="%d" fill="%s"/>' % (W, H, s.gradient([(0, tint(WOOD, 0.18)), (1, WOOD)])))
    # wall planks
    for i in range(9):
        x = i * 120
        s.add('<rect x="%d" y="0" width="120" height="%d" fill="%s"/>' % (x, H, tint(WOOD, 0.1) if i % 2 else WOOD))
        s.add('<rect x="%d" y="0" width="6" height="%d" fill="%s"/>' % (x + 114, H, shade(WOOD, 0.2)))
        for y in (210 + (i % 3) * 130, 760 + (i % 2) * 150):
            s.add('<circle cx="%d" cy="%d" r="5" fill="%s"/>' % (x + 20, y, shade(WOOD, 0.25)))
            s.add('<circle cx="%d" cy="%d" r="5" fill="%s"/>' % (x + 98, y, shade(WOOD, 0.25)))
    # a warm wainscot behind the belt
    s.blob(rrect(-20, 980, W + 40, 320, 0), WOOD_DARK, tint(WOOD_DARK, 0.25), None, hi_off=(0, 10))
    for i in range(13):
        s.add('<rect x="%d" y="1000" width="8" height="300" fill="%s"/>' % (i * 80 + 36, shade(WOOD_DARK, 0.18)))
    s.line([(-10, 980), (W + 10, 980)], sw=6)
    # frosted window in the upper middle
    wx, wy, ww, wh = 250, 60, 460, 330
    s.blob(rrect(wx - 26, wy - 26, ww + 52, wh + 52, 40), WOOD_DARK, tint(WOOD_DARK, 0.3), shade(WOOD_DARK, 0.25))
    s.add('<rect x="%d" y="%d" width="%d" height="%d" rx="26" fill="%s"/>'
          % (wx, wy, ww, wh, s.gradient([(0, NIGHT), (0.7, DUSK), (1, tint(DUSK, 0.35))])))
    for (x, y, r) in ((330, 130, 7), (420, 100, 5), (560, 150, 6), (640, 110, 8), (480, 190, 5), (300, 230, 5),
                      (610, 250, 6), (380, 300, 7)):
        s.shape(rounded_star(x, y, r * 2.2, r, 5), LIGHT, stroke=None)
    s.shape(smooth([(wx, wy + wh - 60), (wx + 120, wy + wh - 90), (wx + 260, wy + wh - 70), (wx + ww, wy + wh - 100),
                    (wx + ww, wy + wh), (wx, wy + wh)], tension=0.7), SNOW_SHADE, stroke=None)
    # frost in the corners
    for (cx, cy, a) in ((wx, wy, 0), (wx + ww, wy, 90), (wx + ww, wy + wh, 180), (wx, wy + wh, 270)):
        s.shape(smooth([(cx, cy)] + [(cx + 90 * math.cos(math.radians(a + t)), cy + 90 * math.sin(math.radians(a + t)))
                                     for t in (0, 30, 60, 90)], tension=0.6), tint(SNOW_SHADE, 0.4), stroke=None,
                extra='opacity="0.85"')
    s.add('<rect x="%d" y="%d" width="%d" height="%d" rx="26" fill="none" stroke="%s" stroke-width="5"/>'
          % (wx, wy, ww, wh, OUTLINE))
    s.blob(rrect(wx + ww / 2 - 12, wy - 4, 24, wh + 8, 6), WOOD_DARK, None, shade(WOOD_DARK, 0.2), sh_off=(5, 0))
    s.blob(rrect(wx - 4, wy + wh / 2 - 12, ww + 8, 24, 6), WOOD_DARK, None, shade(WOOD_DARK, 0.2), sh_off=(0, 5))
    s.blob(rrect(wx - 50, wy + wh + 18, ww + 100, 34, 12), WOOD, tint(WOOD, 0.35), shade(WOOD, 0.25))
    # garland with lights over the window
    pts = [(x, 24 + 30 * math.sin(x / 960 * math.pi * 4) ** 2) for x in range(-20, 1000, 40)]
    s.line(pts, color=PINE, sw=22, smooth_it=True)
    s.line(pts, color=shade(PINE, 0.2), sw=8, smooth_it=True)
    for i, (x, y) in enumerate(pts[1::2]):
        s.blob(ellipse(x, y + 18, 10, 14), [WARM_RED, GOLD, BLUE, MINT][i % 4], True, None, sw=4,
               hi_off=(4, 4))
    # shelves at both sides; what stands on them is muted, so that no one takes it for a toy part
    def m(c):
        return tint(shade(c, 0.42), 0.12)
    for side in (0, 1):
        x0 = 0 if side == 0 else W - 190
        for j, sy in enumerate((430, 700)):
            s.blob(rrect(x0 - 20 if side == 0 else x0, sy, 210, 30, 8), WOOD_DARK, tint(WOOD_DARK, 0.3),
                   shade(WOOD_DARK, 0.3))
            bx = x0 + (30 if side == 0 else 40)
            if (side + j) % 2 == 0:
                present(s, bx, sy - 70, 70, 70, m([BLUE, PINK, MINT, PURPLE][side * 2 + j]), m(GOLD))
                s.blob(rrect(bx + 84, sy - 96, 44, 96, 14), m(SNOW_SHADE), None, None)
                s.blob(rrect(bx + 80, sy - 108, 52, 20, 6), m(RED), None, None, sw=4)
            else:
                s.blob(circle(bx + 36, sy - 38, 36), m([ORANGE, TEAL, YELLOW, PINK][side * 2 + j]), None, None)
                s.blob(rrect(bx + 90, sy - 70, 60, 70, 8), m(YELLOW), None, None)
                s.shape(star(bx + 120, sy - 35, 20, 9), m(RED), sw=4)
    return s


# How far the screens' scenery reaches past the design box, above and below, for frames narrower
# than 9:16 (a 720-point-wide view up to 1760 high shows 240 more points at each end).
BEYOND = 240


def _planks(s, top, height, nails):
    """The wall's vertical planks, the same columns and colours as the workshop's, over a band."""
    for i in range(9):
        x = i * 120
        s.add('<rect x="%d" y="%d" width="120" height="%d" fill="%s"/>' % (x, top, height, tint(WOOD, 0.1) if i % 2 else WOOD))
        s.add('<rect x="%d" y="%d" width="6" height="%d" fill="%s"/>' % (x + 114, top, height, shade(WOOD, 0.2)))
        for y in nails(i):
            s.add('<circle cx="%d" cy="%d" r="5" fill="%s"/>' % (x + 20, y, shade(WOOD, 0.25)))
            s.add('<circle cx="%d" cy="%d" r="5" fill="%s"/>' % (x + 98, y, shade(WOOD, 0.25)))


def wall_above():
    """The workshop wall continued upwards: the same planks, a roof beam far up."""
    s = Svg(W, BEYOND)
    _planks(s, 0, BEYOND, lambda i: (150 - (i % 3) * 40,))
    s.blob(rrect(-20, 0, W + 40, 44, 0), WOOD_DARK, tint(WOOD_DARK, 0.3), shade(WOOD_DARK, 0.3), hi_off=(0, 8),
           sh_off=(0, 8))
    for i in range(8):
        s.blob(circle(i * 130 + 65, 22, 7), shade(WOOD_DARK, 0.3), None, None, sw=3)
    return s


def belt_base():
    """Below the workshop: the belt machine's red base continued down to a plank floor."""
    s = Svg(W, BEYOND)
    s.add('<rect x="0" y="0" width="%d" height="150" fill="%s"/>' % (W, shade(RED, 0.2)))
    for i in range(-1, 17):
        x = i * 60 + 30
        s.shape(rrect(x - 14, -40, 28, 150, 14), shade(RED, 0.32), stroke=None)
    s.add('<rect x="0" y="150" width="%d" height="22" fill="%s"/>' % (W, shade(RED, 0.4)))
    s.line([(-10, 150), (W + 10, 150)], sw=5)
    s.add('<rect x="0" y="172" width="%d" height="%d" fill="%s"/>' % (W, BEYOND - 172, WOOD_DARK))
    for i in range(9):
        s.add('<rect x="%d" y="172" width="6" height="%d" fill="%s"/>' % (i * 120 + 54, BEYOND - 172,
                                                                            shade(WOOD_DARK, 0.2)))
    s.line([(-10, 172), (W + 10, 172)], sw=5)
    return s


def conveyor_belt():
    """One belt length; it is drawn twice side by side and slides, so it tiles seamlessly."""
    s = Svg(W, CONVEYOR_H)
    top = BELT_TOP
    # body panel (red, with gold rivets and a stripe)
    s.add('<rect x="0" y="%d" width="%d" height="%d" fill="%s"/>' % (top + 92, W, CONVEYOR_H - top - 92, RED))
    s.add('<rect x="0" y="%d" width="%d" height="14" fill="%s"/>' % (top + 100, W, WARM_RED))
    s.add('<rect x="0" y="%d" width="%d" height="%d" fill="%s"/>' % (top + 150, W, CONVEYOR_H - top - 150,
                                                                      shade(RED, 0.2)))
    s.line([(-10, top + 150), (W + 10, top + 150)], sw=5)
    for i in range(-1, 9):
        x = i * 120 + 60
        s.blob(circle(x, top + 128, 9), GOLD, LIGHT, None, sw=4, hi_off=(3, 3))
    for i in range(-1, 17):
        x = i * 60 + 30
        s.shape(rrect(x - 14, top + 170, 28, 120, 14), shade(RED, 0.32), stroke=None)
    # roller housing
    s.add('<rect x="0" y="%d" width="%d" height="60" fill="%s"/>' % (top + 34, W, shade(DUSK, 0.3)))
    for i in range(-1, 13):
        x = i * 80 + 40
        s.blob(circle(x, top + 62, 24), tint(DUSK, 0.5), tint(DUSK, 0.8), DUSK, hi_off=(6, 6), sh_off=(6, 6))
        s.blob(circle(x, top + 62, 7), shade(DUSK, 0.3), None, None, sw=4)
    s.line([(-10, top + 92), (W + 10, top + 92)], sw=6)
    # the rubber belt with its treads
    s.add('<rect x="0" y="%d" width="%d" height="34" fill="%s"/>' % (top, W, mix(OUTLINE, SNOW, 0.22)))
    s.add('<rect x="0" y="%d" width="%d" height="8" fill="%s"/>' % (top + 3, W, mix(OUTLINE, SNOW, 0.38)))
    for i in range(-1, 25):
        x = i * 40 + 10
        s.shape(poly([(x, top + 12), (x + 18, top + 12), (x + 10, top + 30), (x - 8, top + 30)]),
                mix(OUTLINE, SNOW, 0.1), stroke=None)
    s.line([(-10, top), (W + 10, top)], sw=6)
    s.line([(-10, top + 34), (W + 10, top + 34)], sw=5)
    return s


def cog():
    """The conveyor's cogs: 236 across; neighbours stand 241 points apart, so they nearly mesh."""
    s = Svg(244, 244)
    c = 122
    s.blob(gear(c, c, 117, 96, 10), GOLD, LIGHT, shade(GOLD, 0.25), hi_off=(10, 10), sh_off=(10, 10))
    s.blob(circle(c, c, 62), shade(GOLD, 0.12), None, shade(GOLD, 0.3), sh_off=(-8, -8))
    for i in range(5):
        a = math.radians(i * 72 - 90)
        s.blob(circle(c + 38 * math.cos(a), c + 38 * math.sin(a), 12), shade(GOLD, 0.4), None, None, sw=4)
    s.blob(circle(c, c, 20), tint(DUSK, 0.4), tint(DUSK, 0.75), DUSK, hi_off=(5, 5), sh_off=(5, 5))
    return s


def hand():
    """The hint hand: a white glove pointing up; its fingertip sits at 28 % across, 94 % up."""
    s = Svg(210, 290)
    tip = (56, 15.6)
    # drawn for 200 x 260 and moved so the fingertip lands on (58.8, 17.4) = (28 %, 94 % up)
    s.group('transform="translate(2.8,1.8)"')
    s.group('transform="rotate(-14 100 200)"')
    s.blob(rrect(74, 200, 110, 64, 24), RED, WARM_RED, shade(RED, 0.25))
    s.blob(rrect(70, 188, 118, 30, 14), SNOW, None, SNOW_SHADE)
    s.end()
    # the pointing finger and the thumb go behind the palm, the folded fingers on top of it
    s.blob(rrect(tip[0] - 21, tip[1] - 2, 42, 140, 21), SNOW, None, SNOW_SHADE, sh_off=(8, 8))
    s.blob(smooth([(50, 150), (22, 132), (10, 148), (30, 176), (60, 190)], tension=0.9), SNOW, None, SNOW_SHADE)
    s.blob(smooth([(34, 120), (62, 104), (96, 106), (142, 98), (176, 120), (184, 160), (170, 196), (130, 214),
                   (84, 206), (46, 178)], tension=0.9), SNOW, None, SNOW_SHADE, sh_off=(10, 10))
    for (x, y, h) in ((86, 100, 50), (118, 102, 48), (148, 112, 42)):
        s.blob(rrect(x, y, 32, h, 16), SNOW, None, SNOW_SHADE, sh_off=(6, 6))
    s.end()
    return s


def arrow():
    """A chunky arrow pointing down."""
    s = Svg(96, 96)
    d = smooth([(30, 8), (66, 8), (66, 44), (88, 44), (48, 90), (8, 44), (30, 44)], tension=0.25)
    s.blob(d, YELLOW, tint(YELLOW, 0.6), ORANGE, hi_off=(7, 7), sh_off=(7, 7), sw=6)
    return s


def back_button(pressed):
    """Round red button with a white arrow pointing left; the pressed look sits lower and darker.

    The game centres it 64 points below the top edge and enlarges it by 1.33 on small screens, so the
    circle sits low in its frame to stay on screen there too."""
    s = Svg(124, 136)
    dy = 18 + (4 if pressed else 0)
    base = shade(RED, 0.18) if pressed else RED
    if not pressed:
        s.shape(circle(62, 80, 52), shade(RED, 0.45))
    s.blob(circle(62, 56 + dy, 52), base, tint(base, 0.3), shade(base, 0.25), hi_off=(9, 9), sh_off=(8, 8))
    s.blob(smooth([(34, 56 + dy), (62, 28 + dy), (66, 46 + dy), (90, 46 + dy), (90, 66 + dy), (66, 66 + dy),
                   (62, 84 + dy)], tension=0.2), SNOW, None, SNOW_SHADE, sh_off=(5, 5), sw=5)
    return s


# ------------------------------------------------------------------------------------ robot arms
# Arm bars are 72 thick. The game puts the hook of a horizontal arm (800 x 72) at (6.18 %, 132.4 %)
# of the bar and the hook of a vertical arm (72 x 720, long: 72 x 1440) at (-32.4 %, 6.18 % / 3.1 %),
# that is 59 points beside the bar's axis; the claw frames carry an elbow block that covers the end
# of the bar, so arm and claw read as one machine.

ARM_T = 72
ARM_LEN = 720
ARM_H_LEN = 800


def _bar_segments(s, length, vertical):
    t = ARM_T
    if vertical:
        d = rrect(6, -40, t - 12, length + 36, 28)
    else:
        d = rrect(4, 6, length + 40, t - 12, 28)
    s.blob(d, YELLOW, tint(YELLOW, 0.6), ORANGE, hi_off=(8, 8), sh_off=(8, 8))
    for k in range(1, int(length / 160) + 1):
        p = length - k * 160 if vertical else k * 160
        if vertical:
            s.blob(rrect(4, p - 14, t - 8, 28, 8), tint(DUSK, 0.35), tint(DUSK, 0.7), DUSK, hi_off=(4, 4),
                   sh_off=(4, 4), sw=4)
            s.blob(circle(t / 2, p, 6), shade(DUSK, 0.2), None, None, sw=3)
        else:
            s.blob(rrect(p - 14, 4, 28, t - 8, 8), tint(DUSK, 0.35), tint(DUSK, 0.7), DUSK, hi_off=(4, 4),
                   sh_off=(4, 4), sw=4)
            s.blob(circle(p, t / 2, 6), shade(DUSK, 0.2), None, None, sw=3)


def arm_bar(length, vertical):
    s = Svg(ARM_T, length) if vertical else Svg(length, ARM_T)
    _bar_segments(s, length, vertical)
    return s


def _claw(s, hi):
    """The claw in the vertical arm's hook frame (200 x 130): elbow block at the right over the bar's
    end, a short beam to the hub in the middle and two chunky fingers bent round the grab point, which
    is the bottom middle of the frame."""
    metal = tint(DUSK, 0.35)
    s.blob(rrect(70, 26, 120, 46, 20), metal, tint(DUSK, 0.7), DUSK, hi_off=(hi[0] * 0.6, hi[1] * 0.6),
           sh_off=(-hi[0] * 0.6, -hi[1] * 0.6))
    s.blob(rrect(112, 8, 84, 104, 26), YELLOW, tint(YELLOW, 0.6), ORANGE, hi_off=hi, sh_off=(-hi[0], -hi[1]))
    s.blob(circle(154, 60, 12), shade(DUSK, 0.1), None, None, sw=4)
    for side in (-1, 1):
        pts = [(100 + side * 14, 56), (100 + side * 44, 84), (100 + side * 26, 112)]
        s.line(pts, color=OUTLINE, sw=30, smooth_it=True)
        s.line(pts, color=metal, sw=20, smooth_it=True)
        s.line([(x - hi[0] * 0.4, y - hi[1] * 0.4) for x, y in pts[:2]], color=tint(DUSK, 0.7), sw=6, smooth_it=True)
    s.blob(circle(100, 48, 30), metal, tint(DUSK, 0.7), DUSK, hi_off=hi, sh_off=(-hi[0], -hi[1]))
    s.blob(circle(100, 48, 11), GOLD, LIGHT, None, sw=4, hi_off=(hi[0] * 0.4, hi[1] * 0.4))


def claw_vertical():
    s = Svg(200, 130)
    _claw(s, (8, 8))
    return s


def claw_horizontal():
    """The same claw turned a quarter clockwise: bar from the right at the bottom, fingers left."""
    s = Svg(130, 200)
    s.group('transform="translate(130,0) rotate(90)"')
    _claw(s, (8, -8))
    s.end()
    return s


# ----------------------------------------------------------------------------------- plain box
# Front 340 x 230, back 346 x 320 (same centre; its lower 45 points are empty so nothing shows under
# the front), lid 380 x 110 whose centre ends 173 points above the box's centre.

BOX_FRONT = (340, 230)
BOX_BACK = (346, 320)
BOX_LID = (380, 110)
CARD = tint(WOOD, 0.3)


def plain_box_front():
    w, h = BOX_FRONT
    s = Svg(w, h)
    s.blob(rrect(5, 5, w - 10, h - 10, 14), CARD, tint(CARD, 0.45), shade(CARD, 0.2), hi_off=(10, 10),
           sh_off=(12, 12))
    s.shape(rrect(w / 2 - 26, 5, 52, h - 10, 2), shade(CARD, 0.1), stroke=None)
    s.line([(w / 2 - 26, 8), (w / 2 - 26, h - 8)], color=shade(CARD, 0.25), sw=4)
    s.line([(w / 2 + 26, 8), (w / 2 + 26, h - 8)], color=shade(CARD, 0.25), sw=4)
    s.add('<rect x="5" y="5" width="%d" height="%d" rx="14" fill="none" stroke="%s" stroke-width="5"/>'
          % (w - 10, h - 10, OUTLINE))
    # a little star stamp
    s.shape(rounded_star(70, 70, 26, 12), tint(RED, 0.2), sw=4)
    return s


def plain_box_back():
    w, h = BOX_BACK
    s = Svg(w, h)
    inside = shade(CARD, 0.35)
    s.blob(rrect(6, 5, w - 12, h - 50, 14), shade(CARD, 0.1), None, None)
    s.blob(rrect(22, 18, w - 44, h - 70, 10), inside, None, shade(inside, 0.2), sh_off=(-10, -14))
    return s


def plain_box_cover():
    w, h = BOX_LID
    s = Svg(w, h)
    s.blob(rrect(5, 5, w - 10, h - 10, 18), CARD, tint(CARD, 0.45), shade(CARD, 0.2), hi_off=(8, 8), sh_off=(8, 10))
    s.shape(rrect(w / 2 - 26, 7, 52, h - 14, 2), shade(CARD, 0.1), stroke=None)
    s.line([(12, h - 30), (w - 12, h - 30)], color=shade(CARD, 0.25), sw=4)
    s.add('<rect x="5" y="5" width="%d" height="%d" rx="18" fill="none" stroke="%s" stroke-width="5"/>'
          % (w - 10, h - 10, OUTLINE))
    return s


# ------------------------------------------------------------------------------------ builder Santa
# 620 x 780. The game pivots the arms at (50.4 %, 56 %) and (57 %, 50.1 %) of the frame (both behind
# the body), lays the eyes over the whole frame and centres the hat at (62.5 %, 89.74 %) from the
# bottom, that is at (387.5, 80.3) from the top left.

SB = (620, 780)
SB_HEAD = (310, 250, 128)


def _coat_body(s, cx, cy, rx, ry):
    s.blob(ellipse(cx, cy, rx, ry), RED, WARM_RED, shade(RED, 0.25), hi_off=(16, 14), sh_off=(16, 14))
    s.blob(rrect(cx - 30, cy - ry + 10, 60, ry * 2, 26), SNOW, None, SNOW_SHADE, sh_off=(8, 0))
    belt(s, cx - rx + 8, cy + 20, rx * 2 - 16, 44)
    for k in (-1, 1):
        s.blob(circle(cx, cy - 90 + k * 0 - (60 if k > 0 else 0), 9), GOLD, LIGHT, None, sw=4, hi_off=(3, 3))


def _sleeve(s, pts, cuff_at, cuff_angle, mitt_r=44):
    s.line(pts, color=OUTLINE, sw=92, smooth_it=True)
    s.line(pts, color=RED, sw=82, smooth_it=True)
    s.line([(x - 8, y - 8) for x, y in pts], color=WARM_RED, sw=26, smooth_it=True)
    cx, cy = cuff_at
    s.group('transform="rotate(%s %s %s)"' % (cuff_angle, cx, cy))
    s.blob(rrect(cx - 54, cy - 22, 108, 44, 20), SNOW, None, SNOW_SHADE)
    s.end()


def builder_santa():
    s = Svg(*SB)
    _coat_body(s, 310, 590, 220, 215)
    cx, cy, r = SB_HEAD
    santa_head(s, cx, cy, r)
    return s


def builder_arm(which):
    s = Svg(*SB)
    if which == 1:
        pts = [(312, 343), (170, 400), (92, 330), (80, 230)]
        _sleeve(s, pts, (80, 228), -8)
        mitten(s, 74, 172, 50, angle=-100)
    else:
        pts = [(353, 389), (470, 410), (548, 330), (552, 232)]
        _sleeve(s, pts, (552, 228), 8)
        mitten(s, 556, 172, 50, angle=-80)
    return s


def builder_eyes(closed):
    s = Svg(*SB)
    cx, cy, r = SB_HEAD
    eyes(s, cx, cy - r * 0.12, r, closed=closed, brows=True)
    return s


def builder_hat():
    # frame centre = (387.5, 80.3) of Santa; the fur band lands on his head top at (310, 132)
    s = Svg(460, 300)
    santa_hat(s, 152.5, 201.7, 270, 205, tilt=1.0)
    return s


# --------------------------------------------------------------------------- Santa holding the gift
# 600 x 900. The present (box front 340 x 230 with its lid) is put at (46.5 %, 33.9 %) from the
# bottom, turned 10 degrees; the hat is centred at (67 %, 88.5 %) from the bottom.

SG = (600, 900)
SG_HEAD = (300, 200, 122)


def holding_gift():
    s = Svg(*SG)
    s.blob(ellipse(300, 650, 225, 270), RED, WARM_RED, shade(RED, 0.25), hi_off=(16, 14), sh_off=(16, 14))
    s.blob(rrect(270, 390, 60, 520, 26), SNOW, None, SNOW_SHADE, sh_off=(8, 0))
    belt(s, 84, 730, 432, 44)
    cx, cy, r = SG_HEAD
    santa_head(s, cx, cy, r, mood="laugh")
    # arms reach round the present (its centre lands at (279, 595)); the mittens show at its sides
    _sleeve(s, [(150, 430), (96, 530), (96, 640)], (96, 646), 0)
    _sleeve(s, [(450, 430), (500, 510), (492, 590)], (492, 596), -10)
    mitten(s, 96, 694, 46, angle=80)
    mitten(s, 490, 644, 46, angle=100)
    return s


def holding_gift_eyes(closed):
    s = Svg(*SG)
    cx, cy, r = SG_HEAD
    eyes(s, cx, cy - r * 0.12, r, closed=closed, brows=True)
    return s


def holding_gift_hat():
    # frame centre = (402, 103.5) of Santa; the band lands on his head top at (300, 98)
    s = Svg(500, 400)
    santa_hat(s, 148, 194.5, 260, 195, tilt=1.0)
    return s


# ------------------------------------------------------------------------------------ night scene

def end_background():
    s = Svg(W, H)
    s.add('<rect width="%d" height="%d" fill="%s"/>' % (W, H, s.gradient(
        [(0, shade(NIGHT, 0.3)), (0.55, NIGHT), (1, DUSK)])))
    for i, (x, y) in enumerate(((120, 620), (300, 780), (520, 700), (760, 640), (880, 860), (60, 900),
                                (420, 940), (660, 900), (230, 1010), (840, 1040))):
        s.shape(circle(x, y, 3 + i % 3), tint(LIGHT, 0.3), stroke=None, extra='opacity="0.8"')
    return s


def end_sky_above():
    """The night sky continued over the celebration: its top colour, a few far stars."""
    s = Svg(W, BEYOND)
    s.add('<rect width="%d" height="%d" fill="%s"/>' % (W, BEYOND, shade(NIGHT, 0.3)))
    for i, (x, y) in enumerate(((90, 60), (260, 170), (430, 90), (610, 190), (780, 70), (900, 160), (520, 30))):
        s.shape(circle(x, y, 3 + i % 3), tint(LIGHT, 0.3), stroke=None, extra='opacity="0.8"')
    return s


def end_stars():
    s = Svg(W, 640)
    s.blob(circle(790, 150, 92), LIGHT, tint(LIGHT, 0.6), shade(LIGHT, 0.12), hi_off=(14, 14), sh_off=(14, 14))
    for (x, y, r) in ((760, 120, 16), (830, 190, 11), (800, 210, 8)):
        s.shape(circle(x, y, r), shade(LIGHT, 0.1), stroke=None)
    pts = ((80, 90, 30), (230, 200, 22), (380, 70, 26), (540, 230, 20), (640, 60, 18), (920, 330, 24),
           (150, 380, 18), (470, 420, 24), (330, 300, 14), (700, 420, 16), (40, 560, 16), (600, 540, 14),
           (880, 560, 18), (260, 520, 12))
    for i, (x, y, r) in enumerate(pts):
        s.blob(rounded_star(x, y, r * 1.5, r * 0.7, 5, rot=-90 + i * 7), GOLD if i % 3 else LIGHT, tint(GOLD, 0.6),
               shade(GOLD, 0.15), hi_off=(4, 4), sh_off=(4, 4), sw=4)
    return s


def _house(s, x, base, w, h, roof, wall):
    s.blob(rrect(x, base - h, w, h, 10), wall, True, True, hi_off=(8, 8), sh_off=(8, 8))
    s.blob(smooth([(x - 18, base - h + 14), (x + w / 2, base - h - w * 0.55), (x + w + 18, base - h + 14)], tension=0.3),
           roof, True, True, hi_off=(8, 8), sh_off=(8, 8))
    s.blob(smooth([(x - 20, base - h + 16), (x + w / 2, base - h - w * 0.55 - 6), (x + w + 20, base - h + 16),
                   (x + w / 2 + 20, base - h - w * 0.3), (x + w / 2 - 20, base - h - w * 0.3)], tension=0.4),
           SNOW, None, SNOW_SHADE, sh_off=(5, 5))
    for k in range(2 if w > 120 else 1):
        wx = x + (w / 2 - 25 if w <= 120 else 24 + k * (w - 98))
        s.blob(rrect(wx, base - h * 0.72, 50, 56, 10), LIGHT, tint(LIGHT, 0.6), GOLD, hi_off=(5, 5), sh_off=(5, 5), sw=4)
        s.line([(wx + 25, base - h * 0.72 + 4), (wx + 25, base - h * 0.72 + 52)], sw=4)


def _pine(s, x, base, h):
    s.blob(rrect(x - 12, base - 30, 24, 34, 4), WOOD_DARK, None, None)
    for k in range(3):
        w = h * (0.62 - k * 0.13)
        y = base - 20 - k * h * 0.26
        s.blob(smooth([(x - w / 2, y), (x, y - h * 0.42), (x + w / 2, y)], tension=0.25), PINE, tint(PINE, 0.3),
               shade(PINE, 0.25), hi_off=(6, 6), sh_off=(6, 6))
        s.shape(smooth([(x - w / 2 + 2, y), (x - w / 4, y - 12), (x, y - 4), (x + w / 4, y - 12), (x + w / 2 - 2, y)],
                       close=False, tension=0.6), "none", stroke=SNOW, sw=8)


def end_village():
    s = Svg(W, 460)
    s.blob(smooth([(-40, 460), (-40, 250), (200, 200), (480, 240), (760, 190), (1000, 230), (1000, 460)], tension=0.6),
           SNOW_SHADE, None, None, outline=None)
    _house(s, 40, 330, 150, 150, RED, WOOD)
    _pine(s, 250, 320, 200)
    _house(s, 330, 340, 110, 120, TEAL, tint(WOOD, 0.3))
    _house(s, 600, 320, 170, 170, PURPLE, WOOD)
    _pine(s, 520, 330, 160)
    _pine(s, 830, 330, 220)
    s.blob(smooth([(-40, 460), (-40, 330), (240, 300), (520, 340), (800, 300), (1000, 330), (1000, 460)], tension=0.6),
           SNOW, None, SNOW_SHADE, sh_off=(0, 12))
    return s


def sled():
    """Santa on his sled behind a reindeer, flying up to the right."""
    s = Svg(720, 420)
    s.group('transform="translate(10,45) rotate(-12 350 165)"')
    # reindeer in front
    rx, ry = 540, 150
    s.line([(300, 210), (rx - 40, ry + 30)], color=shade(WOOD_DARK, 0.3), sw=8)
    s.blob(ellipse(rx, ry + 20, 80, 42), WOOD, tint(WOOD, 0.4), WOOD_DARK)
    for lx in (rx - 50, rx - 20, rx + 30, rx + 58):
        s.blob(rrect(lx - 10, ry + 40, 20, 46, 10), WOOD, None, WOOD_DARK, sw=4)
    s.blob(ellipse(rx + 86, ry - 24, 34, 44), WOOD, tint(WOOD, 0.4), WOOD_DARK)
    for side in (-1, 1):
        s.line([(rx + 80 + side * 10, ry - 62), (rx + 74 + side * 26, ry - 104), (rx + 58 + side * 34, ry - 122)],
               color=OUTLINE, sw=16, smooth_it=True)
        s.line([(rx + 80 + side * 10, ry - 62), (rx + 74 + side * 26, ry - 104), (rx + 58 + side * 34, ry - 122)],
               color=WOOD_DARK, sw=8, smooth_it=True)
    s.blob(ellipse(rx + 116, ry - 6, 22, 18), tint(WOOD, 0.5), None, None)
    s.blob(circle(rx + 136, ry - 8, 13), WARM_RED, tint(WARM_RED, 0.5), None, sw=4, hi_off=(4, 4))
    s.shape(circle(rx + 92, ry - 34, 6), OUTLINE, stroke=None)
    # sack and Santa
    s.blob(smooth([(80, 140), (110, 60), (180, 50), (220, 110), (200, 170), (100, 180)], tension=0.8), WOOD,
           tint(WOOD, 0.4), WOOD_DARK)
    present(s, 120, 40, 50, 40, MINT, RED)
    s.blob(ellipse(255, 150, 70, 60), RED, WARM_RED, shade(RED, 0.25))
    santa_head(s, 262, 92, 50)
    eyes(s, 262, 86, 50)
    santa_hat(s, 258, 60, 104, 90, tilt=-1.0)
    # sled body and runner
    s.blob(smooth([(60, 170), (330, 170), (380, 130), (400, 160), (360, 240), (90, 240), (50, 200)], tension=0.5),
           RED, WARM_RED, shade(RED, 0.25))
    s.shape(smooth([(90, 200), (330, 200)], close=False), "none", stroke=GOLD, sw=10)
    s.line([(110, 240), (110, 268)], sw=10)
    s.line([(310, 240), (310, 268)], sw=10)
    s.line([(40, 250), (60, 272), (360, 272), (410, 240)], color=OUTLINE, sw=18, smooth_it=True)
    s.line([(40, 250), (60, 272), (360, 272), (410, 240)], color=GOLD, sw=9, smooth_it=True)
    s.end()
    return s


# -------------------------------------------------------------------------------- end characters
# Both bodies are 400 x 480 (the game sizes the character by the elf's frame). The balloon strings
# meet at (69.7 %, 56.7 %) for the elf and (71.5 %, 69.4 %) for the reindeer, from the bottom left;
# the eyes frames are centred at (28.5 %, 52.1 %) and (35.5 %, 58.1 %).

CHAR = (400, 480)
ELF_HOLD = (0.697 * 400, 480 - 0.567 * 480)
ELF_EYES = (0.28526148 * 400, 480 - 0.52124643 * 480)
DEER_HOLD = (0.715 * 400, 480 - 0.694 * 480)
DEER_EYES = (0.35476464 * 400, 480 - 0.5806142 * 480)
EYES_FRAME = (130, 70)


def elf_base():
    s = Svg(*CHAR)
    hx, hy = ELF_HOLD
    ex, ey = ELF_EYES
    cx, cy, r = ex + 20, ey + 6, 84
    # legs and curly shoes
    for k, lx in enumerate((cx - 40, cx + 30)):
        s.blob(rrect(lx - 16, 390, 32, 50, 12), RED, None, shade(RED, 0.25))
        s.blob(smooth([(lx - 26, 430), (lx + 30, 428), (lx + 54, 400), (lx + 56, 440), (lx + 20, 460), (lx - 30, 456)],
                      tension=0.7), PINE, tint(PINE, 0.3), None)
    # body
    s.blob(smooth([(cx - 70, 400), (cx - 60, 320), (cx, 290), (cx + 60, 320), (cx + 76, 400)], tension=0.7), PINE,
           tint(PINE, 0.3), shade(PINE, 0.3))
    s.blob(rrect(cx - 74, 380, 150, 26, 10), GOLD, LIGHT, None, sw=4, hi_off=(4, 4))
    # raised arm to the strings
    s.line([(cx + 40, 320), (hx - 4, hy + 60), (hx, hy + 14)], color=OUTLINE, sw=44, smooth_it=True)
    s.line([(cx + 40, 320), (hx - 4, hy + 60), (hx, hy + 14)], color=PINE, sw=34, smooth_it=True)
    s.blob(circle(hx, hy, 24), SKIN, tint(SKIN, 0.5), SKIN_SHADE, hi_off=(5, 5), sh_off=(5, 5))
    # ears, head, hat
    for side in (-1, 1):
        s.blob(smooth([(cx + side * r * 0.8, cy - 10), (cx + side * r * 1.45, cy - 46), (cx + side * r * 0.9, cy + 26)],
                      tension=0.5), SKIN, None, SKIN_SHADE)
    s.blob(circle(cx, cy, r), SKIN, tint(SKIN, 0.5), SKIN_SHADE, hi_off=(10, 10), sh_off=(10, 10))
    s.shape(ellipse(cx - 46, cy + 30, 16, 11), CHEEK_C, stroke=None)
    s.shape(ellipse(cx + 46, cy + 30, 16, 11), CHEEK_C, stroke=None)
    s.blob(smooth([(cx - 22, cy + 40), (cx + 22, cy + 40), (cx, cy + 62)], tension=0.6), shade(RED, 0.35), None, None,
           sw=4)
    s.blob(smooth([(cx - r + 4, cy - 40), (cx - 46, cy - 130), (cx + 4, cy - 196), (cx + 64, cy - 206),
                   (cx + 36, cy - 170), (cx + 40, cy - 110), (cx + r - 4, cy - 40)], tension=0.8),
           RED, WARM_RED, shade(RED, 0.25))
    s.blob(rrect(cx - r - 8, cy - 62, 2 * r + 16, 34, 16), SNOW, None, SNOW_SHADE)
    s.blob(circle(cx + 70, cy - 204, 17), GOLD, LIGHT, None, sw=4, hi_off=(4, 4))
    return s


CHEEK_C = tint(PINK, 0.35)


def deer_base():
    s = Svg(*CHAR)
    hx, hy = DEER_HOLD
    ex, ey = DEER_EYES
    cx, cy, r = ex + 6, ey + 10, 88
    fur, fur_hi, fur_sh = WOOD, tint(WOOD, 0.35), WOOD_DARK
    # sitting body, hind legs, belly
    s.blob(ellipse(cx + 20, 380, 110, 90), fur, fur_hi, fur_sh, hi_off=(12, 12), sh_off=(12, 12))
    s.blob(ellipse(cx + 10, 392, 60, 58), tint(WOOD, 0.55), None, None)
    for lx in (cx - 60, cx + 90):
        s.blob(ellipse(lx, 448, 40, 24), fur, None, fur_sh)
        s.blob(ellipse(lx + 14, 462, 20, 12), shade(WOOD_DARK, 0.3), None, None, sw=4)
    # raised foreleg to the strings
    s.line([(cx + 60, 330), (hx - 10, hy + 80), (hx, hy + 18)], color=OUTLINE, sw=44, smooth_it=True)
    s.line([(cx + 60, 330), (hx - 10, hy + 80), (hx, hy + 18)], color=fur, sw=34, smooth_it=True)
    s.blob(ellipse(hx, hy, 22, 18), shade(WOOD_DARK, 0.3), None, None)
    # antlers and ears
    for side in (-1, 1):
        base = (cx + side * 44, cy - r * 0.8)
        pts = [base, (base[0] + side * 16, base[1] - 70), (base[0] + side * 46, base[1] - 110)]
        s.line(pts, color=OUTLINE, sw=26, smooth_it=True)
        s.line(pts, color=tint(WOOD_DARK, 0.2), sw=16, smooth_it=True)
        br = [(base[0] + side * 14, base[1] - 56), (base[0] + side * 52, base[1] - 66)]
        s.line(br, color=OUTLINE, sw=24)
        s.line(br, color=tint(WOOD_DARK, 0.2), sw=14)
        s.blob(ellipse(cx + side * r * 1.02, cy - 30, 34, 18), fur, fur_hi, fur_sh, hi_off=(4, 4), sh_off=(4, 4))
    s.blob(circle(cx, cy, r), fur, fur_hi, fur_sh, hi_off=(10, 10), sh_off=(10, 10))
    s.blob(ellipse(cx - 6, cy + 44, 52, 38), tint(WOOD, 0.55), None, None)
    s.blob(circle(cx - 8, cy + 22, 20), WARM_RED, tint(WARM_RED, 0.55), None, hi_off=(6, 6))
    s.line([(cx - 26, cy + 58), (cx - 6, cy + 68), (cx + 14, cy + 58)], sw=5, smooth_it=True)
    s.shape(ellipse(cx - 52, cy + 22, 14, 10), CHEEK_C, stroke=None)
    s.shape(ellipse(cx + 40, cy + 22, 14, 10), CHEEK_C, stroke=None)
    # a little collar with a bell
    s.blob(rrect(cx - 50, cy + r - 18, 100, 22, 10), RED, None, shade(RED, 0.25), sw=4)
    s.blob(circle(cx, cy + r + 10, 14), GOLD, LIGHT, None, sw=4, hi_off=(4, 4))
    return s


def char_eyes(closed, gap):
    s = Svg(*EYES_FRAME)
    cx, cy = EYES_FRAME[0] / 2, EYES_FRAME[1] / 2
    for side in (-1, 1):
        ex = cx + side * gap
        if closed:
            s.line([(ex - 12, cy), (ex, cy + 8), (ex + 12, cy)], sw=6, smooth_it=True)
        else:
            s.shape(ellipse(ex, cy, 10, 13), OUTLINE, stroke=None)
            s.shape(circle(ex - 3, cy - 5, 4), SNOW, stroke=None)
    return s


# ---------------------------------------------------------------------------------------- balloons
# Each frame holds one balloon and its string; the string ends where the game anchors the frame
# (bottom right, 73.7 %, 38.1 %, bottom left), and the balloon's middle is where its burst shows.

BALLOONS = {
    1: ((300, 430), 1.0, (0.482, 0.764), RED),
    2: ((240, 540), 0.737, (0.542, 0.738), YELLOW),
    3: ((240, 500), 0.381, (0.512, 0.792), BLUE),
    4: ((300, 450), 0.0, (0.526, 0.769), MINT),
}


def balloon(n):
    (w, h), ax, (bx, by), col = BALLOONS[n]
    s = Svg(w, h)
    cx, cy = bx * w, h - by * h
    rx, ry = 74, 88
    end = (ax * w, h)
    if ax >= 1.0:
        end = (w - 3, h - 2)
    elif ax <= 0.0:
        end = (3, h - 2)
    mid = ((cx + end[0]) / 2 + (12 if n % 2 else -12), (cy + ry + end[1]) / 2)
    s.line([(cx, cy + ry + 10), mid, end], color=OUTLINE, sw=4, smooth_it=True)
    s.blob(smooth([(cx - 10, cy + ry + 18), (cx + 10, cy + ry + 18), (cx, cy + ry - 2)], tension=0.3), col, None,
           shade(col, 0.2), sw=4)
    s.blob(ellipse(cx, cy, rx, ry), col, tint(col, 0.45), shade(col, 0.22), hi_off=(12, 12), sh_off=(12, 12),
           spots=[(ellipse(cx - 32, cy - 40, 14, 24), tint(col, 0.75))])
    return s


def balloon_boom(k):
    s = Svg(200, 200)
    c = 100
    if k == 1:
        s.blob(rounded_star(c, c, 80, 40, 8), LIGHT, SNOW, GOLD, hi_off=(6, 6), sh_off=(6, 6))
    elif k == 2:
        for i in range(8):
            a = math.radians(i * 45 + 10)
            s.blob(rounded_star(c + 64 * math.cos(a), c + 64 * math.sin(a), 20, 9, 4, rot=i * 20), LIGHT, SNOW,
                   GOLD, hi_off=(3, 3), sh_off=(3, 3), sw=4)
        s.blob(circle(c, c, 26), SNOW, None, LIGHT)
    else:
        for i in range(8):
            a = math.radians(i * 45 + 30)
            s.blob(circle(c + 84 * math.cos(a), c + 84 * math.sin(a), 9), LIGHT, None, GOLD, sw=4, sh_off=(3, 3))
    return s

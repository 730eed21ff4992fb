"""The home screen's sheets: HomeScreenBg0 (the two skies) and HomeScreen0 (everything on them).

The screen is two screens tall. A cloud 900 x 400 sits on the border of the two; the factory, its
annex, cogs, chimneys and Santa are the cloud's children, placed at fractions of their parents' sizes
(see content/sheets/README.md), so the sizes here decide where everything lands.
"""

import math

from PIL import ImageFont

from chars import eyes, present, santa_hat, santa_head
from common import _house, _pine
from svgkit import SKIN as SKIN_C
from svgkit import (BLUE, DUSK, FONT, GOLD, LIGHT, MINT, NIGHT, ORANGE, OUTLINE, PINE, PINK, PURPLE, RED,
                    SNOW, SNOW_SHADE, TEAL, WARM_RED, WOOD, WOOD_DARK, YELLOW, Svg, circle, ellipse, gear, poly,
                    rounded_star, rrect, shade, smooth, star, tint)

W, H = 960, 1280
CLOUD = (900, 400)
BUILDING = (300, 560)
PART = (340, 260)
CANE1 = (110, 520)
CANE2 = (96, 360)
CHIMNEYS = (260, 360)
BODY = (280, 240)
HEAD = (250, 260)
FACE = (125, 120, 92)          # centre and radius of Santa's face inside the head frame
HEADLINE = (680, 380)
FONT_FILE = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf"


def bg_lower():
    s = Svg(W, H)
    s.add('<rect width="%d" height="%d" fill="%s"/>' % (W, H, s.gradient([(0, DUSK), (1, tint(DUSK, 0.45))])))
    for (x, y, r) in ((140, 300, 90), (700, 200, 120), (420, 520, 70)):
        s.shape(ellipse(x, y, r * 1.6, r * 0.5), tint(DUSK, 0.2), stroke=None)
    s.blob(circle(760, 330, 70), LIGHT, tint(LIGHT, 0.6), shade(LIGHT, 0.12), hi_off=(10, 10), sh_off=(10, 10))
    s.shape(circle(740, 310, 12), shade(LIGHT, 0.1), stroke=None)
    s.shape(circle(785, 355, 8), shade(LIGHT, 0.1), stroke=None)
    # far snowy mountains behind the village
    s.blob(poly([(-40, 900), (120, 640), (230, 760), (380, 560), (560, 800), (700, 620), (860, 760), (1000, 660),
                 (1000, 900)]), tint(DUSK, 0.55), None, None, outline=None)
    for (x, y) in ((120, 640), (380, 560), (700, 620)):
        s.shape(poly([(x - 46, y + 70), (x, y), (x + 46, y + 70), (x + 20, y + 56), (x, y + 74), (x - 20, y + 56)]),
                SNOW, stroke=None)
    return s


def bg_upper():
    s = Svg(W, H)
    s.add('<rect width="%d" height="%d" fill="%s"/>' % (W, H, s.gradient([(0, NIGHT), (0.7, tint(NIGHT, 0.12)),
                                                                          (1, DUSK)])))
    for i in range(22):
        x = (i * 331 + 57) % 940 + 10
        y = (i * 199 + 31) % 820 + 20
        s.shape(circle(x, y, 3 + i % 3), tint(LIGHT, 0.4), stroke=None, extra='opacity="0.75"')
    for (x, y, r) in ((120, 1000, 80), (820, 900, 100), (600, 1100, 60)):
        s.shape(ellipse(x, y, r * 1.8, r * 0.45), tint(DUSK, 0.15), stroke=None)
    return s


def bg_top():
    """The sky above the upper sky: its night colour, more stars (tall phones see it)."""
    s = Svg(W, H // 2)
    s.add('<rect width="%d" height="%d" fill="%s"/>' % (W, H // 2, NIGHT))
    for i in range(12):
        x = (i * 331 + 157) % 940 + 10
        y = (i * 173 + 41) % 600 + 20
        s.shape(circle(x, y, 3 + i % 3), tint(LIGHT, 0.4), stroke=None, extra='opacity="0.75"')
    return s


def village():
    s = Svg(W, 760)
    s.blob(smooth([(-40, 760), (-40, 300), (240, 240), (520, 300), (800, 220), (1000, 280), (1000, 760)],
                  tension=0.6), SNOW_SHADE, None, None, outline=None)
    _pine(s, 90, 330, 180)
    _pine(s, 880, 300, 200)
    _house(s, 150, 470, 170, 170, RED, WOOD)
    _pine(s, 380, 460, 220)
    _house(s, 460, 450, 130, 140, TEAL, tint(WOOD, 0.3))
    _house(s, 660, 480, 190, 190, PURPLE, WOOD)
    s.blob(smooth([(-40, 760), (-40, 470), (300, 440), (620, 490), (1000, 450), (1000, 760)], tension=0.6),
           SNOW, None, SNOW_SHADE, sh_off=(0, 12))
    _pine(s, 40, 600, 200)
    _house(s, 230, 640, 150, 130, ORANGE, tint(WOOD, 0.2))
    s.blob(rrect(420, 560, 120, 90, 20), tint(BLUE, 0.5), tint(BLUE, 0.8), None)      # little frozen pond
    _pine(s, 620, 640, 170)
    _house(s, 700, 660, 160, 150, PINE, WOOD)
    # a snowman
    s.blob(circle(560, 700, 44), SNOW, None, SNOW_SHADE)
    s.blob(circle(560, 638, 32), SNOW, None, SNOW_SHADE)
    s.shape(poly([(560, 640), (590, 646), (560, 650)]), ORANGE, sw=3)
    s.shape(circle(550, 630, 4), OUTLINE, stroke=None)
    s.shape(circle(570, 630, 4), OUTLINE, stroke=None)
    s.blob(rrect(532, 600, 56, 14, 6), RED, None, None, sw=4)
    s.blob(rrect(540, 574, 40, 30, 4), RED, WARM_RED, None, sw=4)
    return s


def cloud():
    w, h = CLOUD
    s = Svg(w, h)
    # top profile (y down): high at the left, a dip in the middle where Santa stands, lower at the right
    top = [(8, 300), (40, 150), (120, 70), (230, 40), (330, 110), (420, 100), (520, 80), (610, 60), (700, 40),
           (800, 70), (870, 140), (892, 260)]
    pts = top + [(870, 360), (700, 392), (450, 396), (200, 392), (30, 360)]
    s.blob(smooth(pts, tension=0.9), SNOW, None, SNOW_SHADE, sh_off=(18, 22))
    for (x, y, r) in ((150, 200, 60), (520, 220, 70), (760, 180, 50)):
        s.shape(ellipse(x, y, r * 1.5, r * 0.5), tint(SNOW_SHADE, 0.35), stroke=None)
    return s


def factory_building():
    w, h = BUILDING
    s = Svg(w, h)
    s.blob(rrect(20, 150, 260, 406, 12), RED, WARM_RED, shade(RED, 0.25), hi_off=(12, 12), sh_off=(12, 12))
    for row in range(6):
        y = 200 + row * 56
        for col in range(4):
            if (row + col) % 3 == 0:
                s.shape(rrect(34 + col * 62 + (row % 2) * 20, y, 40, 16, 4), shade(RED, 0.18), stroke=None)
    s.blob(smooth([(4, 166), (150, 20), (296, 166)], tension=0.2), WOOD_DARK, tint(WOOD_DARK, 0.3),
           shade(WOOD_DARK, 0.25))
    s.blob(smooth([(6, 170), (150, 14), (294, 170), (250, 140), (150, 60), (50, 140)], tension=0.35), SNOW, None,
           SNOW_SHADE)
    s.blob(circle(150, 110, 34), LIGHT, tint(LIGHT, 0.5), GOLD, hi_off=(6, 6), sh_off=(6, 6))
    s.shape(star(150, 110, 22, 10), GOLD, sw=4)
    for (x, y) in ((56, 210), (176, 210), (56, 330), (176, 330)):
        s.blob(rrect(x, y, 68, 76, 12), LIGHT, tint(LIGHT, 0.6), GOLD, hi_off=(6, 6), sh_off=(6, 6))
        s.line([(x + 34, y + 4), (x + 34, y + 72)], sw=5)
        s.line([(x + 4, y + 38), (x + 64, y + 38)], sw=5)
        s.blob(rrect(x - 6, y + 70, 80, 14, 6), SNOW, None, SNOW_SHADE, sw=4, sh_off=(3, 3))
    return s


def factory_part():
    """The annex left of the factory: a workshop roof with a belt of presents along it."""
    w, h = PART
    s = Svg(w, h)
    s.blob(rrect(12, 70, 316, 186, 12), WOOD, tint(WOOD, 0.35), WOOD_DARK, hi_off=(10, 10), sh_off=(10, 10))
    for i in range(5):
        s.add('<rect x="%d" y="74" width="6" height="180" fill="%s"/>' % (60 + i * 56, shade(WOOD, 0.15)))
    s.blob(rrect(5, 52, 330, 40, 14), SNOW, None, SNOW_SHADE)
    for i, col in enumerate((BLUE, PINK, MINT, YELLOW)):
        present(s, 34 + i * 72, 132, 46, 46, col, GOLD if i % 2 == 0 else RED)
    s.blob(rrect(20, 190, 300, 22, 10), shade(DUSK, 0.2), None, None, sw=4)
    return s


def factory_wheel():
    s = Svg(200, 200)
    s.blob(circle(100, 100, 90), tint(TEAL, 0.1), tint(TEAL, 0.45), shade(TEAL, 0.25))
    s.blob(circle(100, 100, 64), shade(TEAL, 0.3), None, None)
    for i in range(6):
        a = math.radians(i * 60)
        s.line([(100, 100), (100 + 64 * math.cos(a), 100 + 64 * math.sin(a))], color=tint(TEAL, 0.4), sw=14)
    for i in range(12):
        a = math.radians(i * 30 + 15)
        s.blob(circle(100 + 78 * math.cos(a), 100 + 78 * math.sin(a), 8), GOLD, None, None, sw=3)
    s.blob(circle(100, 100, 20), GOLD, LIGHT, shade(GOLD, 0.2), hi_off=(5, 5), sh_off=(5, 5))
    return s


def candy_cane(size):
    w, h = size
    s = Svg(w, h)
    pts = [(w - 36, h - 4), (w - 36, 70), (w - 44, 40), (w / 2, 26), (30, 44), (22, 80)]
    s.line(pts, color=OUTLINE, sw=40, smooth_it=True)
    s.line(pts, color=SNOW, sw=30, smooth_it=True)
    s.add('<path d="%s" fill="none" stroke="%s" stroke-width="30" stroke-dasharray="22 22" stroke-linecap="butt"/>'
          % (smooth(pts, close=False), RED))
    return s


def factory_cog(r, teeth, col):
    s = Svg(2 * r + 8, 2 * r + 8)
    c = r + 4
    s.blob(gear(c, c, r, r * 0.8, teeth), col, tint(col, 0.45), shade(col, 0.25), hi_off=(9, 9), sh_off=(9, 9))
    s.blob(circle(c, c, r * 0.45), shade(col, 0.15), None, shade(col, 0.3), sh_off=(-6, -6))
    s.blob(circle(c, c, r * 0.16), tint(DUSK, 0.4), None, None, sw=4)
    return s


def chimneys():
    """A brick block with two chimneys; their mouths are where the game starts the stars."""
    w, h = CHIMNEYS
    s = Svg(w, h)
    # mouths: (80.6, 9) taller one, (136.5, 45) the other
    for (x, top, col) in ((80.6, 9, RED), (136.5, 45, WARM_RED)):
        s.blob(rrect(x - 26, top + 12, 52, 260 - top, 6), col, tint(col, 0.3), shade(col, 0.25), hi_off=(7, 7),
               sh_off=(7, 7))
        s.blob(rrect(x - 34, top, 68, 26, 8), SNOW, None, SNOW_SHADE, sh_off=(4, 4))
    s.blob(rrect(14, 230, 232, 126, 14), WOOD, tint(WOOD, 0.35), WOOD_DARK)
    s.blob(smooth([(6, 240), (130, 196), (254, 240)], tension=0.3), SNOW, None, SNOW_SHADE)
    s.blob(rrect(96, 270, 68, 70, 12), LIGHT, tint(LIGHT, 0.6), GOLD, hi_off=(5, 5), sh_off=(5, 5))
    return s


def santa_body():
    w, h = BODY
    s = Svg(w, h)
    s.blob(smooth([(10, 240), (20, 110), (80, 40), (200, 40), (260, 110), (270, 240)], tension=0.8), RED, WARM_RED,
           shade(RED, 0.25), hi_off=(12, 12), sh_off=(12, 12))
    s.blob(rrect(118, 40, 44, 210, 18), SNOW, None, SNOW_SHADE, sh_off=(6, 0))
    for y in (110, 160, 210):
        s.blob(circle(140, y, 8), GOLD, None, None, sw=3)
    # mittens resting on the cloud's edge
    for x in (40, 240):
        s.blob(ellipse(x, 200, 40, 34), tint(PINE, 0.22), tint(PINE, 0.5), shade(PINE, 0.2))
    return s


def santa_head_frame(mood):
    s = Svg(*HEAD)
    cx, cy, r = FACE
    santa_head(s, cx, cy, r, mood=mood)
    if mood != "smile":
        # without the hat: a shiny top and a little curl of hair
        s.shape(ellipse(cx - r * 0.3, cy - r * 0.62, r * 0.22, r * 0.1), tint(SKIN_C, 0.6), stroke=None)
        s.line([(cx - 6, cy - r + 2), (cx + 4, cy - r - 16), (cx + 18, cy - r - 8)], color=OUTLINE, sw=13,
               smooth_it=True)
        s.line([(cx - 6, cy - r + 2), (cx + 4, cy - r - 16), (cx + 18, cy - r - 8)], color=SNOW, sw=7,
               smooth_it=True)
    return s


def santa_eyes(closed):
    s = Svg(*HEAD)
    cx, cy, r = FACE
    # the game centres this frame on the head; the eyes sit a little above the face's middle
    eyes(s, cx, cy - r * 0.12, r, closed=closed)
    return s


def santa_eyebrows():
    s = Svg(*HEAD)
    cx, cy, r = FACE
    for side in (-1, 1):
        ex = cx + side * r * 0.36
        s.line([(ex - r * 0.16, cy - r * 0.36), (ex, cy - r * 0.44), (ex + r * 0.16, cy - r * 0.36)], color=OUTLINE,
               sw=17, smooth_it=True)
        s.line([(ex - r * 0.16, cy - r * 0.36), (ex, cy - r * 0.44), (ex + r * 0.16, cy - r * 0.36)], color=SNOW,
               sw=10, smooth_it=True)
    return s


def santa_small_hat():
    # frame centred at (145.5, 83) of the head; the fur band lands at (125, 48)
    s = Svg(260, 260)
    santa_hat(s, 109.5, 95, 190, 96, tilt=1.0)
    return s


# --------------------------------------------------------------------------------------- headline

def _line_with_gap(s, text, gap_index, gap_x, baseline, size, fill):
    """Letters of text laid out so that the letter at gap_index (left out) is centred on gap_x."""
    font = ImageFont.truetype(FONT_FILE, int(size))
    adv = [font.getlength(ch) for ch in text]
    start = gap_x - sum(adv[:gap_index]) - adv[gap_index] / 2
    x = start
    for i, ch in enumerate(text):
        if i != gap_index:
            # a dark copy underneath makes the letters chunky
            s.text(x + adv[i] / 2, baseline + 8, ch, size, fill=OUTLINE, ow=size * 0.2)
            s.text(x + adv[i] / 2, baseline, ch, size, fill=fill, ow=size * 0.14)
        x += adv[i]


def headline():
    w, h = HEADLINE
    s = Svg(w, h)
    # the cogs stand in for the o's: (48.8 %, 74.5 %) and (60.4 %, 25.3 %) from the bottom left
    c1 = (0.48847926267281105 * w, h - 0.7451737451737451 * h)
    c2 = (0.6036866359447005 * w, h - 0.2528957528957529 * h)
    _line_with_gap(s, "Toy", 1, c1[0], c1[1] + 52, 160, GOLD)
    _line_with_gap(s, "Factory", 4, c2[0], c2[1] + 40, 124, SNOW)
    return s


def headline_cog(col):
    s = Svg(112, 112)
    s.blob(gear(56, 56, 50, 40, 9), col, tint(col, 0.45), shade(col, 0.25), hi_off=(6, 6), sh_off=(6, 6))
    s.blob(circle(56, 56, 16), shade(col, 0.3), None, None, sw=4)
    return s


# ----------------------------------------------------------------------------------------- buttons

def play_button(pressed):
    s = Svg(320, 184)
    dy = 8 if pressed else 0
    base = shade(PINE, 0.1) if pressed else tint(PINE, 0.18)
    if not pressed:
        s.shape(rrect(10, 18, 300, 160, 80), shade(PINE, 0.4))
    s.blob(rrect(10, 8 + dy, 300, 160, 80), base, tint(base, 0.35), shade(base, 0.25), hi_off=(12, 12),
           sh_off=(12, 12))
    s.blob(smooth([(132, 48 + dy), (212, 88 + dy), (132, 128 + dy)], tension=0.25), SNOW, None, SNOW_SHADE,
           sh_off=(6, 6))
    return s


def sound_button(kind, on):
    s = Svg(110, 110)
    base = GOLD if on else tint(DUSK, 0.45)
    s.blob(circle(55, 55, 50), base, tint(base, 0.45), shade(base, 0.25), hi_off=(8, 8), sh_off=(8, 8))
    ink = OUTLINE
    if kind == "music":
        s.shape(ellipse(40, 74, 13, 10), ink, stroke=None)
        s.shape(ellipse(70, 66, 13, 10), ink, stroke=None)
        s.line([(51, 72), (51, 30), (81, 24), (81, 64)], color=ink, sw=8)
    else:
        s.shape(poly([(28, 44), (42, 44), (60, 28), (60, 82), (42, 66), (28, 66)]), ink, sw=4)
        s.line([(70, 42), (76, 55), (70, 68)], color=ink, sw=6, smooth_it=True)
        s.line([(80, 34), (90, 55), (80, 76)], color=ink, sw=6, smooth_it=True)
    if not on:
        s.line([(26, 26), (84, 84)], color=OUTLINE, sw=16)
        s.line([(26, 26), (84, 84)], color=WARM_RED, sw=9)
    return s


# -------------------------------------------------------------------------------------- ornaments
# String n hangs from above the screen's top edge; its ball is centred on the string's lower end,
# so the ball frame's upper half is empty and the cap's loop sits at the frame's centre.

ORN_STRING = {1: 580, 2: 880}
BALL = (130, 280)


def ornament_string(n):
    s = Svg(24, ORN_STRING[n])
    s.line([(12, -10), (12, ORN_STRING[n] - 2)], color=OUTLINE, sw=10)
    s.line([(12, -10), (12, ORN_STRING[n] - 2)], color=GOLD, sw=5)
    return s


def ornament_ball(n):
    s = Svg(*BALL)
    col = RED if n == 1 else TEAL
    s.shape(circle(65, 140, 9), "none", stroke=OUTLINE, sw=6)
    s.blob(rrect(45, 146, 40, 26, 6), GOLD, LIGHT, shade(GOLD, 0.25), hi_off=(4, 4), sh_off=(4, 4))
    spots = [(ellipse(42, 186, 12, 20), tint(col, 0.7))]
    if n == 1:
        spots.append((rrect(0, 196, 130, 20, 0), GOLD))
    s.blob(circle(65, 212, 60), col, tint(col, 0.4), shade(col, 0.25), hi_off=(10, 10), sh_off=(10, 10), spots=spots)
    if n == 2:
        for (x, y) in ((65, 212), (36, 232), (94, 230)):
            s.shape(rounded_star(x, y, 14, 6), LIGHT, sw=3)
    return s


def bg_sheet():
    return {"bg1": bg_lower, "bg2": bg_upper, "bg3": bg_top}


def home_sheet():
    frames = {
        "village": village, "cloud": cloud, "factory_building_1": factory_building, "factory_part": factory_part,
        "factory_wheel": factory_wheel, "candycane_1": lambda: candy_cane(CANE1),
        "candycane_2": lambda: candy_cane(CANE2), "factory_cog_1": lambda: factory_cog(100, 12, GOLD),
        "factory_cog_2": lambda: factory_cog(100, 11, ORANGE), "factory_chimneys": chimneys,
        "santa_body": santa_body, "santa_hat": santa_small_hat, "santa_eyes": lambda: santa_eyes(False),
        "santa_blink": lambda: santa_eyes(True), "santa_eyebrows": santa_eyebrows,
        "headline": headline, "headline_cog_1": lambda: headline_cog(RED),
        "headline_cog_2": lambda: headline_cog(GOLD),
        "button_1": lambda: play_button(False), "button_2": lambda: play_button(True),
        "music_on": lambda: sound_button("music", True), "music_off": lambda: sound_button("music", False),
        "effects_on": lambda: sound_button("effects", True), "effects_off": lambda: sound_button("effects", False),
        "home_star": __import__("images").home_star,
    }
    for k, mood in enumerate(("smile", "oh", "laugh", "grin"), start=1):
        frames["santa_head_%d" % k] = (lambda mood=mood: santa_head_frame(mood))
    for n in (1, 2):
        frames["ornament%d_1" % n] = (lambda n=n: ornament_string(n))
        frames["ornament%d_2" % n] = (lambda n=n: ornament_ball(n))
    return frames

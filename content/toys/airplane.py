"""The airplane: a round blue body, a big yellow wing, a red tail fin, two wheels of one kind and a
propeller at the nose. A fox pilot with goggles sits in the cockpit."""

from toygen import Area, Delivery, Step, Toy
from toykit import (BLUE, DUSK, GOLD, LIGHT, NIGHT, ORANGE, OUTLINE, RED, SNOW, SNOW_SHADE, WARM_RED, WOOD,
                    WOOD_DARK, YELLOW, circle, ellipse, face, poly, rrect, shade, smooth, tint)

TOY = Toy("airplane", size=(600, 400), ground=396)


def fuselage(a, look, w, h):
    body = smooth([(10, h * 0.35), (w * 0.35, 8), (w * 0.8, 12), (w - 6, h * 0.45), (w * 0.82, h - 8),
                   (w * 0.3, h - 10), (16, h * 0.62)], tension=0.9)
    a.blob(body, BLUE, True, True, rim=12)
    a.flat(rrect(w * 0.12, h * 0.46, w * 0.7, 16, 8), SNOW, outline=None)
    # cockpit window and round side windows
    a.flat(smooth([(w * 0.52, 24), (w * 0.7, 20), (w * 0.78, h * 0.42), (w * 0.54, h * 0.42)], tension=0.7),
           tint(BLUE, 0.75), sw=5)
    for x in (w * 0.2, w * 0.31, w * 0.42):
        a.flat(circle(x, h * 0.32, 13), tint(BLUE, 0.75), sw=4)
    a.flat(circle(w * 0.88, h * 0.46, 9), GOLD, sw=4)


def wing(a, look, w, h):
    shape = smooth([(12, h * 0.3), (w * 0.5, 8), (w - 10, h * 0.2), (w - 30, h * 0.7), (w * 0.45, h - 8),
                    (30, h * 0.8)], tension=0.8)
    a.blob(shape, YELLOW, True, True, rim=10)
    a.flat(circle(w * 0.5, h * 0.48, 22), WARM_RED, sw=4)
    a.flat(circle(w * 0.5, h * 0.48, 10), SNOW, outline=None)
    a.line([(w * 0.14, h * 0.62), (w * 0.34, h * 0.7)], color=shade(YELLOW, 0.3), sw=5)


def tail(a, look, w, h):
    fin = smooth([(14, h - 10), (20, 20), (52, 8), (80, 40), (w - 8, h - 30), (w - 20, h - 6)], tension=0.6)
    a.blob(fin, RED, True, True, rim=10)
    a.flat(rrect(34, 60, 26, h - 90, 12), tint(RED, 0.45), outline=None)


def wheel(a, look, w, h):
    cx = w / 2.0
    a.blob(rrect(cx - 10, 4, 20, 44, 8), tint(DUSK, 0.35), True, None, rim=4, sw=4)
    a.blob(circle(cx, h - 44, 40), NIGHT, tint(NIGHT, 0.35), True, rim=7)
    a.blob(circle(cx, h - 44, 18), SNOW_SHADE, True, True, rim=4, sw=4)
    a.flat(circle(cx, h - 44, 6), GOLD, sw=3)


def propeller(a, look, w, h):
    cx, cy = w * 0.3, h / 2.0
    for dy in (-1, 1):
        blade = smooth([(cx - 8, cy), (cx - 20, cy + dy * h * 0.3), (cx - 4, cy + dy * (h / 2.0 - 8)),
                        (cx + 14, cy + dy * h * 0.32), (cx + 8, cy)], tension=0.8)
        a.blob(blade, WOOD_DARK, True, True, rim=6)
    a.blob(ellipse(cx + 26, cy, 40, 38), RED, True, True, rim=7)
    a.flat(circle(cx + 34, cy - 10, 8), tint(RED, 0.6), outline=None)


def trestle(saddle_l, saddle_r, beam_y):
    """A wooden sawhorse for a stand box: a saddle block whose top (saddle_l, saddle_r, box y at its two
    ends) tucks in behind the body's sloping underside, a beam at beam_y and two splayed legs."""
    def draw(a, look, w, h):
        cx = w / 2.0
        foot = h - 6
        for side in (-1, 1):
            top, bottom = cx + side * 16, cx + side * (w / 2.0 - 16)
            a.blob(poly([(top - 10, beam_y + 12), (top + 10, beam_y + 12), (bottom + 11, foot), (bottom - 11, foot)]),
                   WOOD, True, True, rim=5)
        brace_y = beam_y + (foot - beam_y) * 0.5
        a.blob(rrect(cx - w * 0.34, brace_y, w * 0.68, 16, 6), WOOD_DARK, True, True, rim=4)
        a.blob(poly([(8, saddle_l), (w - 8, saddle_r), (w - 8, beam_y + 6), (8, beam_y + 6)]), WOOD_DARK, True, True,
               rim=5)
        a.blob(rrect(4, beam_y, w - 8, 24, 8), WOOD, True, True, rim=6)
    return draw


def fox(a, w, h):
    cx = w / 2.0
    fur = ORANGE
    for side in (-1, 1):
        a.blob(poly([(cx + side * 14, 30), (cx + side * 40, 4), (cx + side * 44, 44)]), fur, True, True, rim=4, sw=4)
    a.blob(smooth([(cx - 46, 44), (cx, 22), (cx + 46, 44), (cx + 40, 84), (cx, 100), (cx - 40, 84)],
                  tension=0.9), fur, True, True, rim=6)
    a.flat(smooth([(cx - 24, 74), (cx, 62), (cx + 24, 74), (cx, 98)], tension=0.9), SNOW, outline=None)
    # goggles up on the forehead
    a.flat(rrect(cx - 40, 30, 80, 12, 6), WOOD_DARK, sw=4)
    a.flat(circle(cx - 16, 36, 11), tint(BLUE, 0.6), sw=4)
    a.flat(circle(cx + 16, 36, 11), tint(BLUE, 0.6), sw=4)
    face(a, cx, 62, 0.8, cheeks=True)
    a.flat(ellipse(cx, 76, 7, 5), OUTLINE, outline=None)
    a.blob(rrect(cx - 42, 96, 84, h - 100, 16), tint(RED, 0.2), True, True, rim=5)
    # a little scarf flying back
    a.blob(smooth([(cx - 30, 100), (cx - 60, 108), (cx - 84, 100), (cx - 64, 118), (cx - 30, 116)], tension=0.7),
           SNOW, True, True, rim=4, sw=4)


TOY.part("fuselage", (40, 120, 480, 160), fuselage)
TOY.part("wing", (150, 190, 270, 118), wing)
TOY.part("tail", (0, 20, 150, 170), tail)
TOY.part("wheel_l", (170, 262, 100, 134), wheel, kind="wheel")
TOY.part("wheel_r", (340, 262, 100, 134), wheel, kind="wheel")
TOY.part("propeller", (500, 98, 100, 204), propeller)

# In the first task the body comes before its wheels: it rests on two trestles, one under the tail
# and one under the nose, clear of where the wheels and the propeller land.
TOY.stand("trestle_tail", (66, 226, 110, 170), trestle(4, 36, 42))
TOY.stand("trestle_nose", (430, 210, 82, 186), trestle(56, 6, 62))

TOY.base = ["fuselage"]
TOY.steps = [
    Step(areas=[Area(["wing"], grow=10), Area(["tail"], grow=10)],
         spots={"wing": (480, 1000), "tail": (740, 880)}),
    # the wheels go under the body, behind it; the propeller after them
    Step(areas=[Area(["wheel_l", "wheel_r"], z=-1), Area(["propeller"], grow=12)],
         spots={"wheel_l": (190, 640), "wheel_r": (770, 640), "propeller": (480, 1000)}),
]

TOY.first = ["fuselage", "wheel_l", "wheel_r"]
TOY.deliveries = [
    # from above, right over its place, held at its top clear of the claw
    Delivery(["wing"], arm=3, anchor=(0.5, 0.88), hang=(465, 1000)),
    Delivery(["tail"], arm=3, anchor=(0.45, 0.92), hang=(260, 1020)),
    Delivery(["propeller"], arm=1, anchor=(0.9, 0.5), hang=(700, 0)),
]
TOY.character("fox", (322, 40, 120, 150), fox, z=-1)
TOY.grab = (0.56, 0.75)
TOY.small_grab = (0.56, 0.75)
TOY.present(papers=["checks", "stripes", "sun"], ribbons=["blue", "red", "gold"],
            ornaments=["bauble", "star", "candy"])

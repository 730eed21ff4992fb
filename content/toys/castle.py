"""The castle: a wall with a gate, two round towers that each need their roof after them, a tall
keep behind the wall, and a wooden door. When the keep is up the windows light up. A princess
waves from the wall."""

from toygen import Area, Delivery, Step, Toy
from toykit import (DUSK, GOLD, LIGHT, NIGHT, OUTLINE, PINK, PURPLE, RED, SNOW, SNOW_SHADE, WOOD, WOOD_DARK,
                    YELLOW, circle, ellipse, face, poly, rrect, shade, smooth, star, tint, SKIN)

TOY = Toy("castle", size=(560, 620), ground=614)

STONE = tint(DUSK, 0.55)


def window(a, look, x, y, w, h):
    a.flat(rrect(x, y, w, h, w / 2.0), LIGHT if look.has("lit") else NIGHT, sw=4)
    if look.has("lit"):
        a.flat(rrect(x + 4, y + h * 0.45, w - 8, 4, 2), GOLD, outline=None)
    else:
        a.flat(circle(x + w * 0.35, y + h * 0.3, w * 0.14), tint(NIGHT, 0.4), outline=None)


def battlements(a, x0, x1, y, colour):
    w = (x1 - x0) / 5.0
    for i in range(5):
        if i % 2 == 0:
            a.blob(rrect(x0 + i * w, y, w, 36, 4), colour, True, True, rim=5)


def wall(a, look, w, h):
    battlements(a, 6, w - 6, 4, STONE)
    a.blob(rrect(6, 34, w - 12, h - 40, 8), STONE, True, True, rim=10)
    # the bricks stay inside the wall's rim: the shifted row would reach past its right edge
    a.clip_start(rrect(16, 44, w - 32, h - 60, 4))
    for row in range(3):
        y = 70 + row * 50
        for col in range(4):
            x = 30 + col * 88 + (40 if row % 2 else 0)
            if abs(x + 30 - w / 2.0) > 70:
                a.flat(rrect(x, y, 56, 28, 8), tint(DUSK, 0.7), outline=None)
    a.clip_end()
    # the gate
    gate = "M%s,%s L%s,%s A%s,%s 0 0,1 %s,%s L%s,%s Z" % (w / 2 - 62, h - 6, w / 2 - 62, h - 110, 62, 62,
                                                           w / 2 + 62, h - 110, w / 2 + 62, h - 6)
    a.flat(gate, NIGHT if not look.has("lit") else shade(GOLD, 0.45))
    window(a, look, 40, 120, 44, 60)
    window(a, look, w - 84, 120, 44, 60)


def tower(a, look, w, h):
    battlements(a, 4, w - 4, 4, tint(DUSK, 0.45))
    a.blob(rrect(10, 34, w - 20, h - 40, 10), tint(DUSK, 0.45), True, True, rim=10)
    for row in range(5):
        y = 200 + row * 40
        a.flat(rrect(22 + (18 if row % 2 else 0), y, 40, 20, 7), tint(DUSK, 0.65), outline=None)
    window(a, look, w / 2.0 - 18, 74, 36, 56)


def roof(a, look, w, h):
    cone = smooth([(w / 2.0, 8), (w * 0.78, h * 0.55), (w - 6, h - 14), (w / 2.0, h - 4), (6, h - 14),
                   (w * 0.22, h * 0.55)], tension=0.55)
    a.blob(cone, PURPLE, True, True, rim=9)
    a.flat(smooth([(w * 0.3, h * 0.62), (w * 0.5, h * 0.7), (w * 0.7, h * 0.62)], close=False), "none", sw=4)
    a.flat(circle(w / 2.0, 10, 9), GOLD, sw=4)


def keep(a, look, w, h):
    # a tall square keep with a red cap and a flag
    a.line([(w / 2.0, 6), (w / 2.0, 70)], sw=7)
    flag = smooth([(w / 2.0 + 2, 8), (w / 2.0 + 56, 18), (w / 2.0 + 46, 34), (w / 2.0 + 60, 50), (w / 2.0 + 2, 44)],
                  tension=0.5)
    a.blob(flag, RED, True, True, rim=5)
    cap = poly([(w / 2.0, 50), (w - 6, 150), (6, 150)])
    a.blob(cap, RED, True, True, rim=9)
    a.blob(rrect(20, 146, w - 40, h - 150, 8), tint(DUSK, 0.35), True, True, rim=10)
    window(a, look, w / 2.0 - 26, 190, 52, 72)
    if look.has("lit"):
        a.flat(star(w / 2.0, 54, 20, 9), GOLD, sw=4)


def door(a, look, w, h):
    r = (w - 16) / 2.0
    d = "M8,%s L8,%s A%s,%s 0 0,1 %s,%s L%s,%s Z" % (h - 4, r + 4, r, r, w - 8, r + 4, w - 8, h - 4)
    a.blob(d, WOOD, True, True, rim=9)
    for x in (w * 0.35, w * 0.65):
        a.line([(x, 30), (x, h - 10)], color=shade(WOOD, 0.35), sw=4)
    a.flat(rrect(8, 70, w - 16, 14, 4), tint(DUSK, 0.3), sw=4)
    a.flat(rrect(8, h - 50, w - 16, 14, 4), tint(DUSK, 0.3), sw=4)
    a.flat(circle(w * 0.72, h * 0.58, 8), GOLD, sw=4)


def princess(a, w, h):
    cx = w / 2.0
    a.blob(poly([(cx, 60), (w - 6, h - 6), (6, h - 6)]), PINK, True, True, rim=7)
    a.blob(circle(cx, 52, 30), SKIN, True, True, rim=5)
    a.blob(smooth([(cx - 32, 50), (cx - 26, 20), (cx, 14), (cx + 26, 20), (cx + 32, 50), (cx + 36, 90),
                   (cx + 22, 60), (cx, 34), (cx - 22, 60), (cx - 36, 90)], tension=0.7), GOLD, True, True, rim=5)
    a.flat(poly([(cx - 20, 22), (cx - 12, 0), (cx, 14), (cx + 12, 0), (cx + 20, 22)]), YELLOW, sw=4)
    face(a, cx, 52, 0.75)
    # a waving hand
    a.blob(circle(w - 10, 64, 10), SKIN, None, None, sw=4)


TOY.part("wall", (90, 342, 380, 272), wall)
TOY.part("tower_l", (0, 196, 124, 418), tower, kind="tower")
TOY.part("tower_r", (436, 196, 124, 418), tower, kind="tower")
TOY.part("roof_l", (0, 56, 124, 150), roof, kind="roof")
TOY.part("roof_r", (436, 56, 124, 150), roof, kind="roof")
TOY.part("keep", (180, 40, 200, 320), keep)
# the door fills the gate's arch: as wide as the gate, its round top on the gate's
TOY.part("door", (214, 442, 132, 172), door)

TOY.base = ["wall"]
TOY.steps = [
    # each tower first, then its roof: ordered areas; then the windows light up
    Step(areas=[Area(["tower_l", "roof_l"], ordered=True), Area(["tower_r", "roof_r"], ordered=True)],
         spots={"tower_l": (402, 670), "roof_l": (200, 960), "tower_r": (558, 670), "roof_r": (760, 960)},
         change_target="lit"),
    # the keep goes behind the wall: in a step of its own, so it is fixed behind it as it lands
    Step(areas=[Area(["keep"], z=-1, grow=10)], spots={"keep": (480, 1010)}),
    Step(areas=[Area(["door"], grow=14)], spots={"door": (760, 905)}),
]

TOY.first = ["wall", "door"]
TOY.deliveries = [
    # both towers from the right: a claw from the left would hide the top of the tower
    Delivery(["tower_l"], arm=1, anchor=(0.88, 0.8), hang=(300, 0)),
    Delivery(["tower_r"], arm=1, anchor=(0.88, 0.8), hang=(660, 0)),
    Delivery(["keep"], arm=4, anchor=(0.5, 0.92), hang=(480, 1000), z=-1),
    Delivery(["roof_l"], arm=3, anchor=(0.5, 0.9), hang=(260, 1060)),
    Delivery(["roof_r"], arm=3, anchor=(0.5, 0.9), hang=(700, 1060)),
]
TOY.character("princess", (384, 232, 96, 134), princess)
TOY.grab = (0.5, 0.93)
TOY.small_grab = (0.5, 0.9)
TOY.present(papers=["hearts", "zigzag", "dots"], ribbons=["pink", "gold", "purple"],
            ornaments=["heart", "star", "snowflake"])

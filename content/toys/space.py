"""The space rocket: a white body with a red band, a red nose cone, a round window, two fins and
the engine nozzle. When the nose and the window click in, the beacon and the window light up. A
cat astronaut looks out of the window."""

from toygen import Area, Delivery, Step, Toy
from toykit import (BLUE, DUSK, GOLD, LIGHT, NIGHT, ORANGE, OUTLINE, RED, SNOW, SNOW_SHADE, WARM_RED, YELLOW,
                    circle, ellipse, face, mirrored, poly, rrect, shade, smooth, star, tint)

TOY = Toy("space", size=(500, 660), ground=656)


# The body stands on two landing legs from the start, so it never floats before its nozzle comes;
# they splay out from under it, clear of where the nozzle lands. The body's own box is wider and
# reaches the ground to hold them.
BODY_W, BODY_H = 200, 370
LEG_OUT = 60


def leg(a, top, bottom, foot_y):
    (tx, ty), (bx, by) = top, bottom
    a.blob(poly([(tx - 12, ty), (tx + 12, ty), (bx + 11, by), (bx - 11, by)]), tint(DUSK, 0.35), True, True, rim=5)
    a.blob(rrect(bx - 32, foot_y, 64, 18, 8), NIGHT, tint(NIGHT, 0.35), True, rim=5)


def body(a, look, w, h):
    foot_y = h - 24
    leg(a, (86, 348), (36, 460), foot_y)
    leg(a, (w - 86, 348), (w - 36, 460), foot_y)
    a.group_start("translate(%d,0)" % LEG_OUT)
    rocket(a, BODY_W, BODY_H)
    a.group_end()


def rocket(a, w, h):
    shape = smooth([(w * 0.18, 10), (w * 0.82, 10), (w - 6, h * 0.45), (w - 14, h - 10), (14, h - 10),
                    (6, h * 0.45)], tension=0.6)
    a.blob(shape, SNOW, True, SNOW_SHADE, rim=12)
    a.clip_start(shape)
    a.flat(rrect(0, h * 0.62, w, 40, 0), WARM_RED, outline=None)
    a.flat(rrect(0, h * 0.62 + 40, w, 10, 0), shade(WARM_RED, 0.2), outline=None)
    a.clip_end()
    a.flat(shape, "none")
    for y in (h * 0.85,):
        for x in (w * 0.3, w * 0.5, w * 0.7):
            a.bolt(x, y, 6)


def nose(a, look, w, h):
    cone = smooth([(w / 2.0, 8), (w * 0.8, h * 0.45), (w - 8, h - 12), (8, h - 12), (w * 0.2, h * 0.45)],
                  tension=0.7)
    a.blob(cone, RED, True, True, rim=10)
    a.flat(rrect(10, h - 26, w - 20, 20, 8), shade(RED, 0.2), sw=5)
    lamp = GOLD if look.final else tint(DUSK, 0.5)
    a.flat(circle(w / 2.0, 16, 12), lamp, sw=4)
    if look.final:
        for dx, dy in ((-22, -4), (22, -4), (0, -22)):
            a.line([(w / 2.0 + dx * 0.7, 16 + dy * 0.7), (w / 2.0 + dx * 1.2, 16 + dy * 1.2)], color=GOLD, sw=5)


def window(a, look, w, h):
    cx, cy = w / 2.0, h / 2.0
    a.blob(circle(cx, cy, w / 2.0 - 5), tint(DUSK, 0.35), True, True, rim=7)
    glass = LIGHT if look.final else NIGHT
    a.flat(circle(cx, cy, w / 2.0 - 18), glass, sw=5)
    a.flat(ellipse(cx - 12, cy - 12, 9, 6), SNOW if look.final else tint(NIGHT, 0.45), outline=None)
    for k in range(6):
        import math
        t = math.radians(k * 60)
        a.flat(circle(cx + (w / 2.0 - 11) * math.cos(t), cy + (w / 2.0 - 11) * math.sin(t), 3.5), SNOW_SHADE,
               outline=None)


def fin(a, look, w, h):
    # the left fin; the right one is its mirror
    shape = smooth([(w - 8, 10), (w - 8, h - 40), (w * 0.6, h - 30), (14, h - 8), (10, h * 0.62), (w * 0.45, h * 0.3)],
                   tension=0.6)
    a.blob(shape, BLUE, True, True, rim=10)
    a.flat(circle(w * 0.5, h * 0.62, 14), GOLD, sw=4)


def nozzle(a, look, w, h):
    bell = poly([(w * 0.28, 6), (w * 0.72, 6), (w - 8, h - 16), (8, h - 16)])
    a.blob(bell, tint(DUSK, 0.3), True, True, rim=8)
    a.flat(rrect(4, h - 26, w - 8, 20, 8), shade(DUSK, 0.1), sw=5)
    a.flat(rrect(w * 0.25, 22, w * 0.5, 12, 5), ORANGE, outline=None)


def cat(a, w, h):
    cx = w / 2.0
    # a round glass helmet with a grey cat inside
    a.flat(circle(cx, h / 2.0, w / 2.0 - 4), tint(BLUE, 0.7), sw=5, opacity=0.85)
    fur = tint(DUSK, 0.5)
    for side in (-1, 1):
        a.blob(poly([(cx + side * 8, 28), (cx + side * 30, 14), (cx + side * 30, 42)]), fur, True, None, rim=3, sw=4)
    a.blob(ellipse(cx, 52, 32, 26), fur, True, True, rim=5)
    face(a, cx, 48, 0.65)
    for side in (-1, 1):
        a.line([(cx + side * 18, 60), (cx + side * 36, 56)], sw=3)
    a.flat(ellipse(cx - 18, 22, 10, 6), SNOW, outline=None, opacity=0.9)


TOY.part("body", (150 - LEG_OUT, 180, BODY_W + 2 * LEG_OUT, 476), body)
TOY.part("nose", (150, 40, 200, 160), nose)
TOY.part("window", (190, 236, 120, 120), window)
TOY.part("fin_l", (20, 380, 150, 230), fin)
TOY.part("fin_r", (330, 380, 150, 230), mirrored(fin))
TOY.part("nozzle", (180, 536, 140, 120), nozzle)

TOY.base = ["body"]
TOY.steps = [
    # the nose beacon and the window light up as they click in
    Step(areas=[Area(["nose"], grow=10), Area(["window"])],
         spots={"nose": (480, 1030), "window": (765, 900)}, change_items=True),
    Step(areas=[Area(["fin_l"], z=-1), Area(["fin_r"]), Area(["nozzle"])],
         spots={"fin_l": (210, 640), "fin_r": (750, 640), "nozzle": (210, 905)}),
]

TOY.first = ["body", "window"]
TOY.deliveries = [
    Delivery(["nose"], arm=4, anchor=(0.5, 0.88), hang=(480, 1020)),
    # both fins from the right: a claw from the left would hide the fin behind itself
    Delivery(["fin_l"], arm=1, anchor=(0.9, 0.6), hang=(300, 0), z=-1),
    Delivery(["fin_r"], arm=1, anchor=(0.9, 0.6), hang=(700, 0), z=-1),
    Delivery(["nozzle"], arm=3, anchor=(0.5, 0.9), hang=(480, 980), z=-1, arrows=((480, 880), (480, 300))),
]
TOY.character("cat", (196, 238, 108, 108), cat)
TOY.grab = (0.5, 0.95)
TOY.small_grab = (0.5, 0.93)
TOY.present(papers=["stars", "checks", "dots"], ribbons=["gold", "snow", "red"],
            ornaments=["star", "snowflake", "bauble"])

"""The train: a red locomotive and a blue wagon ride in side by side; they get a chimney and a cab
roof, four wheels of one kind, and a little Christmas tree to carry. A bunny drives, and a snowman
rides in the wagon."""

from toygen import Area, Delivery, Step, Toy
from toykit import (BLUE, DUSK, GOLD, LIGHT, NIGHT, ORANGE, OUTLINE, PINE, RED, SNOW, SNOW_SHADE, WARM_RED,
                    WOOD, WOOD_DARK, YELLOW, circle, ellipse, face, poly, rrect, shade, smooth, star, tint, PINK)

TOY = Toy("train", size=(600, 430), ground=426)


# Locomotive and wagon stand on axle boxes down to the rails, so they do not float before their
# wheels come; the wheels then cover the boxes.
AXLE_DROP = 34


def axle_boxes(a, xs, top, h):
    for x in xs:
        a.blob(rrect(x - 10, top, 20, h - top - 6, 6), tint(DUSK, 0.2), True, True, rim=4, sw=4)


def loco(a, look, w, h):
    # cab at the left, boiler to the right, a buffer at the front
    axle_boxes(a, (90, 250), h - AXLE_DROP - 20, h)
    h -= AXLE_DROP
    a.blob(rrect(6, 6, 140, h - 40, 12), RED, True, True, rim=10)
    a.flat(rrect(30, 30, 86, 70, 14), tint(BLUE, 0.7), sw=5)
    a.blob(rrect(130, 70, w - 150, h - 110, 36), WARM_RED, True, True, rim=10)
    for x in (190, 250):
        a.flat(rrect(x, 70, 18, h - 110, 4), GOLD, sw=4)
    a.blob(circle(w - 34, 70 + (h - 110) / 2.0, 30), tint(DUSK, 0.4), True, True, rim=6)
    a.blob(rrect(0, h - 40, w - 10, 30, 10), NIGHT, tint(NIGHT, 0.3), None, rim=5)
    a.blob(rrect(w - 26, h - 46, 26, 22, 6), GOLD, True, None, rim=4, sw=4)


def wagon(a, look, w, h):
    axle_boxes(a, (70, 180), h - AXLE_DROP - 20, h)
    h -= AXLE_DROP
    a.blob(rrect(6, 10, w - 12, h - 44, 10), BLUE, True, True, rim=10)
    for x in (w * 0.33, w * 0.66):
        a.line([(x, 22), (x, h - 46)], color=shade(BLUE, 0.3), sw=5)
    a.blob(rrect(0, h - 40, w, 28, 10), NIGHT, tint(NIGHT, 0.3), None, rim=5)
    # the coupling to the locomotive
    a.blob(rrect(w - 14, h - 36, 14, 16, 4), tint(DUSK, 0.3), None, None, sw=4)


def chimney(a, look, w, h):
    a.blob(poly([(8, 10), (w - 8, 10), (w * 0.68, h - 6), (w * 0.32, h - 6)]), NIGHT, tint(NIGHT, 0.35), True, rim=7)
    a.flat(rrect(2, 4, w - 4, 20, 8), GOLD, sw=5)


def roof(a, look, w, h):
    shape = smooth([(8, h - 12), (20, 20), (w / 2.0, 6), (w - 20, 20), (w - 8, h - 12)], close=True, tension=0.6)
    a.blob(shape, PINE, True, True, rim=8)
    a.flat(rrect(0, h - 24, w, 20, 8), shade(PINE, 0.2), sw=5)
    a.flat(rrect(w * 0.15, h * 0.35, w * 0.7, 12, 6), tint(SNOW, 0), outline=None, opacity=0.8)


def wheel(a, look, w, h):
    cx, cy, r = w / 2.0, h / 2.0, w / 2.0 - 5
    a.blob(circle(cx, cy, r), GOLD, True, True, rim=7)
    a.flat(circle(cx, cy, r * 0.62), shade(GOLD, 0.15), outline=None)
    for k in range(4):
        import math
        t = math.radians(k * 45)
        a.line([(cx - r * 0.62 * math.cos(t), cy - r * 0.62 * math.sin(t)),
                (cx + r * 0.62 * math.cos(t), cy + r * 0.62 * math.sin(t))], sw=6)
    a.blob(circle(cx, cy, r * 0.28), RED, True, None, rim=3, sw=4)


def tree(a, look, w, h):
    cx = w / 2.0
    a.blob(rrect(cx - 14, h - 40, 28, 36, 4), WOOD_DARK, None, None, sw=4)
    for i, (y0, hw) in enumerate(((28, 40), (66, 58), (104, 74))):
        a.blob(poly([(cx, y0 - 10), (cx + hw, y0 + 56), (cx - hw, y0 + 56)]), PINE, tint(PINE, 0.3), True, rim=7)
    for (x, y, c) in ((cx - 30, 150, RED), (cx + 26, 118, GOLD), (cx - 12, 96, BLUE), (cx + 40, 152, PINK)):
        a.flat(circle(x, y, 8), c, sw=3)
    a.flat(star(cx, 20, 20, 9), GOLD, sw=4)


def bunny(a, w, h):
    cx = w / 2.0
    for side in (-1, 1):
        a.blob(ellipse(cx + side * 16, 30, 12, 30), SNOW, True, SNOW_SHADE, rim=4, sw=4)
        a.flat(ellipse(cx + side * 16, 32, 5, 20), tint(PINK, 0.5), outline=None)
    a.blob(rrect(cx - 30, 104, 60, h - 106, 10), ORANGE, True, True, rim=4)
    a.blob(circle(cx, 78, 32), SNOW, True, SNOW_SHADE, rim=5)
    face(a, cx, 76, 0.7)
    a.flat(ellipse(cx, 86, 5, 4), PINK, outline=None)


def snowman(a, w, h):
    cx = w / 2.0
    a.blob(circle(cx, h - 44, 40), SNOW, True, SNOW_SHADE, rim=6)
    a.blob(circle(cx, 62, 30), SNOW, True, SNOW_SHADE, rim=5)
    a.flat(rrect(cx - 28, 20, 56, 10, 4), NIGHT, sw=4)
    a.flat(rrect(cx - 18, 0 + 2, 36, 22, 4), NIGHT, sw=4)
    face(a, cx, 58, 0.6, smile=False)
    a.flat(poly([(cx - 2, 64), (cx + 22, 70), (cx - 2, 72)]), ORANGE, sw=3)
    a.blob(rrect(cx - 34, 86, 68, 14, 6), RED, True, None, rim=3, sw=4)


TOY.part("loco", (250, 196, 350, 196 + AXLE_DROP), loco)
TOY.part("wagon", (0, 246, 250, 146 + AXLE_DROP), wagon)
TOY.part("chimney", (470, 164, 96, 110), chimney)
TOY.part("roof", (236, 118, 180, 96), roof)
TOY.part("wheel_1", (20, 326, 100, 100), wheel, kind="wheel")
TOY.part("wheel_2", (130, 326, 100, 100), wheel, kind="wheel")
TOY.part("wheel_3", (290, 326, 100, 100), wheel, kind="wheel")
TOY.part("wheel_4", (450, 326, 100, 100), wheel, kind="wheel")
TOY.part("tree", (8, 84, 150, 186), tree)

TOY.base = ["loco", "wagon"]
TOY.steps = [
    # the locomotive and the wagon are two pictures riding in together
    Step(areas=[Area(["chimney"], grow=12), Area(["roof"], grow=10)],
         spots={"chimney": (770, 900), "roof": (225, 892)}, bases=[["loco"], ["wagon"]]),
    # four wheels of one kind, laid out at random
    Step(areas=[Area(["wheel_1", "wheel_2", "wheel_3", "wheel_4"])],
         spots={"wheel_1": (190, 620), "wheel_2": (770, 620), "wheel_3": (300, 980), "wheel_4": (660, 980)},
         random=True),
    Step(areas=[Area(["tree"], z=-1)], spots={"tree": (755, 800)}),
]

TOY.first = ["loco", "wheel_3", "wheel_4"]
TOY.deliveries = [
    # from above, held at its roof: a claw from the left would hide its front
    Delivery(["wagon", "wheel_1", "wheel_2"], arm=3, anchor=(0.5, 0.92), hang=(305, 1000)),
    Delivery(["chimney"], arm=3, anchor=(0.5, 0.9), hang=(720, 1000)),
    Delivery(["roof"], arm=4, anchor=(0.5, 0.88), hang=(440, 1000), arrows=((440, 900), (440, 600))),
    Delivery(["tree"], arm=1, anchor=(0.9, 0.7), hang=(300, 0), z=-1),
]
TOY.character("bunny", (276, 172, 92, 128), bunny)
TOY.character("snowman", (152, 150, 90, 140), snowman, z=-1)
TOY.grab = (0.55, 0.7)
TOY.small_grab = (0.55, 0.75)
TOY.present(papers=["sun", "stripes", "checks"], ribbons=["green", "red", "gold"],
            ornaments=["tree", "bell", "candy"])

"""The dinosaur: a round green body on four stumpy legs, a long neck with a smiling head, a tail,
and three back plates of one kind. A little bird perches on its tail and a baby dino peeks out of
an egg by its feet."""

from toygen import Area, Delivery, Step, Toy
from toykit import (GOLD, LIGHT, MINT, ORANGE, OUTLINE, PINE, PINK, SNOW, SNOW_SHADE, TEAL, WARM_RED, YELLOW,
                    BLUE, circle, ellipse, face, poly, rrect, shade, smooth, tint, CHEEK)

TOY = Toy("dino", size=(600, 470), ground=466)

SKIN = tint(PINE, 0.35)
BELLY = tint(YELLOW, 0.3)


def body(a, look, w, h):
    for x in (30, 90, w - 130, w - 70):
        a.blob(rrect(x, h - 110, 56, 104, 22), shade(SKIN, 0.1), True, True, rim=6)
    a.blob(ellipse(w / 2.0, h * 0.45, w / 2.0 - 8, h * 0.4), SKIN, True, True, rim=14)
    a.flat(ellipse(w / 2.0 + 10, h * 0.58, w * 0.3, h * 0.18), BELLY, outline=None)
    for x, y in ((w * 0.3, h * 0.3), (w * 0.5, h * 0.22), (w * 0.7, h * 0.32)):
        a.flat(circle(x, y, 12), tint(PINE, 0.5), outline=None)


def head(a, look, w, h):
    neck = smooth([(20, h - 10), (50, h * 0.55), (w * 0.45, h * 0.3), (w * 0.55, h * 0.45), (w * 0.38, h * 0.7),
                   (100, h - 6)], tension=0.7)
    a.blob(neck, SKIN, True, True, rim=10)
    skull = smooth([(w * 0.36, h * 0.22), (w * 0.6, 8), (w - 10, h * 0.16), (w - 8, h * 0.36), (w * 0.7, h * 0.46),
                    (w * 0.42, h * 0.42)], tension=0.8)
    a.blob(skull, SKIN, True, True, rim=10)
    a.eye(w * 0.62, h * 0.17, 9)
    a.flat(circle(w * 0.7, h * 0.3, 8), CHEEK, outline=None)
    a.line([(w * 0.74, h * 0.34), (w * 0.86, h * 0.37), (w * 0.95, h * 0.3)], sw=5, curve=True)
    a.flat(circle(w * 0.93, h * 0.2, 4), OUTLINE, outline=None)


def tail(a, look, w, h):
    shape = smooth([(w - 6, h * 0.2), (w * 0.55, h * 0.4), (12, h * 0.6), (8, h * 0.72), (w * 0.5, h * 0.78),
                    (w - 10, h * 0.8)], tension=0.8)
    a.blob(shape, SKIN, True, True, rim=10)
    for x in (w * 0.35, w * 0.6):
        a.flat(circle(x, h * 0.6, 9), tint(PINE, 0.5), outline=None)


def plate(a, look, w, h):
    shape = smooth([(w / 2.0, 6), (w - 6, h * 0.55), (w * 0.78, h - 6), (w * 0.22, h - 6), (6, h * 0.55)],
                   tension=0.7)
    a.blob(shape, ORANGE, True, True, rim=8)
    a.flat(smooth([(w / 2.0, 26), (w * 0.66, h * 0.55), (w / 2.0, h * 0.75), (w * 0.34, h * 0.55)], tension=0.8),
           YELLOW, outline=None)


def bird(a, w, h):
    body_ = smooth([(10, h * 0.6), (w * 0.4, 14), (w * 0.8, 18), (w - 6, h * 0.5), (w * 0.6, h - 8), (w * 0.2, h - 12)],
                   tension=0.9)
    a.blob(body_, WARM_RED, True, True, rim=5)
    a.flat(poly([(w - 10, h * 0.36), (w + 0, h * 0.44), (w - 12, h * 0.5)]), GOLD, sw=3)
    a.eye(w * 0.7, h * 0.36, 5)
    a.blob(smooth([(w * 0.25, h * 0.5), (w * 0.5, h * 0.42), (w * 0.48, h * 0.72)]), shade(WARM_RED, 0.2), None,
           None, sw=4)


def egg(a, w, h):
    cx = w / 2.0
    a.blob(circle(cx, 40, 30), tint(MINT, 0.2), True, True, rim=5)
    face(a, cx, 40, 0.6)
    a.blob(smooth([(8, 60), (cx, 44), (w - 8, 60), (w - 10, h - 30), (cx, h - 6), (10, h - 30)], tension=0.8),
           SNOW, True, SNOW_SHADE, rim=6)
    a.flat(poly([(10, 64), (26, 52), (40, 66), (cx, 52), (w - 40, 66), (w - 26, 52), (w - 10, 64)], close=False),
           "none", sw=5)
    a.flat(circle(cx - 14, h - 30, 6), tint(BLUE, 0.5), outline=None)
    a.flat(circle(cx + 16, h - 44, 5), tint(PINK, 0.4), outline=None)


TOY.part("body", (120, 150, 330, 316), body)
TOY.part("head", (370, 0, 230, 230), head)
TOY.part("tail", (0, 190, 180, 150), tail)
TOY.part("plate_1", (165, 86, 100, 110), plate, kind="plate")
TOY.part("plate_2", (250, 64, 100, 110), plate, kind="plate")
TOY.part("plate_3", (335, 86, 100, 110), plate, kind="plate")

TOY.base = ["body"]
TOY.steps = [
    Step(areas=[Area(["head"], z=-1, grow=10), Area(["tail"], grow=10)],
         spots={"head": (480, 1000), "tail": (720, 880)}),
    # three plates of one kind behind the back, laid out at random
    Step(areas=[Area(["plate_1", "plate_2", "plate_3"], z=-1, grow=10)],
         spots={"plate_1": (190, 900), "plate_2": (770, 900), "plate_3": (480, 1040)}, random=True),
]

TOY.first = ["body"]
TOY.deliveries = [
    Delivery(["head"], arm=1, anchor=(0.9, 0.7), hang=(640, 0), z=-1),
    # from the right, held at its root: a claw from the left would hide it
    Delivery(["tail"], arm=1, anchor=(0.9, 0.6), hang=(280, 0), z=-1),
    Delivery(["plate_1", "plate_2", "plate_3"], arm=3, anchor=(0.5, 0.9), hang=(480, 1000), z=-2,
             arrows=((480, 900), (480, 720))),
]
TOY.character("bird", (14, 226, 84, 66), bird)
TOY.character("egg", (470, 340, 110, 126), egg)
TOY.grab = (0.52, 0.86)
TOY.small_grab = (0.52, 0.86)
TOY.present(papers=["zigzag", "dots", "sun"], ribbons=["green", "pink", "gold"],
            ornaments=["tree", "heart", "star"])

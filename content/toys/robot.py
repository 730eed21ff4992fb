"""The robot: sturdy legs, a square body with a heart dial, a round-cornered head that needs its
antenna after it, and two arms with pincers. When head and antenna click in, the eyes and the bulb
light up. The robot is its own character: it has none riding on it."""

from toygen import Area, Delivery, Step, Toy
from toykit import (BLUE, DUSK, GOLD, LIGHT, MINT, NIGHT, ORANGE, OUTLINE, PINK, RED, SNOW, SNOW_SHADE, TEAL,
                    WARM_RED, YELLOW, circle, ellipse, mirrored, poly, rrect, shade, smooth, tint)

TOY = Toy("robot", size=(500, 640), ground=636)

METAL = tint(DUSK, 0.45)


def legs(a, look, w, h):
    for x in (30, w - 90):
        a.blob(rrect(x + 8, 0, 44, h - 60, 12), METAL, True, True, rim=7)
        for y in (40, 80):
            a.flat(rrect(x + 4, y, 52, 12, 6), shade(METAL, 0.15), sw=4)
        a.blob(rrect(x - 12, h - 66, 90, 60, 24), TEAL, True, True, rim=8)


def body(a, look, w, h):
    a.blob(rrect(8, 8, w - 16, h - 16, 30), TEAL, True, True, rim=12)
    a.blob(rrect(44, 40, w - 88, h - 90, 18), tint(TEAL, 0.55), True, None, rim=6, sw=5)
    a.blob(circle(w / 2.0, h / 2.0 - 8, 34), WARM_RED, True, True, rim=6)
    a.flat("M%s,%s l-16,-14 a10,10 0 0,1 16,-10 a10,10 0 0,1 16,10 Z" % (w / 2.0, h / 2.0 + 6), SNOW, outline=None)
    for i, c in enumerate((GOLD, MINT, PINK)):
        a.flat(circle(70 + i * 30, h - 36, 10), c, sw=4)
    a.bolt(26, 26, 7)
    a.bolt(w - 26, 26, 7)


def head(a, look, w, h):
    a.blob(rrect(8, 10, w - 16, h - 20, 40), METAL, True, True, rim=12)
    a.blob(rrect(30, 40, w - 60, 70, 30), NIGHT, tint(NIGHT, 0.35), None, rim=5, sw=5)
    eye = LIGHT if look.final else tint(DUSK, 0.7)
    for x in (w * 0.36, w * 0.64):
        a.flat(circle(x, 75, 17), eye, sw=4)
        a.flat(circle(x, 75, 8), GOLD if look.final else NIGHT, outline=None)
    a.line([(w * 0.38, 132), (w * 0.5, 142), (w * 0.62, 132)], sw=6, curve=True)
    for side in (0, w - 26):
        a.blob(rrect(side, 60, 26, 50, 10), ORANGE, True, None, rim=4, sw=4)


def antenna(a, look, w, h):
    cx = w / 2.0
    a.blob(rrect(cx - 42, h - 30, 84, 26, 10), METAL, True, None, rim=4, sw=4)
    a.line([(cx, h - 30), (cx, 40)], sw=10)
    a.line([(cx, h - 30), (cx, 40)], color=tint(DUSK, 0.6), sw=4)
    bulb = GOLD if look.final else tint(RED, 0.35)
    a.blob(circle(cx, 32, 28), bulb, True, True, rim=6)
    if look.final:
        for dx in (-36, 36):
            a.line([(cx + dx * 0.85, 24), (cx + dx * 1.15, 18)], color=GOLD, sw=5)


def arm(a, look, w, h):
    # the left arm: shoulder at the top right, pincer at the bottom
    a.blob(circle(w - 30, 30, 24), ORANGE, True, True, rim=5)
    a.blob(rrect(w * 0.3, 30, 36, h - 90, 16), METAL, True, True, rim=6)
    a.flat(rrect(w * 0.3 - 4, h * 0.45, 44, 12, 6), shade(METAL, 0.15), sw=4)
    claw = smooth([(w * 0.15, h - 66), (w * 0.6, h - 66), (w * 0.7, h - 20), (w * 0.5, h - 30), (w * 0.38, h - 48),
                   (w * 0.26, h - 30), (w * 0.06, h - 20)], tension=0.7)
    a.blob(claw, ORANGE, True, True, rim=6)


TOY.part("legs", (140, 440, 220, 196), legs)
TOY.part("body", (110, 236, 280, 220), body)
TOY.part("head", (140, 84, 220, 170), head)
TOY.part("antenna", (195, 0, 110, 100), antenna)
TOY.part("arm_l", (20, 250, 110, 220), arm)
TOY.part("arm_r", (370, 250, 110, 220), mirrored(arm))

TOY.base = ["legs"]
TOY.steps = [
    Step(areas=[Area(["body"], grow=10)], spots={"body": (480, 1000)}),
    # the head first, then its antenna; both light up when they click in
    Step(areas=[Area(["head", "antenna"], ordered=True, grow=10)],
         spots={"head": (245, 990), "antenna": (760, 900)}, change_items=True),
    Step(areas=[Area(["arm_l"], z=-1, grow=14), Area(["arm_r"], grow=14)],
         spots={"arm_l": (188, 700), "arm_r": (772, 700)}),
]

TOY.first = ["legs", "body"]
TOY.deliveries = [
    Delivery(["head"], arm=3, anchor=(0.5, 0.92), hang=(480, 1000)),
    Delivery(["antenna"], arm=4, anchor=(0.5, 0.85), hang=(600, 1040), scale_rect=1.5,
             arrows=((600, 900), (480, 760))),
    # from the left, held at the shoulder: the claw faces away from it, so it hangs clear beside it
    Delivery(["arm_l"], arm=2, anchor=(0.9, 0.9), hang=(290, 0), z=-1),
    Delivery(["arm_r"], arm=1, anchor=(0.88, 0.85), hang=(700, 0), z=-1),
]
TOY.grab = (0.5, 0.9)
TOY.small_grab = (0.5, 0.9)
TOY.present(papers=["checks", "dots", "zigzag"], ribbons=["blue", "gold", "snow"],
            ornaments=["snowflake", "bauble", "star"])

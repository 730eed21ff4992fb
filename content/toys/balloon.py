"""The hot-air balloon: a wicker basket, the burner with its ropes, a striped envelope, two sandbags
and a flag on top. A teddy bear rides in the basket and a little bird sits on the envelope."""

from toygen import Area, Delivery, Step, Toy
from toykit import (BLUE, GOLD, LIGHT, ORANGE, OUTLINE, RED, SNOW, WARM_RED, WOOD, WOOD_DARK, YELLOW,
                    circle, ellipse, mix, poly, rrect, shade, smooth, tint)

TOY = Toy("balloon", size=(520, 680), ground=672)


def basket(a, look, w, h):
    body = poly([(8, 22), (w - 8, 22), (w - 24, h - 6), (24, h - 6)])
    a.blob(body, WOOD, True, True, rim=10)
    # the weave
    for i in range(1, 4):
        y = 22 + i * (h - 28) / 4.0
        a.line([(12 + i * 4, y), (w - 12 - i * 4, y)], color=shade(WOOD, 0.35), sw=4)
    for i in range(1, 6):
        x = 8 + i * (w - 16) / 6.0
        a.line([(x, 30), (x + (w / 2.0 - x) * 0.12, h - 10)], color=shade(WOOD, 0.25), sw=4)
    a.blob(rrect(2, 6, w - 4, 30, 14), WOOD_DARK, True, True, rim=5)


def burner(a, look, w, h):
    # four ropes from the envelope's mouth down to the basket's rim
    for x0, x1 in ((w * 0.28, 8), (w * 0.42, w * 0.3), (w * 0.58, w * 0.7), (w * 0.72, w - 8)):
        a.line([(x0, 4), (x1, h - 4)], color=OUTLINE, sw=9)
        a.line([(x0, 4), (x1, h - 4)], color=tint(WOOD, 0.5), sw=4)
    # the burner: a little metal can with a flame, left of the middle so the bear can peek out
    cx = w * 0.36
    a.blob(smooth([(cx - 10, 8), (cx + 18, 22), (cx + 16, 46), (cx, 60), (cx - 16, 46), (cx - 18, 22)], tension=0.8),
           ORANGE, YELLOW, True, rim=6)
    a.flat(smooth([(cx - 4, 26), (cx + 8, 36), (cx, 52), (cx - 8, 38)], tension=0.8), LIGHT, outline=None)
    a.blob(rrect(cx - 30, 58, 60, 34, 10), tint(BLUE, 0.35), True, True, rim=5)
    a.bolt(cx - 14, 75, 6)
    a.bolt(cx + 14, 75, 6)


def envelope(a, look, w, h):
    cx = w / 2.0
    outline = smooth([(cx, 6), (w - 30, 80), (w - 6, h * 0.42), (w - 50, h * 0.72), (cx + 62, h - 8),
                      (cx - 62, h - 8), (50, h * 0.72), (6, h * 0.42), (30, 80)], tension=1.0)
    a.blob(outline, RED, True, True, rim=14)
    a.clip_start(outline)
    # gores: gold stripes narrowing to the mouth
    for k in (-2, 0, 2):
        x_top = cx + k * 62
        x_mid = cx + k * 90
        x_bot = cx + k * 26
        gore = smooth([(x_top - 22, -10), (x_mid - 34, h * 0.42), (x_bot - 12, h + 10),
                       (x_bot + 12, h + 10), (x_mid + 34, h * 0.42), (x_top + 22, -10)], tension=0.9)
        a.flat(gore, GOLD, outline=None)
    a.flat(smooth([(40, h * 0.56), (cx, h * 0.62), (w - 40, h * 0.56), (w, h * 0.66), (cx, h * 0.72),
                   (0, h * 0.66)], tension=0.9), WARM_RED, outline=None)
    a.flat(ellipse(cx - 110, h * 0.28, 34, 58), tint(GOLD, 0.55), outline=None, opacity=0.7)
    a.clip_end()
    a.flat(outline, "none")
    a.blob(rrect(cx - 66, h - 26, 132, 24, 10), shade(RED, 0.2), True, None, rim=4, sw=5)


def sandbag(a, look, w, h):
    bag = smooth([(w * 0.5, 26), (w - 8, h * 0.5), (w - 14, h - 10), (14, h - 10), (8, h * 0.5)], tension=0.9)
    a.line([(w * 0.5, 2), (w * 0.5, 30)], color=OUTLINE, sw=8)
    a.line([(w * 0.5, 2), (w * 0.5, 30)], color=tint(WOOD, 0.5), sw=4)
    a.blob(bag, tint(WOOD, 0.45), True, True, rim=8)
    a.blob(rrect(w * 0.5 - 20, 22, 40, 14, 6), WOOD_DARK, None, None, sw=4)
    a.flat(poly([(w * 0.35, h * 0.55), (w * 0.65, h * 0.55)], close=False), "none", sw=4)


def flag(a, look, w, h):
    a.blob(rrect(8, 4, 14, h - 8, 6), WOOD_DARK, True, None, rim=3, sw=4)
    cloth = smooth([(20, 12), (60, 4), (w - 6, 22), (w - 10, 52), (62, 46), (20, 58)], tension=0.7)
    a.blob(cloth, BLUE, True, True, rim=6)
    a.flat(circle(58, 32, 10), GOLD, sw=4)
    a.flat(circle(15, 8, 8), GOLD, sw=4)


def umbrella(a, look, w, h):
    # the spare: pretty, but not part of a balloon
    cx = w / 2.0
    a.line([(cx, 40), (cx, h - 26), (cx - 18, h - 10)], color=OUTLINE, sw=13, curve=False)
    a.line([(cx, 40), (cx, h - 26), (cx - 18, h - 10)], color=WOOD_DARK, sw=6, curve=False)
    canopy = smooth([(6, h * 0.42), (cx, 8), (w - 6, h * 0.42)], close=False)
    scallops = " Q%s,%s %s,%s Q%s,%s %s,%s Q%s,%s %s,%s Z" % (
        w * 0.83, h * 0.32, w * 0.67, h * 0.42, w * 0.5, h * 0.32, w * 0.33, h * 0.42,
        w * 0.17, h * 0.32, 6, h * 0.42)
    a.blob(canopy + scallops, ORANGE, True, True, rim=8)
    a.flat(circle(cx, 8, 7), GOLD, sw=4)


def teddy(a, w, h):
    fur, light = WOOD, tint(WOOD, 0.55)
    a.blob(circle(22, 24, 17), fur, True, True, rim=5)
    a.blob(circle(w - 22, 24, 17), fur, True, True, rim=5)
    a.flat(circle(22, 24, 8), light, outline=None)
    a.flat(circle(w - 22, 24, 8), light, outline=None)
    a.blob(ellipse(w / 2.0, 58, 44, 40), fur, True, True, rim=7)
    a.blob(ellipse(w / 2.0, 72, 18, 13), light, None, None, sw=4)
    a.flat(ellipse(w / 2.0, 66, 7, 5), OUTLINE, outline=None)
    a.eye(w / 2.0 - 17, 50, 6)
    a.eye(w / 2.0 + 17, 50, 6)
    a.flat(circle(w / 2.0 - 30, 66, 6), tint(RED, 0.55), outline=None)
    a.flat(circle(w / 2.0 + 30, 66, 6), tint(RED, 0.55), outline=None)
    a.blob(rrect(w / 2.0 - 40, 92, 80, h - 96, 20), fur, True, True, rim=6)
    # a waving paw
    a.blob(ellipse(w - 12, 100, 11, 16), fur, True, True, rim=4, sw=4)


def bird(a, w, h):
    body = smooth([(14, h * 0.55), (w * 0.45, 12), (w * 0.82, 22), (w - 6, h * 0.5), (w * 0.7, h - 8),
                   (w * 0.3, h - 10)], tension=0.9)
    a.blob(body, SNOW, True, mix(SNOW, BLUE, 0.35), rim=6)
    a.flat(poly([(w - 12, h * 0.38), (w + 0, h * 0.46), (w - 14, h * 0.52)]), ORANGE, sw=4)
    a.eye(w * 0.7, h * 0.38, 5)
    a.blob(smooth([(w * 0.28, h * 0.5), (w * 0.52, h * 0.45), (w * 0.5, h * 0.72), (w * 0.3, h * 0.7)]),
           tint(BLUE, 0.3), None, None, sw=4)
    a.flat(circle(w * 0.58, h * 0.56, 5), tint(RED, 0.55), outline=None)


TOY.part("basket", (170, 540, 180, 132), basket)
TOY.part("burner", (170, 432, 180, 120), burner)
TOY.part("envelope", (40, 8, 440, 436), envelope)
TOY.part("bag_l", (112, 556, 92, 106), sandbag, kind="sandbag")
TOY.part("bag_r", (316, 556, 92, 106), sandbag, kind="sandbag")
TOY.part("flag", (254, 0, 110, 96), flag)
TOY.part("umbrella", (0, 0, 150, 150), umbrella)

TOY.base = ["basket"]
TOY.steps = [
    # the burner and ropes first, then the envelope over them; the umbrella belongs nowhere
    Step(areas=[Area(["burner"], grow=10), Area(["envelope"])],
         spots={"burner": (222, 1000), "envelope": (600, 1040), "umbrella": (215, 330)},
         spare=["umbrella"]),
    # two sandbags (one kind, two places) and the flag, laid out at random
    Step(areas=[Area(["bag_l", "bag_r"], grow=10), Area(["flag"], grow=20)],
         spots={"bag_l": (190, 623), "bag_r": (770, 623), "flag": (770, 960)},
         random=True),
]

TOY.first = ["basket", "bag_l", "bag_r"]
TOY.deliveries = [
    Delivery(["burner"], arm=1, anchor=(0.92, 0.55), hang=(620, 0)),
    Delivery(["envelope"], arm=3, anchor=(0.5, 0.95), hang=(480, 980),
             arrows=((480, 900), (480, 640))),
    Delivery(["flag"], arm=4, anchor=(0.5, 0.9), hang=(620, 1000), scale_rect=1.6),
]
# the bear stands in the basket, behind its rim and the ropes, its head and paw above the rim
TOY.character("teddy", (266, 436, 88, 110), teddy, z=-1)
TOY.character("bird", (350, 40, 92, 70), bird)
TOY.grab = (0.5, 0.97)
TOY.small_grab = (0.5, 0.93)
TOY.present(papers=["stripes", "dots", "stars"], ribbons=["gold", "red", "blue"],
            ornaments=["star", "bell", "heart"])

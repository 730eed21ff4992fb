"""The boat: a red hull with two round portholes of one kind, a white cabin, a tall mast with a
striped sail, and a lifebuoy on the cabin. A penguin captain stands on deck and a seagull rests
on top of the mast."""

from toygen import Area, Delivery, Step, Toy
from toykit import (BLUE, DUSK, GOLD, LIGHT, NIGHT, ORANGE, OUTLINE, RED, SNOW, SNOW_SHADE, WARM_RED, WOOD,
                    WOOD_DARK, YELLOW, circle, ellipse, face, poly, rrect, shade, smooth, tint)

TOY = Toy("boat", size=(600, 600), ground=596)


def hull(a, look, w, h):
    shape = smooth([(4, 12), (w - 4, 12), (w - 40, h - 10), (50, h - 10)], tension=0.25)
    a.blob(shape, RED, True, True, rim=12)
    a.clip_start(shape)
    a.flat(rrect(0, 12, w, 34, 0), SNOW, outline=None)
    a.flat(rrect(0, 46, w, 8, 0), SNOW_SHADE, outline=None)
    a.clip_end()
    a.flat(shape, "none")
    a.blob(rrect(0, 0, w, 24, 10), WOOD, True, True, rim=5)


def porthole(a, look, w, h):
    cx, cy = w / 2.0, h / 2.0
    a.blob(circle(cx, cy, w / 2.0 - 5), GOLD, True, True, rim=7)
    a.flat(circle(cx, cy, w / 2.0 - 18), tint(BLUE, 0.55), sw=5)
    a.flat(ellipse(cx - 9, cy - 9, 8, 5), SNOW, outline=None)


def cabin(a, look, w, h):
    a.blob(rrect(10, 30, w - 20, h - 34, 14), SNOW, True, SNOW_SHADE, rim=10)
    a.blob(rrect(0, 6, w, 34, 12), BLUE, True, True, rim=6)
    a.flat(rrect(w - 90, 62, 60, 46, 12), tint(BLUE, 0.6), sw=5)
    a.flat(rrect(w - 160, 62, 44, 46, 12), tint(BLUE, 0.6), sw=5)


def sail(a, look, w, h):
    mast_x = 40
    a.blob(rrect(mast_x - 10, 14, 20, h - 16, 8), WOOD_DARK, True, True, rim=4)
    cloth = smooth([(mast_x + 14, 30), (w - 20, h * 0.72), (w - 40, h - 60), (mast_x + 14, h - 40)], tension=0.3)
    a.blob(cloth, SNOW, True, SNOW_SHADE, rim=12)
    a.clip_start(cloth)
    for k in range(3):
        y = 120 + k * 90
        a.flat(poly([(0, y), (w, y + 40), (w, y + 80), (0, y + 40)]), tint(BLUE, 0.2), outline=None)
    a.clip_end()
    a.flat(cloth, "none")
    flag = smooth([(mast_x, 10), (mast_x - 10 + 70, 20), (mast_x + 50, 36), (mast_x + 4, 40)], tension=0.5)
    a.blob(flag, WARM_RED, True, True, rim=4, sw=4)
    a.flat(circle(mast_x, 12, 10), GOLD, sw=4)


def lifebuoy(a, look, w, h):
    cx, cy, r = w / 2.0, h / 2.0, w / 2.0 - 6
    ring = "M%s,%s A%s,%s 0 1,0 %s,%s A%s,%s 0 1,0 %s,%s Z M%s,%s A%s,%s 0 1,1 %s,%s A%s,%s 0 1,1 %s,%s Z" % (
        cx - r, cy, r, r, cx + r, cy, r, r, cx - r, cy,
        cx - r * 0.5, cy, r * 0.5, r * 0.5, cx + r * 0.5, cy, r * 0.5, r * 0.5, cx - r * 0.5, cy)
    a.add('<path d="%s" fill="%s" fill-rule="evenodd" stroke="%s" stroke-width="5" stroke-linejoin="round"/>'
          % (ring, SNOW, OUTLINE))
    import math
    for k in range(4):
        t0 = math.radians(k * 90 + 20)
        t1 = math.radians(k * 90 + 70)
        pts = [(cx + r * math.cos(t0), cy + r * math.sin(t0)), (cx + r * math.cos(t1), cy + r * math.sin(t1)),
               (cx + r * 0.5 * math.cos(t1), cy + r * 0.5 * math.sin(t1)),
               (cx + r * 0.5 * math.cos(t0), cy + r * 0.5 * math.sin(t0))]
        a.flat(poly(pts), WARM_RED, sw=4)


def penguin(a, w, h):
    cx = w / 2.0
    a.blob(ellipse(cx, h * 0.56, w / 2.0 - 6, h * 0.42), NIGHT, tint(NIGHT, 0.3), True, rim=6)
    a.flat(ellipse(cx, h * 0.62, w * 0.3, h * 0.32), SNOW, outline=None)
    a.flat(ellipse(cx, h * 0.3, w * 0.3, h * 0.13), SNOW, outline=None)
    face(a, cx, h * 0.3, 0.65)
    a.flat(poly([(cx - 9, h * 0.37), (cx + 9, h * 0.37), (cx, h * 0.45)]), ORANGE, sw=3)
    # a captain's cap
    a.blob(rrect(cx - 30, 4, 60, 26, 10), SNOW, True, SNOW_SHADE, rim=4, sw=4)
    a.flat(rrect(cx - 34, 24, 68, 10, 4), NIGHT, sw=4)
    a.flat(circle(cx, 16, 6), GOLD, sw=3)
    for side in (-1, 1):
        a.flat(ellipse(cx + side * 16, h - 6, 14, 6), ORANGE, sw=3)


def gull(a, w, h):
    a.blob(smooth([(10, h * 0.6), (w * 0.4, 12), (w * 0.8, 18), (w - 6, h * 0.5), (w * 0.6, h - 8), (w * 0.2, h - 12)],
                  tension=0.9), SNOW, True, SNOW_SHADE, rim=5)
    a.flat(poly([(w - 10, h * 0.38), (w + 0, h * 0.46), (w - 12, h * 0.52)]), YELLOW, sw=3)
    a.eye(w * 0.7, h * 0.36, 5)
    a.blob(smooth([(w * 0.2, h * 0.48), (w * 0.55, h * 0.44), (w * 0.46, h * 0.72)]), tint(DUSK, 0.5), None, None, sw=4)


TOY.part("hull", (10, 420, 580, 176), hull)
TOY.part("porthole_l", (100, 474, 90, 90), porthole, kind="porthole")
TOY.part("porthole_r", (410, 474, 90, 90), porthole, kind="porthole")
TOY.part("cabin", (150, 296, 230, 138), cabin)
TOY.part("sail", (250, 0, 260, 430), sail)
TOY.part("lifebuoy", (156, 330, 100, 100), lifebuoy)

TOY.base = ["hull"]
TOY.steps = [
    # two portholes of one kind, and the cabin
    Step(areas=[Area(["porthole_l", "porthole_r"]), Area(["cabin"], grow=10)],
         spots={"porthole_l": (185, 890), "porthole_r": (775, 890), "cabin": (480, 1040)}),
    # the mast stands behind the cabin
    Step(areas=[Area(["sail"], z=-1, grow=10)], spots={"sail": (480, 1020)}),
    Step(areas=[Area(["lifebuoy"], grow=20)], spots={"lifebuoy": (190, 620)}),
]

TOY.first = ["hull", "porthole_l", "porthole_r"]
TOY.deliveries = [
    Delivery(["cabin"], arm=1, anchor=(0.9, 0.6), hang=(640, 0)),
    Delivery(["sail"], arm=4, anchor=(0.12, 0.97), hang=(540, 920), z=-1),
    # from the right: a claw from the left would hide the small ring behind itself
    Delivery(["lifebuoy"], arm=1, anchor=(0.9, 0.5), hang=(260, 0), scale_rect=1.4),
]
TOY.character("penguin", (396, 306, 90, 124), penguin)
TOY.character("gull", (246, 0, 80, 62), gull)
TOY.grab = (0.485, 0.96)
TOY.small_grab = (0.485, 0.95)
TOY.present(papers=["dots", "stripes", "stars"], ribbons=["red", "blue", "snow"],
            ornaments=["bell", "snowflake", "candy"])

#!/usr/bin/env python3
"""Moments of an autoplay run worth a picture, and the contact sheet of those pictures.

  contact_sheet.py moments EVENTS.jsonl          prints "T LABEL" lines: every screen the run passed
                                                 through (the loading screen, the home screen, each
                                                 selector, each toy's three tasks, each celebration)
  contact_sheet.py sheet OUT.png DIR T LABEL...  lays DIR/<n>.png out in a labelled grid
"""
import json
import os
import sys

from PIL import Image, ImageDraw, ImageFont

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "content"))
from toyconfig import LEVELS  # noqa: E402

# Seconds after a screen's arrival when it shows what it is about: the logo, the factory after the
# pan, the parts ready, the arm's part with its arrows, the choices hanging ready (a selector is
# taken once its row rests, when the player reads it).
SETTLE = {"Loading": 2.5, "Home": 5.2, "Selector": 2.5, "GameAScene": 6.0, "GameBScene": 7.0,
          "GameDScene": 9.0}
TASKS = {"GameAScene": "task 1", "GameBScene": "task 2", "GameDScene": "task 4"}
# The night sky after the wrapping: the character hovers this long after task 4 is done.
CELEBRATION = 11.0


def moments(path):
    out = []
    level = None
    selectors = 0
    with open(path, encoding="utf-8") as f:
        for line in f:
            e = json.loads(line)
            if e["type"] == "analytics" and e.get("event", "").startswith("GAME_TASK"):
                level = LEVELS[int(e["params"]["Level"])]
                if e["event"] == "GAME_TASK4_COMPLETED":
                    out.append((e["t"] + CELEBRATION, level + " celebration"))
            if e["type"] != "scene":
                continue
            name = e["name"]
            if name == "Selector":
                selectors += 1
                label = "selector %d" % selectors
            elif name in TASKS:
                label = TASKS[name]  # the toy is named by the next analytics line
            else:
                label = {"Loading": "loading", "Home": "home"}.get(name, name)
            out.append((e["t"] + SETTLE.get(name, 2.0), label, name))
    # A task's toy: its task-played line comes in the scene's own frame, after the scene line.
    named = []
    with open(path, encoding="utf-8") as f:
        events = [json.loads(line) for line in f]
    for m in out:
        if len(m) == 3 and m[2] == "Selector":
            # Once the row rests, as the player read it.
            t0 = m[0] - SETTLE["Selector"]
            rest = next((e["t"] for e in events if e["type"] == "log" and e["t"] >= t0 - 1e-6
                         and e["text"].startswith("autoplay: selector ")), None)
            named.append((rest if rest is not None else m[0], m[1]))
        elif len(m) == 3 and m[2] in TASKS:
            t0 = m[0] - SETTLE[m[2]]
            toy = next((LEVELS[int(e["params"]["Level"])] for e in events
                        if e["type"] == "analytics" and e["t"] >= t0 - 1e-6 and "params" in e
                        and e.get("event", "").endswith("_PLAYED")), "?")
            named.append((m[0], toy + " " + m[1]))
        else:
            named.append((m[0], m[1]))
    named.sort()
    for t, label in named:
        print("%.4f %s" % (t, label.replace(" ", "_")))


def sheet(out, folder, pairs):
    shots = [(pairs[i], pairs[i + 1].replace("_", " ")) for i in range(0, len(pairs), 2)]
    thumb_w, thumb_h, label_h, columns = 180, 320, 22, 8
    rows = (len(shots) + columns - 1) // columns
    page = Image.new("RGB", (columns * thumb_w, rows * (thumb_h + label_h)), (32, 32, 40))
    draw = ImageDraw.Draw(page)
    try:
        font = ImageFont.truetype("DejaVuSans.ttf", 13)
    except OSError:
        font = ImageFont.load_default()
    for i, (t, label) in enumerate(shots):
        x, y = (i % columns) * thumb_w, (i // columns) * (thumb_h + label_h)
        try:
            picture = Image.open("%s/%d.png" % (folder, i)).convert("RGB")
            picture.thumbnail((thumb_w - 4, thumb_h - 4))
            page.paste(picture, (x + (thumb_w - picture.width) // 2, y + 2))
        except OSError:
            draw.text((x + 8, y + thumb_h // 2), "no picture", fill=(255, 120, 120), font=font)
        draw.text((x + 4, y + thumb_h + 3), "%s  %.0fs" % (label, float(t)), fill=(235, 235, 235), font=font)
    page.save(out)


if __name__ == "__main__":
    if len(sys.argv) >= 3 and sys.argv[1] == "moments":
        moments(sys.argv[2])
    elif len(sys.argv) >= 4 and sys.argv[1] == "sheet":
        sheet(sys.argv[2], sys.argv[3], sys.argv[4:])
    else:
        sys.exit(__doc__)

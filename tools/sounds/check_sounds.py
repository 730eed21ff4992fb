#!/usr/bin/python3
"""Checks built sounds the way a player would meet them.

    /usr/bin/python3 tools/sounds/check_sounds.py --dir <Resources>/sounds [--expect name,name,...]

Every .ogg/.mp3 must decode, be neither silent nor clipped (decoded peak at or under -1 dBFS),
run for a length that suits its role, and the song must loop without a click. Prints one line
per problem and exits 1 when there is any.
"""
import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import numpy as np  # noqa: E402

import codec  # noqa: E402
import dsp  # noqa: E402

PEAK_LIMIT_DB = -1.0
SILENT_DB = -45.0  # a peak below this is as good as silence
SAMPLE_RATE = 44100
QUANTUM = 2.0 / 32768  # two steps of 16-bit rounding

# Allowed lengths in seconds. Short effects by default; jingles and the song have their own.
DEFAULT_RANGE = (0.05, 3.0)
RANGES = {
    "end_game": (5.0, 7.0),
    "game_over1": (1.5, 5.0),
    "game_over2": (1.5, 5.0),
    "magical_music_finale_1": (1.5, 5.0),
    "christmas_song": (60.0, 180.0),
}
LOOPING = {"christmas_song"}


def length_range(name):
    return RANGES.get(name, DEFAULT_RANGE)


def loop_join(x):
    """(jump at the join, typical sample-to-sample change near it) for a looping track.

    Typical is the 99th percentile of the changes in the 50 ms on either side of the join, so a
    seamless join sits inside it and a click stands far out.
    """
    mono = x.mean(axis=1) if x.ndim == 2 else x
    jump = abs(mono[0] - mono[-1])
    w = min(len(mono) // 2, dsp.samples(0.05))
    around = np.concatenate([mono[-w:], mono[:w]])
    typical = float(np.percentile(np.abs(np.diff(around)), 99))
    return float(jump), typical


def check_file(path):
    """Returns a list of problems (empty when the file is fine)."""
    name, ext = os.path.splitext(os.path.basename(path))
    try:
        x, rate = codec.decode(path)
    except Exception as e:  # any decoder failure is a finding, not a crash
        return ["%s: does not decode: %s" % (path, e)]
    problems = []
    if rate != SAMPLE_RATE:
        problems.append("%s: sample rate %d, expected %d" % (path, rate, SAMPLE_RATE))
    if x.ndim == 2 and x.shape[1] > 2:
        problems.append("%s: %d channels, expected mono or stereo" % (path, x.shape[1]))
    seconds = len(x) / float(rate or SAMPLE_RATE)
    lo, hi = length_range(name)
    if not lo <= seconds <= hi:
        problems.append("%s: lasts %.2f s, expected %.2f to %.2f s" % (path, seconds, lo, hi))
    peak = dsp.peak_db(x.ravel())
    if peak > PEAK_LIMIT_DB:
        problems.append("%s: peak %.2f dBFS is above %.1f dBFS" % (path, peak, PEAK_LIMIT_DB))
    if peak < SILENT_DB:
        problems.append("%s: silent (peak %.1f dBFS)" % (path, peak))
    if name in LOOPING and len(x) > 2:
        jump, typical = loop_join(x)
        if jump > typical + QUANTUM:
            problems.append("%s: clicks at the loop point (jump %.4f, typical change %.4f)" % (path, jump, typical))
    return problems


def check_dir(folder, expect=()):
    problems = []
    files = sorted(f for f in os.listdir(folder) if f.endswith((".ogg", ".mp3")))
    for f in files:
        problems += check_file(os.path.join(folder, f))
    for want in expect:
        if want not in files:
            problems.append("%s: missing" % os.path.join(folder, want))
    return problems, files


def main(argv=None):
    ap = argparse.ArgumentParser(description="Check built sound files.")
    ap.add_argument("--dir", required=True)
    ap.add_argument("--expect", default="", help="comma-separated file names that must be there")
    args = ap.parse_args(argv)
    if not os.path.isdir(args.dir):
        print("check_sounds: %s: no such folder" % args.dir, file=sys.stderr)
        return 1
    expect = [e.strip() for e in args.expect.split(",") if e.strip()]
    problems, files = check_dir(args.dir, expect)
    for p in problems:
        print("check_sounds: " + p, file=sys.stderr)
    print("check_sounds: %d files, %d problems" % (len(files), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

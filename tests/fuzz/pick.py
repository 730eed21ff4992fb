#!/usr/bin/env python3
"""Picks a few small inputs of a fuzzing round that add the most to the committed seeds.

Usage: pick.py CONTROL_FILE SEEDS_DIR OUT_DIR [MOST [MAX_BYTES [MIN_GAIN]]]

CONTROL_FILE is libFuzzer's merge control file of a merge whose first folder held a copy of the seeds
(so they come first in it): each input's FT line lists the features it reached that no input before it
did. Inputs of at most MAX_BYTES (default 1024) are taken greedily by what they add, at most MOST
(default 8), each adding at least MIN_GAIN features (default 5), and copied to OUT_DIR.
"""
import os
import shutil
import sys


def main():
    control, seeds_dir, out_dir = sys.argv[1:4]
    most, max_bytes, min_gain = (int(a) for a in (sys.argv[4:7] + ["8", "1024", "5"][len(sys.argv[4:7]):]))
    lines = open(control, encoding="utf-8", errors="replace").read().splitlines()
    count = int(lines[0])
    files = lines[2:2 + count]
    features = {}
    for line in lines[2 + count:]:
        if line.startswith("FT "):
            parts = line.split()
            features[files[int(parts[1])]] = set(parts[2:])
    seeds = set(os.listdir(seeds_dir))  # the merge ran on copies of them, so they match by name
    have = set()
    candidates = []
    for path, found in features.items():
        if os.path.basename(path) in seeds:
            have |= found
        elif os.path.exists(path) and os.path.getsize(path) <= max_bytes:
            candidates.append(path)
    os.makedirs(out_dir, exist_ok=True)
    for _ in range(most):
        best = max(candidates, key=lambda p: (len(features[p] - have), -os.path.getsize(p)), default=None)
        if best is None or len(features[best] - have) < min_gain:
            break
        print(f"{os.path.basename(best)} adds {len(features[best] - have)} features ({os.path.getsize(best)} bytes)")
        have |= features[best]
        candidates.remove(best)
        shutil.copy(best, out_dir)


if __name__ == "__main__":
    main()

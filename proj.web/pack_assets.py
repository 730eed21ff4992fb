#!/usr/bin/env python3
"""Packs the content build's Resources for the browser: a mirror of the folder in which every Ogg
Vorbis sound becomes an MP3 (decoded by oggdec, encoded by lame: every major browser plays MP3, not
every one plays Vorbis), then one package file and its loader script by Emscripten's file packager.
Only what changed is converted again; files gone from Resources leave the mirror too."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile


def mirror(resources, out, lame):
    wanted = set()
    for root, _dirs, files in os.walk(resources):
        for name in files:
            src = os.path.join(root, name)
            rel = os.path.relpath(src, resources)
            if name.endswith(".ogg"):
                rel = rel[: -len(".ogg")] + ".mp3"
            dst = os.path.join(out, rel)
            wanted.add(os.path.normpath(dst))
            if os.path.exists(dst) and os.path.getmtime(dst) >= os.path.getmtime(src):
                continue
            os.makedirs(os.path.dirname(dst), exist_ok=True)
            if name.endswith(".ogg"):
                to_mp3(src, dst, lame)
            else:
                shutil.copy2(src, dst)
    for root, _dirs, files in os.walk(out):
        for name in files:
            path = os.path.normpath(os.path.join(root, name))
            if path not in wanted:
                os.remove(path)


def to_mp3(src, dst, lame):
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "sound.wav")
        part = dst + ".part"
        try:
            subprocess.run(["oggdec", "--quiet", "-o", wav, src], check=True)
            # Effects are short: a plain constant rate keeps their start where the game expects it.
            subprocess.run([lame, "--quiet", "--noreplaygain", "-b", "96", wav, part], check=True)
        except (OSError, subprocess.CalledProcessError) as error:
            sys.exit(f"pack_assets: {src}: cannot be made into MP3 ({error})")
        os.replace(part, dst)


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--resources", required=True, help="the content build's Resources folder")
    p.add_argument("--work", required=True, help="where the browser's copy of Resources is kept")
    p.add_argument("--site", required=True, help="the folder the page is served from")
    p.add_argument("--packager", required=True, help="Emscripten's file_packager.py")
    p.add_argument("--lame", default="lame")
    a = p.parse_args()
    if not os.path.isdir(a.resources):
        sys.exit(f"pack_assets: {a.resources}: no such folder (build the content first)")
    tree = os.path.join(a.work, "Resources")
    os.makedirs(tree, exist_ok=True)
    mirror(a.resources, tree, a.lame)
    os.makedirs(a.site, exist_ok=True)
    data = os.path.join(a.site, "toyworkshop.data")
    loader = os.path.join(a.site, "toyworkshop.data.js")
    # Relative paths and a fixed working folder keep the loader script the same from build to build.
    subprocess.run([sys.executable, a.packager, data, "--preload", "Resources@/Resources",
                    "--js-output=" + loader, "--no-node"],
                   cwd=a.work, check=True, stdout=subprocess.DEVNULL)


if __name__ == "__main__":
    main()

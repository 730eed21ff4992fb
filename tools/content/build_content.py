#!/usr/bin/python3
"""Build every asset of the game from content/ into a Resources folder.

    build_content.py --src content --out <Resources> [--cache DIR] [--jobs N]

Steps: sprite sheets from content/sheets/<Sheet>/*.svg, loose images from content/images/*.svg,
the toys from content/toys/*.py (their two sheets and their configuration), then the sounds
through tools/sounds/build_sounds.py. The same sources give byte-identical files, and a file is
only written when its bytes change; the working cache (rasterised pictures, a state file that
remembers what each sheet was built from, the sounds' hashes) keeps an unchanged sheet or sound
from being made again. It lives outside the Resources folder, which ships as it is: by default in
"content-cache" beside it.
"""

import argparse
import concurrent.futures as cf
import hashlib
import json
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import sheetpack  # noqa: E402
import toygen  # noqa: E402

STATE_VERSION = 1


def log(msg):
    print("content: " + msg, flush=True)


def sha1(data):
    return hashlib.sha1(data).hexdigest()


def tool_hash():
    """Changing the packer changes every sheet."""
    with open(os.path.join(HERE, "sheetpack.py"), "rb") as fh:
        return sha1(fh.read())


class Output:
    """Writes files under the Resources folder only when their bytes differ; counts what it wrote."""

    def __init__(self, root):
        self.root = root
        self.written = []

    def write(self, rel, data):
        path = os.path.join(self.root, rel)
        if os.path.exists(path):
            with open(path, "rb") as fh:
                if fh.read() == data:
                    return False
        os.makedirs(os.path.dirname(path), exist_ok=True)
        tmp = path + ".tmp"
        with open(tmp, "wb") as fh:
            fh.write(data)
        os.replace(tmp, path)
        self.written.append(rel)
        return True

    def matches(self, rel, digest):
        path = os.path.join(self.root, rel)
        if not os.path.exists(path):
            return False
        with open(path, "rb") as fh:
            return sha1(fh.read()) == digest


# ----------------------------------------------------------------------------------- jobs

class SheetJob:
    def __init__(self, name, frames, options, origin):
        self.name = name            # sheet name, e.g. "Common0"
        self.frames = frames        # {frame name: svg bytes}
        # {"texture": "png" | "pvr.ccz", "rotate": bool, "trim": bool, "power_of_two": bool}
        self.options = options
        self.origin = origin        # where it came from, for messages

    def key(self, tool):
        h = hashlib.sha1()
        h.update(tool.encode())
        h.update(json.dumps(self.options, sort_keys=True).encode())
        for n in sorted(self.frames):
            h.update(n.encode() + b"\0" + sha1(self.frames[n]).encode())
        return h.hexdigest()


def read_sheet_sources(src):
    jobs = []
    root = os.path.join(src, "sheets")
    if not os.path.isdir(root):
        log("no %s: sheets skipped" % root)
        return jobs
    for name in sorted(os.listdir(root)):
        d = os.path.join(root, name)
        if not os.path.isdir(d):
            continue
        frames = {}
        for fn in sorted(os.listdir(d)):
            if fn.endswith(".svg"):
                with open(os.path.join(d, fn), "rb") as fh:
                    frames[fn[:-4] + ".png"] = fh.read()
        if not frames:
            continue
        options = {"texture": "pvr.ccz", "rotate": True, "trim": True}
        opt_path = os.path.join(d, "sheet.json")
        if os.path.exists(opt_path):
            try:
                with open(opt_path, encoding="utf-8") as fh:
                    options.update(json.load(fh))
            except (OSError, ValueError) as e:
                raise SystemExit("content: %s: cannot read options: %s" % (opt_path, e))
        jobs.append(SheetJob(name, frames, options, d))
    return jobs


def read_images(src):
    out = {}
    root = os.path.join(src, "images")
    if not os.path.isdir(root):
        log("no %s: images skipped" % root)
        return out
    for fn in sorted(os.listdir(root)):
        if fn.endswith(".svg"):
            with open(os.path.join(root, fn), "rb") as fh:
                out[fn[:-4] + ".png"] = fh.read()
    return out


def _pack_worker(name, paths, options):
    from PIL import Image
    images = {}
    for frame, path in paths.items():
        with Image.open(path) as im:
            images[frame] = im.convert("RGBA")
    return sheetpack.build_sheet(name, images, options.get("texture", "pvr.ccz"),
                                 options.get("rotate", True), options.get("trim", True),
                                 options.get("power_of_two", False))


def _raster_worker(svg, cache):
    sheetpack.rasterise(svg, cache)
    return True


def raster_path(cache, svg):
    key = sha1(svg)
    return os.path.join(cache, key[:2], key + ".png")


# ----------------------------------------------------------------------------------- main

def default_cache(out_dir):
    return os.path.join(os.path.dirname(out_dir), "content-cache")


def inside(path, folder):
    path, folder = os.path.realpath(path), os.path.realpath(folder)
    return os.path.commonpath([path, folder]) == folder


def retire_old_cache(out_dir, cache):
    """Older builds kept their cache in <Resources>/.cache, where it would ship with the game. It moves
    to the new place when there is none there yet, so the first build after the change stays cheap."""
    old = os.path.join(out_dir, ".cache")
    if os.path.islink(old) or os.path.isfile(old):
        os.remove(old)
    elif not os.path.isdir(old):
        return
    elif os.path.exists(cache):
        shutil.rmtree(old)
    else:
        os.makedirs(os.path.dirname(cache), exist_ok=True)
        shutil.move(old, cache)
        log("moved the old cache out of the Resources folder to %s" % cache)
        return
    log("removed the old cache %s" % old)


def build(src, out_dir, jobs, sounds=True, cache=None):
    t0 = time.time()
    out = Output(out_dir)
    cache = os.path.abspath(cache) if cache else default_cache(out_dir)
    if inside(cache, out_dir):
        raise ValueError("the cache %s lies inside the Resources folder %s, which ships with the game" %
                         (cache, out_dir))
    retire_old_cache(out_dir, cache)
    raster_cache = os.path.join(cache, "raster")
    state_path = os.path.join(cache, "state.json")
    state = {}
    if os.path.exists(state_path):
        try:
            with open(state_path, encoding="utf-8") as fh:
                state = json.load(fh)
            if state.get("version") != STATE_VERSION:
                state = {}
        except (OSError, ValueError):
            log("%s unreadable: rebuilding everything" % state_path)
            state = {}
    old_state = json.dumps(state, sort_keys=True, indent=1) if state else None
    sheets_state = dict(state.get("sheets", {}))

    sheet_jobs = read_sheet_sources(src)
    images = read_images(src)
    toys = toygen.load_toys(src)
    for toy in toys:
        built = toy.build()
        for sheet_name, frames in sorted(built.sheets.items()):
            sheet_jobs.append(SheetJob(sheet_name, frames, {"texture": "pvr.ccz", "rotate": True, "trim": True},
                                       toy.path))
        out.write("game_config/game_%s.plist" % toy.name, built.config)

    names = [j.name for j in sheet_jobs]
    dup = sorted({n for n in names if names.count(n) > 1})
    if dup:
        raise SystemExit("content: sheet names used twice: %s" % ", ".join(dup))

    tool = tool_hash()
    todo = []
    for job in sheet_jobs:
        key = job.key(tool)
        old = sheets_state.get(job.name)
        if old and old.get("key") == key and all(out.matches(r, d) for r, d in old.get("outputs", {}).items()):
            continue
        todo.append((job, key))

    # Rasterise every picture not seen before (loose images too), in parallel.
    svgs = {}
    for job, _ in todo:
        for svg in job.frames.values():
            svgs[sha1(svg)] = svg
    for svg in images.values():
        svgs[sha1(svg)] = svg
    missing = [s for k, s in sorted(svgs.items()) if not os.path.exists(raster_path(raster_cache, s))]
    if missing:
        with cf.ThreadPoolExecutor(max_workers=jobs) as pool:
            for f in [pool.submit(_raster_worker, s, raster_cache) for s in missing]:
                f.result()
        log("rasterised %d pictures" % len(missing))

    failed = []
    if todo:
        with cf.ProcessPoolExecutor(max_workers=min(jobs, len(todo))) as pool:
            futures = []
            for job, key in todo:
                paths = {fr: raster_path(raster_cache, svg) for fr, svg in job.frames.items()}
                futures.append((job, key, pool.submit(_pack_worker, job.name, paths, job.options)))
            for job, key, fut in futures:
                try:
                    files = fut.result()
                except sheetpack.PackError as e:
                    failed.append("%s: %s" % (job.origin, e))
                    continue
                outputs = {}
                for fn, data in sorted(files.items()):
                    rel = "sd/" + fn
                    out.write(rel, data)
                    outputs[rel] = sha1(data)
                # A sheet whose texture changed kind leaves no stale file of the old kind behind.
                for rel in sorted(set(sheets_state.get(job.name, {}).get("outputs", {})) - set(outputs)):
                    stale = os.path.join(out.root, rel)
                    if os.path.exists(stale):
                        os.remove(stale)
                        log("removed %s" % rel)
                sheets_state[job.name] = {"key": key, "outputs": outputs}
                log("sheet %s: %d frames" % (job.name, len(job.frames)))

    from PIL import Image
    for name, svg in sorted(images.items()):
        with Image.open(raster_path(raster_cache, svg)) as im:
            out.write("sd/" + name, sheetpack.png_bytes(im.convert("RGBA")))

    new_state = json.dumps({"version": STATE_VERSION, "sheets": sheets_state}, sort_keys=True, indent=1)
    if new_state != old_state:
        os.makedirs(cache, exist_ok=True)
        with open(state_path + ".tmp", "w", encoding="utf-8") as fh:
            fh.write(new_state)
        os.replace(state_path + ".tmp", state_path)

    if failed:
        for f in failed:
            print("content: error: " + f, file=sys.stderr)
        return 1

    sound_tool = os.path.join(os.path.dirname(HERE), "sounds", "build_sounds.py")
    if not sounds:
        log("sounds not asked for")
    elif not os.path.isdir(os.path.join(src, "sounds")):
        log("no %s: sounds skipped" % os.path.join(src, "sounds"))
    elif os.path.exists(sound_tool):
        rc = subprocess.call([sys.executable, sound_tool, "--src", os.path.join(src, "sounds"),
                              "--out", os.path.join(out_dir, "sounds"),
                              "--cache", os.path.join(cache, "sounds.json")])
        if rc != 0:
            print("content: error: the sound build failed (%d)" % rc, file=sys.stderr)
            return rc
    else:
        log("no %s: sounds skipped" % sound_tool)

    log("%d files written, %d sheets rebuilt, %.2f s" % (len(out.written), len(todo), time.time() - t0))
    return 0


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--src", required=True, help="the content folder")
    ap.add_argument("--out", required=True, help="the Resources folder to write")
    ap.add_argument("--cache", help="the working cache, outside --out (default: content-cache beside --out)")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--no-sounds", action="store_true", help="leave the sounds out")
    a = ap.parse_args(argv)
    try:
        return build(os.path.abspath(a.src), os.path.abspath(a.out), max(1, a.jobs), not a.no_sounds, a.cache)
    except (toygen.BuildError, sheetpack.PackError, ValueError) as e:
        print("content: error: %s" % e, file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Builds every sound of the game from the sources in content/sounds.

    /usr/bin/python3 tools/sounds/build_sounds.py --src content/sounds --out <Resources>/sounds

Each "<name>.json" there becomes "<name>.ogg" (or "<name>.mp3" for a source that says so). A sound
is rebuilt only when its source, this generator's code or the encoders changed; the hashes live in
a small cache file (by default "<out>/../.cache/sounds.json"). The same sources always give the
same bytes: every random generator is seeded from the sound's name and the encoders run with
fixed settings.
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import subprocess
import sys
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import numpy as np  # noqa: E402

import codec  # noqa: E402
import dsp  # noqa: E402
import music  # noqa: E402
import recipes  # noqa: E402

CACHE_VERSION = 1
# The house level: effects are matched on their loudest moment, the song on its average.
TARGET_LOUDNESS = -16.0
PEAK_CEILING_DB = -1.5   # before encoding; lossy coding may add a little
PEAK_LIMIT_DB = -1.0     # what the decoded file must respect
CODE_FILES = ("build_sounds.py", "codec.py", "dsp.py", "music.py", "recipes.py")


class SourceError(Exception):
    pass


def log(msg):
    print("sounds: " + msg, flush=True)


def warn(msg):
    print("sounds: error: " + msg, file=sys.stderr, flush=True)


def tool_versions():
    out = []
    for cmd in (["oggenc", "--version"], ["lame", "--version"], ["espeak-ng", "--version"], ["sox", "--version"]):
        try:
            r = subprocess.run(cmd, capture_output=True, text=True, timeout=20)
            out.append((r.stdout or r.stderr).splitlines()[0] if (r.stdout or r.stderr) else cmd[0])
        except (OSError, subprocess.SubprocessError):
            out.append(cmd[0] + " missing")
    return "\n".join(out)


def code_hash():
    h = hashlib.sha256()
    for name in CODE_FILES:
        with open(os.path.join(HERE, name), "rb") as f:
            h.update(name.encode() + b"\0" + f.read())
    return h.hexdigest()


def file_sha(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def load_source(path):
    """Returns the parsed source; raises SourceError with a readable reason."""
    try:
        with open(path, "rb") as f:
            raw = f.read()
        data = json.loads(raw.decode("utf-8"))
    except (OSError, UnicodeDecodeError) as e:
        raise SourceError("cannot read it: %s" % e) from None
    except json.JSONDecodeError as e:
        raise SourceError("not valid JSON: %s" % e) from None
    if not isinstance(data, dict):
        raise SourceError("top level must be an object")
    if "layers" not in data and "music" not in data:
        raise SourceError("needs \"layers\" or \"music\"")
    fmt = data.get("format", "ogg")
    if fmt not in ("ogg", "mp3"):
        raise SourceError("format must be ogg or mp3")
    return raw, data


def render(name, data):
    """Source -> float samples ([n] mono or [n, 2] stereo), levelled and faded."""
    seed = zlib.crc32(name.encode("utf-8")) ^ int(data.get("seed", 0))
    rng = np.random.default_rng(seed)
    loop = bool(data.get("loop", False))
    try:
        if "music" in data:
            limit = float(data["length"]) if "length" in data else None
            x, _ = music.render_tracks(data["music"], seed, loop=loop, limit=limit)
            if data.get("mono", False):
                x = x.mean(axis=1)
        else:
            x = recipes.render_layers(data["layers"], rng)
    except (recipes.RecipeError, music.NoteError, KeyError, TypeError) as e:
        raise SourceError(str(e)) from None
    # Keep everything soft at the top: effects a little darker than the music.
    cutoff = float(data.get("lowpass", 0 if "music" in data else 10000))
    if not cutoff:
        pass
    elif x.ndim == 1:
        x = dsp.filt(x, dsp.biquad("lowpass", cutoff, 0.54), dsp.biquad("lowpass", cutoff, 1.31))
    else:
        x = np.stack([dsp.filt(x[:, c], dsp.biquad("lowpass", cutoff, 0.54), dsp.biquad("lowpass", cutoff, 1.31))
                      for c in range(x.shape[1])], axis=1)
    rv = data.get("reverb")
    if rv and not loop:
        if x.ndim == 1:
            x = dsp.reverb(x, float(rv.get("seconds", 0.8)), float(rv.get("mix", 0.15)),
                           float(rv.get("damp", 4000)), seed & 0xFFFF)
    if not loop:
        if "length" in data:
            n = dsp.samples(float(data["length"]))
            x = x[:n] if len(x) >= n else np.concatenate([x, np.zeros((n - len(x),) + x.shape[1:])])
        else:
            x = trim(x)
        x = fade(x, float(data.get("fade_in", 0.002)), float(data.get("fade_out", 0.03)))
    if not len(x) or not np.any(x):
        raise SourceError("renders to silence")
    gain_db = TARGET_LOUDNESS + float(data.get("level_db", 0.0)) - loudness(x, loop)
    x = x * 10 ** (gain_db / 20)
    peak = dsp.peak_db(x)
    if peak > PEAK_CEILING_DB:
        x = x * 10 ** ((PEAK_CEILING_DB - peak) / 20)
    return x


def loudness(x, whole):
    if whole:
        # A long piece: its average, measured in 3-second windows.
        return dsp.loudness_db(x, window=3.0) - 1.0
    return dsp.loudness_db(x, window=0.2)


def trim(x):
    mono = x if x.ndim == 1 else np.abs(x).max(axis=1)
    end = len(dsp.trim_tail(mono, -55.0, 0.02))
    return x[:end]


def fade(x, fade_in, fade_out):
    if x.ndim == 1:
        return dsp.fade_edges(x, fade_in, fade_out)
    return np.stack([dsp.fade_edges(x[:, c], fade_in, fade_out) for c in range(x.shape[1])], axis=1)


def build_one(name, src_path, out_path):
    """Runs in a worker: renders, encodes and checks one sound. Returns a result dict."""
    start = time.monotonic()
    tmp = os.path.join(os.path.dirname(out_path), "." + os.path.basename(out_path) + ".tmp")
    try:
        _, data = load_source(src_path)
        x = render(name, data)
        fmt = data.get("format", "ogg")
        for _ in range(4):
            if fmt == "mp3":
                codec.encode_mp3(x, tmp)
            else:
                codec.encode_ogg(x, tmp, name)
            decoded, _ = codec.decode(tmp, fmt)
            peak = dsp.peak_db(decoded)
            if peak <= PEAK_LIMIT_DB - 0.05:
                break
            x = x * 10 ** ((PEAK_LIMIT_DB - 0.3 - peak) / 20)
        else:
            raise SourceError("peak stays above %.1f dBFS after encoding" % PEAK_LIMIT_DB)
        if data.get("loop") and len(decoded) != len(x):
            # A player that loops the file would hear the encoder's padding as a gap.
            raise SourceError("decodes to %d samples, not the %d of the loop" % (len(decoded), len(x)))
        os.replace(tmp, out_path)
        return {"name": name, "ok": True, "seconds": len(decoded) / dsp.SR, "peak": peak,
                "time": time.monotonic() - start}
    except SourceError as e:
        error = str(e)
    except subprocess.CalledProcessError as e:
        detail = e.stderr.decode("utf-8", "replace").strip() if isinstance(e.stderr, bytes) else ""
        error = "%s failed%s" % (e.cmd[0], (": " + detail) if detail else "")
    except Exception as e:  # a broken source must not take the other sounds down with it
        error = "%s: %s" % (type(e).__name__, e)
    if os.path.exists(tmp):
        os.remove(tmp)
    return {"name": name, "ok": False, "error": error}


def read_cache(path):
    try:
        with open(path, "r", encoding="utf-8") as f:
            data = json.load(f)
        if data.get("version") == CACHE_VERSION and isinstance(data.get("sounds"), dict):
            return data["sounds"]
    except (OSError, ValueError, AttributeError):
        pass
    return {}


def write_cache(path, entries):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        json.dump({"version": CACHE_VERSION, "sounds": entries}, f, indent=1, sort_keys=True)
        f.write("\n")
    os.replace(tmp, path)


def main(argv=None):
    ap = argparse.ArgumentParser(description="Build the game's sounds from their sources.")
    ap.add_argument("--src", required=True, help="folder of sound sources (*.json)")
    ap.add_argument("--out", required=True, help="folder that receives the .ogg/.mp3 files")
    ap.add_argument("--jobs", type=int, default=0, help="worker processes (default: all cores)")
    ap.add_argument("--cache", help="cache file (default: <out>/../.cache/sounds.json)")
    ap.add_argument("--only", help="comma-separated names to build (others are left alone)")
    ap.add_argument("--force", action="store_true", help="rebuild even when nothing changed")
    args = ap.parse_args(argv)

    t0 = time.monotonic()
    src = os.path.abspath(args.src)
    out = os.path.abspath(args.out)
    cache_path = args.cache or os.path.join(os.path.dirname(out), ".cache", "sounds.json")
    if not os.path.isdir(src):
        warn("%s: no such folder" % args.src)
        return 1
    os.makedirs(out, exist_ok=True)

    names = sorted(f[:-5] for f in os.listdir(src) if f.endswith(".json") and not f.startswith("."))
    if args.only:
        wanted = set(n.strip() for n in args.only.split(",") if n.strip())
        unknown = wanted - set(names)
        for n in sorted(unknown):
            warn("%s: no source %s.json" % (args.src, n))
        names = [n for n in names if n in wanted]
    cache = read_cache(cache_path)
    base_key = code_hash() + "\n" + tool_versions()
    failed = 0
    todo = []
    fresh = {}
    for name in names:
        path = os.path.join(src, name + ".json")
        try:
            raw, data = load_source(path)
        except SourceError as e:
            warn("%s: %s" % (path, e))
            failed += 1
            continue
        out_file = name + "." + data.get("format", "ogg")
        key = hashlib.sha256((base_key + "\n" + name + "\n").encode() + raw).hexdigest()
        out_path = os.path.join(out, out_file)
        old = cache.get(name)
        if (not args.force and old and old.get("key") == key and old.get("file") == out_file
                and os.path.isfile(out_path) and file_sha(out_path) == old.get("sha256")):
            fresh[name] = old
            continue
        # The song takes longest: start it first so the short ones fill the other workers.
        todo.append((0 if data.get("format") == "mp3" else 1, name, path, out_path, out_file, key))
    todo.sort()

    # Sounds whose source went away: remove what we made for them.
    if not args.only:
        for name, entry in list(cache.items()):
            if name not in names and isinstance(entry, dict) and entry.get("file"):
                stale = os.path.join(out, os.path.basename(entry["file"]))
                if os.path.isfile(stale):
                    os.remove(stale)
                    log("removed %s (its source is gone)" % entry["file"])
                cache.pop(name, None)

    cores = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else (os.cpu_count() or 2)
    jobs = args.jobs if args.jobs > 0 else cores
    entries = dict(cache)
    entries.update(fresh)
    built = 0
    if todo:
        with concurrent.futures.ProcessPoolExecutor(max_workers=min(jobs, len(todo))) as pool:
            futures = {pool.submit(build_one, name, path, out_path): (name, path, out_path, out_file, key)
                       for _, name, path, out_path, out_file, key in todo}
            for fut in concurrent.futures.as_completed(futures):
                name, path, out_path, out_file, key = futures[fut]
                try:
                    res = fut.result()
                except Exception as e:  # the worker itself died
                    res = {"ok": False, "error": "worker failed: %s" % e}
                if not res["ok"]:
                    warn("%s: %s" % (path, res["error"]))
                    entries.pop(name, None)
                    failed += 1
                    continue
                built += 1
                entries[name] = {"key": key, "file": out_file, "sha256": file_sha(out_path)}
                log("built %-30s %6.2f s  peak %5.1f dBFS  (%.1f s)" % (out_file, res["seconds"], res["peak"], res["time"]))
    if todo or fresh.keys() != cache.keys():
        write_cache(cache_path, entries)
    log("%d built, %d up to date, %d failed in %.1f s" % (built, len(fresh), failed, time.monotonic() - t0))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

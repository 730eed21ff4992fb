"""Sound recipes: each turns a small dict of parameters into mono samples.

A sound source is a list of layers; each layer names a recipe ("type") and may be shifted in time
("at", seconds) and in level ("gain_db"). Parameters left out take the defaults written here.
"""
import os
import shutil
import subprocess
import tempfile
import wave

import numpy as np

import dsp
import music
from dsp import SR


class RecipeError(ValueError):
    pass


def _num(p, key, default):
    v = p.get(key, default)
    if isinstance(v, bool) or not isinstance(v, (int, float)):
        raise RecipeError("%s must be a number" % key)
    return float(v)


def _points(p, key, default):
    pts = p.get(key, default)
    try:
        pts = [(float(a), float(b)) for a, b in pts]
    except (TypeError, ValueError):
        raise RecipeError("%s must be a list of [time, value] pairs" % key) from None
    if not pts:
        raise RecipeError("%s is empty" % key)
    return pts


def _curve_end(*curves):
    return max(max(t for t, _ in c) for c in curves)


def click(p, rng):
    """Wooden click: a handful of quickly damped wood modes and a tiny noise tick."""
    freq = _num(p, "freq", 1700)
    decay = _num(p, "decay", 0.018)
    n = dsp.samples(_num(p, "length", 0.09))
    ratios = p.get("ratios", [1.0, 1.63, 2.42, 3.3])
    amps = [1.0, 0.55, 0.3, 0.15][:len(ratios)]
    x = dsp.partials(n, freq, ratios, amps, [decay / (1 + 0.6 * i) for i in range(len(ratios))],
                     phases=rng.uniform(0, 0.5, len(ratios)))
    m = min(n, dsp.samples(0.003))
    tick = np.zeros(n)
    tick[:m] = rng.standard_normal(m) * np.linspace(1, 0, m)
    x += _num(p, "tick", 0.3) * dsp.bandpass(tick, freq * 2.2, 0.8)
    return x * dsp.env_perc(n, 0.0007, 10.0)


def pop(p, rng):
    """Bubble pop: a sine whose pitch shoots up as it fades, like a bubble's ring."""
    f0 = _num(p, "f0", 500)
    f1 = _num(p, "f1", 1400)
    dur = _num(p, "length", 0.16)
    n = dsp.samples(dur)
    t = np.arange(n) / SR
    f = f0 * (f1 / f0) ** np.clip(t / dur, 0, 1) ** _num(p, "bend", 0.7)
    x = np.sin(dsp.phase_of(f)) * dsp.env_perc(n, 0.002, _num(p, "decay", 0.05))
    noise = _num(p, "noise", 0.0)
    if noise:
        burst = rng.standard_normal(n) * dsp.env_perc(n, 0.001, 0.012)
        x += noise * dsp.bandpass(burst, f0 * 2, 0.7)
    return x


def tone(p, rng):
    """A tone that follows pitch and loudness curves, with harmonics and vibrato.

    Boings, wobbles, soft toots and motor hums are all this with different curves.
    """
    pitch = _points(p, "pitch", [[0, 440]])
    amp = _points(p, "amp", [[0, 0], [0.01, 1], [0.3, 0]])
    dur = _num(p, "length", _curve_end(pitch, amp))
    n = dsp.samples(dur)
    t = np.arange(n) / SR
    f = np.exp(dsp.interp_curve([(a, np.log(b)) for a, b in pitch], n))
    vib = p.get("vibrato")
    if vib:
        depth = float(vib.get("depth", 0.03))
        rate = float(vib.get("rate", 6.0))
        onset = float(vib.get("onset", 0.0))
        grow = np.clip((t - onset) / 0.1, 0, 1) if onset else 1.0
        f = f * (1 + depth * grow * np.sin(2 * np.pi * rate * t))
    ph = dsp.phase_of(f)
    harm = p.get("harmonics", [1.0])
    x = np.zeros(n)
    for k, a in enumerate(harm, start=1):
        x += float(a) * np.sin(k * ph)
    trem = p.get("tremolo")
    if trem:
        x *= 1 - float(trem.get("depth", 0.3)) * (0.5 + 0.5 * np.sin(2 * np.pi * float(trem.get("rate", 8)) * t))
    x *= dsp.interp_curve(amp, n)
    if "lowpass" in p:
        x = dsp.lowpass(x, _num(p, "lowpass", 3000))
    return x


def noise(p, rng):
    """Filtered noise whose band and loudness glide: whooshes, puffs, steam, rumble."""
    center = _points(p, "center", [[0, 800], [0.5, 2500]])
    amp = _points(p, "amp", [[0, 0], [0.2, 1], [0.5, 0]])
    width = _num(p, "width", 1.2)
    dur = _num(p, "length", _curve_end(center, amp))
    n = dsp.samples(dur)
    cts = np.array([c[0] for c in center])
    cvs = np.log(np.array([c[1] for c in center]))

    def centre_at(times):
        return np.exp(np.interp(times, cts, cvs))

    x = dsp.shaped_noise(n, rng, dsp.band_gain(centre_at, width))
    return x * dsp.interp_curve(amp, n)


def ratchet(p, rng):
    """Cog teeth: clicks that slow down like a wheel coming to rest (sine-out spin)."""
    dur = _num(p, "length", 1.2)
    count = int(_num(p, "count", 16))
    freq = _num(p, "freq", 2400)
    ease = p.get("ease", "sine_out")
    n = dsp.samples(dur + 0.1)
    out = np.zeros(n)
    # Tooth k passes when the wheel's turned share reaches k / count.
    shares = (np.arange(count) + 0.5) / count
    if ease == "sine_out":
        times = np.arcsin(shares) * 2 / np.pi * dur
    elif ease == "linear":
        times = shares * dur
    else:
        raise RecipeError("ease must be sine_out or linear")
    sub = {"freq": freq, "decay": _num(p, "decay", 0.012), "length": 0.05, "tick": 0.5,
           "ratios": [1.0, 1.48, 2.21]}
    for k, t0 in enumerate(times):
        sub["freq"] = freq * rng.uniform(0.94, 1.06)
        c = click(sub, rng) * rng.uniform(0.75, 1.0)
        out = dsp.mix_into(out, c, dsp.samples(t0))
    hum = _num(p, "whirr", 0.0)
    if hum:
        w = dsp.shaped_noise(n, rng, dsp.band_gain(freq * 0.25, 0.8))
        out += hum * w * dsp.env_ar(n, 0.02, dur * 0.8, hold=dur * 0.1)
    return out


def chimes(p, rng):
    """Random strikes on tuned bars, like wind chimes or a shower of sparkles."""
    notes = p.get("notes", ["C6", "D6", "E6", "G6", "A6"])
    inst = p.get("instrument", "celesta")
    if inst not in music.INSTRUMENTS:
        raise RecipeError("unknown instrument %r" % inst)
    count = int(_num(p, "count", 8))
    dur = _num(p, "length", 1.2)
    spread = _num(p, "spread", dur * 0.6)
    order = p.get("order", "random")
    try:
        freqs = [music.note_freq(x) for x in notes]
    except music.NoteError as e:
        raise RecipeError(str(e)) from None
    out = np.zeros(dsp.samples(dur))
    for k in range(count):
        if order == "up":
            f = freqs[k % len(freqs)] * 2 ** (k // len(freqs))
            t0 = spread * k / max(count - 1, 1)
        else:
            f = freqs[int(rng.integers(len(freqs)))]
            t0 = float(rng.uniform(0, spread)) if k else 0.0
        x = music.INSTRUMENTS[inst](f, 0.05, float(rng.uniform(0.55, 1.0)), rng)
        out = dsp.mix_into(out, x, dsp.samples(t0))
    return out[:dsp.samples(dur)] * dsp.env_ar(dsp.samples(dur), 0.001, 0.25)


def rustle(p, rng):
    """Paper crinkle: many tiny bright crackles whose density follows a curve."""
    dur = _num(p, "length", 0.8)
    density = _points(p, "density", [[0, 0], [0.1, 1], [0.6, 1], [0.8, 0]])
    rate = _num(p, "rate", 90)  # crackles per second at full density
    n = dsp.samples(dur)
    out = np.zeros(n)
    dens = dsp.interp_curve(density, n)
    expected = rate * dens.sum() / SR
    times = np.sort(rng.choice(n, size=max(1, int(expected * 1.0)), p=dens / dens.sum()))
    base = rng.standard_normal(dsp.samples(0.03))
    for t0 in times:
        m = dsp.samples(float(rng.uniform(0.003, 0.02)))
        seg = np.roll(base, int(rng.integers(len(base))))[:m] * np.exp(-np.arange(m) / (m / 3 + 1))
        seg = dsp.bandpass(seg, float(rng.uniform(1800, 7000)), 1.5) * float(rng.uniform(0.3, 1.0))
        out = dsp.mix_into(out, seg, int(t0))
    bed = dsp.shaped_noise(len(out), rng, dsp.band_gain(3000, 1.5)) * 0.08
    return (out + bed * dsp.pad_to(dens, len(out)))[:n]


def conveyor(p, rng):
    """A soft belt: a low rolling rumble, a gentle motor hum and the bump of each belt joint."""
    dur = _num(p, "length", 2.95)
    n = dsp.samples(dur)
    t = np.arange(n) / SR
    roll = dsp.shaped_noise(n, rng, dsp.band_gain(180, 1.0))
    roll *= 1 + 0.35 * np.sin(2 * np.pi * _num(p, "roll_rate", 7.0) * t)
    hum_f = _num(p, "hum", 95)
    hum = np.sin(2 * np.pi * hum_f * t) + 0.4 * np.sin(4 * np.pi * hum_f * t) + 0.15 * np.sin(6 * np.pi * hum_f * t)
    x = 0.8 * roll + 0.25 * hum
    step = _num(p, "joint_every", 0.375)
    sub = {"freq": _num(p, "joint_freq", 520), "decay": 0.03, "length": 0.1, "tick": 0.15}
    k = 0
    while k * step < dur - 0.1:
        x = dsp.mix_into(x, click(sub, rng) * 0.9, dsp.samples(k * step + 0.05))
        k += 1
    x = dsp.lowpass(x[:n], 2500)
    return x * dsp.env_ar(n, _num(p, "fade_in", 0.15), _num(p, "fade_out", 0.3))


def servo(p, rng):
    """A friendly robot-arm motor: a soft whirr whose pitch follows the arm's speed."""
    dur = _num(p, "length", 1.5)
    n = dsp.samples(dur)
    t = np.arange(n) / SR
    speed = np.sin(np.pi * np.clip(t / dur, 0, 1)) ** 0.6  # eased in and out like the move
    f = _num(p, "low", 110) + (_num(p, "high", 180) - _num(p, "low", 110)) * speed
    ph = dsp.phase_of(f)
    x = np.sin(ph) + 0.5 * np.sin(2 * ph) + 0.25 * np.sin(3 * ph) + 0.12 * np.sin(5 * ph)
    gear = 0.12 * np.sin(dsp.phase_of(f * _num(p, "gear", 7.0)))
    hiss = dsp.shaped_noise(n, rng, dsp.band_gain(1400, 1.0)) * 0.08
    x = dsp.lowpass(x + gear, 2200) + hiss
    return x * (0.35 + 0.65 * speed) * dsp.env_ar(n, 0.08, 0.15)


def notes(p, rng):
    """A short melody or arpeggio with the music instruments (mono)."""
    piece = {"tempo": p.get("tempo", 120), "tracks": p.get("tracks", []), "phrases": p.get("phrases", {}),
            "reverb": p.get("reverb", {"mix": 0.0})}
    if "beats_per_bar" in p:
        piece["beats_per_bar"] = p["beats_per_bar"]
    if not isinstance(piece["tracks"], list) or not piece["tracks"]:
        raise RecipeError("notes needs a non-empty list of tracks")
    try:
        stereo, _ = music.render_tracks(piece, int(rng.integers(1 << 30)))
    except (music.NoteError, KeyError) as e:
        raise RecipeError(str(e)) from None
    return stereo.mean(axis=1)


def _read_wav(path):
    with wave.open(path, "rb") as w:
        ch, width, rate, frames = w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()
        raw = w.readframes(frames)
    if width != 2 or rate != SR:
        raise RecipeError("unexpected voice wav format (%d bytes, %d Hz)" % (width, rate))
    x = np.frombuffer(raw, dtype="<i2").astype(float) / 32768.0
    return x.reshape(-1, ch).mean(axis=1)


def voice(p, rng):
    """Santa speaking: the speech synthesiser with a low voice, then warmed up by sox."""
    text = p.get("text")
    if not isinstance(text, str) or not text.strip():
        raise RecipeError("voice needs a text")
    for tool in ("espeak-ng", "sox"):
        if not shutil.which(tool):
            raise RecipeError("%s is not installed" % tool)
    args = ["espeak-ng", "-v", str(p.get("voice", "en-us")), "-p", str(int(_num(p, "pitch", 15))),
            "-s", str(int(_num(p, "speed", 135))), "-a", "120", "-g", str(int(_num(p, "gap", 2)))]
    with tempfile.TemporaryDirectory(prefix="voice") as tmp:
        raw = os.path.join(tmp, "raw.wav")
        warm = os.path.join(tmp, "warm.wav")
        # The text goes in on stdin, never on the command line.
        subprocess.run(args + ["-w", raw, "--stdin"], input=text.encode("utf-8"), check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        chain = ["pitch", str(int(_num(p, "shift_cents", -250))),
                 "bass", str(_num(p, "bass_db", 6)), "140",
                 "treble", str(_num(p, "treble_db", -5)),
                 "reverb", str(int(_num(p, "room", 22))), "50", "40"]
        subprocess.run(["sox", "-R", "-q", raw, "-r", str(SR), "-b", "16", "-c", "1", warm] + chain +
                       ["rate", str(SR)], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        x = _read_wav(warm)
    # Speech starts and ends with a little silence of its own: trim it to the voice.
    level = np.abs(x)
    above = np.nonzero(level > level.max() * 0.02)[0]
    if len(above):
        x = x[max(0, above[0] - dsp.samples(0.01)):above[-1] + dsp.samples(0.15)]
    return x


RECIPES = {
    "click": click, "pop": pop, "tone": tone, "noise": noise, "ratchet": ratchet, "chimes": chimes,
    "rustle": rustle, "conveyor": conveyor, "servo": servo, "notes": notes, "voice": voice,
}


def render_layers(layers, rng):
    if not isinstance(layers, list) or not layers:
        raise RecipeError("a sound needs a non-empty list of layers")
    out = np.zeros(0)
    for i, layer in enumerate(layers):
        if not isinstance(layer, dict):
            raise RecipeError("layer %d is not an object" % (i + 1))
        kind = layer.get("type")
        if kind not in RECIPES:
            raise RecipeError("layer %d: unknown type %r" % (i + 1, kind))
        try:
            x = RECIPES[kind](layer, rng)
            at = _num(layer, "at", 0.0)
            gain = 10 ** (_num(layer, "gain_db", 0.0) / 20)
        except RecipeError as e:
            raise RecipeError("layer %d (%s): %s" % (i + 1, kind, e)) from None
        out = dsp.mix_into(out, x * gain, dsp.samples(at))
    return out

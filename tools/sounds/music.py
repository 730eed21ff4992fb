"""Instruments and a tiny note-list sequencer for the jingles and the song.

A note list is text: tokens separated by blanks, "|" marks bars (checked against the bar length
when one is given). A token is PITCH:BEATS with an optional @VELOCITY, e.g. "E5:1", "G4:0.5@0.7",
"C4+E4+G4:4" (a chord), "r:1" (a rest) or "x:1" (an unpitched hit for drums). "$name" inserts a
named phrase and "$name*4" inserts it four times.
"""
import re

import numpy as np

import dsp
from dsp import SR

NOTE_RE = re.compile(r"^([A-Ga-g])([#b]?)(-?\d)$")
SEMITONES = {"c": 0, "d": 2, "e": 4, "f": 5, "g": 7, "a": 9, "b": 11}


class NoteError(ValueError):
    pass


def note_freq(name):
    m = NOTE_RE.match(name)
    if not m:
        raise NoteError("bad pitch %r" % name)
    letter, acc, octave = m.groups()
    semi = SEMITONES[letter.lower()] + {"#": 1, "b": -1, "": 0}[acc]
    midi = 12 * (int(octave) + 1) + semi
    return 440.0 * 2 ** ((midi - 69) / 12)


def expand(text, phrases, depth=0):
    if depth > 8:
        raise NoteError("phrases nest too deeply")
    out = []
    for tok in text.split():
        if tok.startswith("$"):
            name, _, times = tok[1:].partition("*")
            if name not in phrases:
                raise NoteError("unknown phrase %r" % name)
            try:
                count = int(times) if times else 1
            except ValueError:
                raise NoteError("bad repeat in %r" % tok) from None
            for _ in range(count):
                out.extend(expand(phrases[name], phrases, depth + 1))
        else:
            out.append(tok)
    return out


def parse_notes(text, phrases=None, beats_per_bar=None):
    """Returns [(start_beat, [freqs] or None for a hit, beats, velocity)] and the total beats."""
    events = []
    pos = 0.0
    bar_start = 0.0
    bar_no = 1
    for tok in expand(text, phrases or {}):
        if tok == "|":
            if beats_per_bar and abs(pos - bar_start - beats_per_bar) > 1e-6:
                raise NoteError("bar %d holds %g beats, not %g" % (bar_no, pos - bar_start, beats_per_bar))
            bar_start = pos
            bar_no += 1
            continue
        head, sep, beats = tok.partition(":")
        if not sep:
            raise NoteError("token %r has no ':beats'" % tok)
        vel = 1.0
        if "@" in beats:
            beats, v = beats.split("@", 1)
            try:
                vel = float(v)
            except ValueError:
                raise NoteError("bad velocity in %r" % tok) from None
        try:
            length = float(beats)
        except ValueError:
            raise NoteError("bad length in %r" % tok) from None
        if length <= 0:
            raise NoteError("length must be positive in %r" % tok)
        if head.lower() == "x":
            events.append((pos, None, length, vel))
        elif head.lower() != "r":
            events.append((pos, [note_freq(p) for p in head.split("+")], length, vel))
        pos += length
    return events, pos


# ---- instruments: fn(freq, seconds, velocity, rng) -> mono samples including the ring -------

def _ring_len(seconds, cap):
    """Samples for a ringing note, cut short when the piece ends sooner anyway."""
    return dsp.samples(min(seconds, cap) if cap else seconds)


def _mallet(n, rng, bright=6000.0, length=0.004):
    m = min(n, dsp.samples(length))
    click = np.zeros(n)
    click[:m] = rng.standard_normal(m) * np.exp(-np.arange(m) / (m / 4 + 1))
    return dsp.lowpass(click, bright)


def glock(freq, sec, vel, rng, cap=None):
    """Glockenspiel-like bar: a strong fundamental and a few bright inharmonic partials."""
    ring = 1.4 * (523.0 / freq) ** 0.3
    n = _ring_len(sec + ring * 4.0, cap)
    x = dsp.partials(n, freq, [1.0, 2.0, 2.756, 5.404, 8.933],
                     [1.0, 0.08, 0.32, 0.12, 0.04],
                     [ring, ring * 0.4, ring * 0.3, ring * 0.12, ring * 0.06])
    x += 0.25 * _mallet(n, rng)
    return x * dsp.env_perc(n, 0.001, 10.0) * vel


def celesta(freq, sec, vel, rng, cap=None):
    ring = 0.9 * (523.0 / freq) ** 0.4
    n = _ring_len(sec + ring * 4.0, cap)
    x = dsp.partials(n, freq, [1.0, 2.0, 3.0, 4.02],
                     [1.0, 0.25, 0.06, 0.12], [ring, ring * 0.45, ring * 0.3, ring * 0.2])
    return x * dsp.env_perc(n, 0.002, 10.0) * vel


def bell(freq, sec, vel, rng, cap=None):
    """A round church-like bell (hum, prime, tierce, quint, nominal) for big moments."""
    ring = 2.2 * (440.0 / freq) ** 0.5
    n = _ring_len(sec + ring * 3.5, cap)
    x = dsp.partials(n, freq, [0.5, 1.0, 1.19, 1.5, 2.0, 2.74, 3.0],
                     [0.35, 1.0, 0.45, 0.25, 0.35, 0.12, 0.08],
                     [ring * 1.2, ring, ring * 0.7, ring * 0.5, ring * 0.4, ring * 0.25, ring * 0.2])
    x += 0.15 * _mallet(n, rng, 4000.0)
    return x * dsp.env_perc(n, 0.002, 10.0) * vel


def pluck(freq, sec, vel, rng, cap=None):
    """Harp-like plucked string: bright harmonics that fade faster than the fundamental."""
    ring = 1.0 * (220.0 / freq) ** 0.35
    n = _ring_len(sec + ring * 4.0, cap)
    k = np.arange(1, 11)
    amps = 1.0 / k ** 1.4 * (1 + 0.3 * np.sin(k * 1.7))
    decays = ring / (1 + 0.55 * (k - 1))
    ratios = k * (1 + 0.0004 * k * k)
    x = dsp.partials(n, freq, ratios, amps, decays, phases=rng.uniform(0, 0.3, len(k)))
    return x * dsp.env_perc(n, 0.003, 10.0) * vel


def bass(freq, sec, vel, rng):
    """Soft round bass: mostly sine, gently plucked, released at the end of the note."""
    n = dsp.samples(sec + 0.12)
    t = np.arange(n) / SR
    x = np.sin(2 * np.pi * freq * t) + 0.22 * np.sin(4 * np.pi * freq * t) + 0.06 * np.sin(6 * np.pi * freq * t)
    e = dsp.env_perc(n, 0.008, 0.9)
    gate = np.clip((sec + 0.1 - t) / 0.1, 0, 1)
    return x * e * gate * vel


def pad(freq, sec, vel, rng):
    """Warm, quiet organ-like pad for chords: two slightly detuned soft tones."""
    n = dsp.samples(sec + 0.35)
    t = np.arange(n) / SR
    x = np.zeros(n)
    for det in (-0.0025, 0.0025):
        f = freq * (1 + det)
        for h, a in ((1, 1.0), (2, 0.35), (3, 0.12), (4, 0.05)):
            x += a * np.sin(2 * np.pi * f * h * t + h * det * 400)
    env = dsp.env_ar(n, 0.09, 0.3, hold=max(0.0, sec - 0.09))
    return x * env * vel * 0.5


def flute(freq, sec, vel, rng):
    """Breathy soft lead with a little vibrato that grows in."""
    n = dsp.samples(sec + 0.1)
    t = np.arange(n) / SR
    vib = 1 + 0.004 * np.sin(2 * np.pi * 5.2 * t) * np.clip(t / 0.3, 0, 1)
    ph = dsp.phase_of(freq * vib)
    x = np.sin(ph) + 0.18 * np.sin(2 * ph) + 0.05 * np.sin(3 * ph)
    breath = dsp.bandpass(rng.standard_normal(n), freq * 2, 2.0) * 0.05
    env = dsp.env_ar(n, 0.035, 0.09, hold=max(0.0, sec - 0.035))
    return (x + breath) * env * vel


def kick(freq, sec, vel, rng):
    """Soft felt kick: a short low thump, no click."""
    n = dsp.samples(0.35)
    t = np.arange(n) / SR
    f = 48 + 70 * np.exp(-t / 0.03)
    x = np.sin(dsp.phase_of(f)) * dsp.env_perc(n, 0.003, 0.11)
    return dsp.lowpass(x, 400) * vel


def block(freq, sec, vel, rng):
    """Wooden block tock for the off-beats."""
    n = dsp.samples(0.12)
    x = dsp.partials(n, 1250.0, [1.0, 1.58, 2.34], [1.0, 0.5, 0.25], [0.025, 0.014, 0.008])
    x += 0.2 * _mallet(n, rng, 3000.0, 0.002)
    return x * vel


def shaker(freq, sec, vel, rng):
    n = dsp.samples(0.09)
    x = dsp.highpass(rng.standard_normal(n), 5000.0) * dsp.env_perc(n, 0.012, 0.025)
    return x * vel * 0.5


def sleigh(freq, sec, vel, rng):
    """One shake of sleigh bells: a cluster of tiny bright jingles, slightly spread in time."""
    n = dsp.samples(0.32)
    x = np.zeros(n)
    hits = 9
    for i in range(hits):
        start = dsp.samples(abs(rng.normal(0.0, 0.018)))
        base = rng.uniform(2600, 4200)
        m = n - start
        ring = rng.uniform(0.05, 0.11)
        j = dsp.partials(m, base, [1.0, 1.47, 2.09, 2.56], [1.0, 0.7, 0.5, 0.3],
                         [ring, ring * 0.8, ring * 0.6, ring * 0.5], phases=rng.uniform(0, 6.28, 4))
        x[start:] += j * rng.uniform(0.5, 1.0)
    x += 0.3 * dsp.highpass(rng.standard_normal(n), 6000) * dsp.env_perc(n, 0.004, 0.03)
    return x / hits * 2.2 * vel


INSTRUMENTS = {
    "glock": glock, "celesta": celesta, "bell": bell, "pluck": pluck, "bass": bass, "pad": pad,
    "flute": flute, "kick": kick, "block": block, "shaker": shaker, "sleigh": sleigh,
}


DRUMS = {"kick", "block", "shaker", "sleigh"}
RINGING = {"glock", "celesta", "bell", "pluck"}


class Renderer:
    """Renders note events, reusing identical notes (the song repeats a lot)."""

    def __init__(self, seed):
        self.seed = seed
        self.cache = {}

    def note(self, inst, freq, sec, vel, variant, room=None):
        """One note at velocity 1 scaled by vel; `room` is how long the piece still runs."""
        # Loudness is a plain gain, and drums ring the same whatever their written length.
        cap = None
        if inst in RINGING and room is not None:
            cap = np.ceil(room * 4) / 4 + 0.25
        key = (inst, round(freq, 3), 0.0 if inst in DRUMS else round(sec, 4), variant, cap)
        if key not in self.cache:
            rng = np.random.default_rng([self.seed, variant, int(freq * 10), len(inst)])
            if cap is not None:
                x = INSTRUMENTS[inst](freq, sec, 1.0, rng, cap)
            else:
                x = INSTRUMENTS[inst](freq, sec, 1.0, rng)
            # The ring is cut where it is already quiet; fade that cut so it never ticks.
            self.cache[key] = dsp.fade_edges(x, 0.0, min(0.5, len(x) / SR * 0.3))
        return self.cache[key] * vel


def render_tracks(piece, rng_seed, loop=False, limit=None):
    """Renders a music source to (stereo samples [n, 2], loop length in samples or None).

    With loop set, everything that rings past the end (note tails, the room) is folded back onto
    the start, so the last bar flows into the first without a seam.
    """
    tempo = float(piece.get("tempo", 120))
    beat = 60.0 / tempo
    bpb = piece.get("beats_per_bar")
    phrases = piece.get("phrases", {})
    renderer = Renderer(rng_seed)
    parsed = []
    total_beats = 0.0
    for i, tr in enumerate(piece["tracks"]):
        inst = tr.get("instrument")
        if inst not in INSTRUMENTS:
            raise NoteError("track %d: unknown instrument %r" % (i + 1, inst))
        try:
            events, beats = parse_notes(tr["notes"], phrases, bpb)
        except NoteError as e:
            raise NoteError("track %d (%s): %s" % (i + 1, inst, e)) from None
        parsed.append((tr, events))
        total_beats = max(total_beats, beats)
    total_beats = float(piece.get("length_beats", total_beats))
    length = dsp.samples(total_beats * beat)
    left = np.zeros(length)
    right = np.zeros(length)
    for tr, events in parsed:
        inst = tr["instrument"]
        gain = 10 ** (float(tr.get("gain_db", 0.0)) / 20)
        pan = float(tr.get("pan", 0.0))
        lg, rg = np.cos((pan + 1) * np.pi / 4), np.sin((pan + 1) * np.pi / 4)
        variants = int(tr.get("variants", 1))
        semis = float(tr.get("transpose", 0))
        for k, (start, freqs, beats, vel) in enumerate(events):
            t0 = start
            off = dsp.samples(t0 * beat)
            sec = beats * beat * float(tr.get("legato", 1.0))
            for f in (freqs or [0.0]):
                room = None if limit is None else max(0.05, limit - t0 * beat)
                x = renderer.note(inst, f * 2 ** (semis / 12), sec, vel, k % variants, room) * gain
                left = dsp.mix_into(left, x * lg, off)
                right = dsp.mix_into(right, x * rg, off)
    out = np.stack([left, right], axis=1)
    rv = piece.get("reverb", {})
    mix = float(rv.get("mix", 0.18))
    if mix > 0:
        wet = []
        for ch, seed in ((0, 11), (1, 12)):
            wet.append(dsp.reverb(out[:, ch], float(rv.get("seconds", 1.6)), mix, float(rv.get("damp", 3500)), seed))
        n = max(len(w) for w in wet)
        out = np.stack([dsp.pad_to(w, n) for w in wet], axis=1)
    if loop:
        folded = out[:length].copy()
        extra = out[length:]
        while len(extra):
            m = min(len(extra), length)
            folded[:m] += extra[:m]
            extra = extra[m:]
        return folded, length
    return out, None

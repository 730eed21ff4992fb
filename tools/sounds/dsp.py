"""Small signal toolbox for the sound build: oscillators, envelopes, filters, noise, reverb.

Everything works on float64 numpy arrays at SR samples per second. Filters are applied in the
frequency domain (no scipy here), which is exact for our short sounds once the signal is padded
long enough for the filter's ring to die out.
"""
import numpy as np

SR = 44100


def samples(seconds):
    return max(0, int(round(seconds * SR)))


def time_axis(seconds):
    return np.arange(samples(seconds)) / SR


def pad_to(x, n):
    if len(x) >= n:
        return x[:n]
    return np.concatenate([x, np.zeros(n - len(x))])


def mix_into(dst, src, offset):
    """Adds src into dst starting at sample offset, growing dst when needed. Returns dst."""
    end = offset + len(src)
    if end > len(dst):
        dst = pad_to(dst, end)
    dst[offset:end] += src
    return dst


# ---- envelopes -------------------------------------------------------------------------------

def env_perc(n, attack, decay):
    """Fast rise over `attack` seconds, then an exponential fall with time constant `decay`."""
    t = np.arange(n) / SR
    a = np.clip(t / max(attack, 1e-5), 0.0, 1.0)
    a = np.sin(a * np.pi / 2) ** 2
    return a * np.exp(-np.maximum(t - attack, 0.0) / max(decay, 1e-5))


def env_ar(n, attack, release, hold=None):
    """Smooth attack, optional hold, smooth release; the whole thing fills n samples."""
    t = np.arange(n) / SR
    total = n / SR
    if hold is None:
        hold = max(0.0, total - attack - release)
    up = np.clip(t / max(attack, 1e-5), 0, 1)
    down = np.clip((attack + hold + release - t) / max(release, 1e-5), 0, 1)
    return (np.sin(up * np.pi / 2) * np.sin(down * np.pi / 2)) ** 2


def fade_edges(x, fade_in=0.002, fade_out=0.01):
    """Short raised-cosine fades so no sound starts or stops with a step."""
    x = x.copy()
    n_in = min(len(x), samples(fade_in))
    n_out = min(len(x), samples(fade_out))
    if n_in:
        x[:n_in] *= np.sin(np.linspace(0, np.pi / 2, n_in)) ** 2
    if n_out:
        x[len(x) - n_out:] *= np.cos(np.linspace(0, np.pi / 2, n_out)) ** 2
    return x


def interp_curve(points, n):
    """Piecewise-linear curve through [(time, value), ...] sampled at n points."""
    pts = sorted(points)
    ts = np.array([p[0] for p in pts], dtype=float)
    vs = np.array([p[1] for p in pts], dtype=float)
    return np.interp(np.arange(n) / SR, ts, vs)


# ---- oscillators -----------------------------------------------------------------------------

def phase_of(freq):
    """Running phase (radians) for a frequency that may change per sample."""
    freq = np.asarray(freq, dtype=float)
    return 2 * np.pi * np.cumsum(freq) / SR


def partials(n, freq, ratios, amps, decays, phases=None):
    """Sum of sine partials at freq * ratio, each with its own amplitude and decay time.

    Each partial is computed only until it has faded to -70 dB, in single precision: plenty
    for sound, and it keeps the bells of the song quick to make.
    """
    t = np.arange(n, dtype=np.float32) / np.float32(SR)
    out = np.zeros(n, dtype=np.float32)
    for i, (r, a, d) in enumerate(zip(ratios, amps, decays)):
        f = freq * r
        if f >= SR * 0.45:
            continue
        m = min(n, samples(8.0 * d))
        ph = 0.0 if phases is None else phases[i]
        tt = t[:m]
        out[:m] += np.float32(a) * np.exp(tt * np.float32(-1.0 / d)) * np.sin(tt * np.float32(2 * np.pi * f) + np.float32(ph))
    return out.astype(float)


# ---- filters (RBJ biquads, applied through their frequency response) -------------------------

def biquad(kind, f0, q=0.707, gain_db=0.0):
    w0 = 2 * np.pi * min(f0, SR * 0.49) / SR
    cw, sw = np.cos(w0), np.sin(w0)
    alpha = sw / (2 * q)
    A = 10 ** (gain_db / 40)
    if kind == "lowpass":
        b = [(1 - cw) / 2, 1 - cw, (1 - cw) / 2]
        a = [1 + alpha, -2 * cw, 1 - alpha]
    elif kind == "highpass":
        b = [(1 + cw) / 2, -(1 + cw), (1 + cw) / 2]
        a = [1 + alpha, -2 * cw, 1 - alpha]
    elif kind == "bandpass":
        b = [alpha, 0, -alpha]
        a = [1 + alpha, -2 * cw, 1 - alpha]
    elif kind == "peak":
        b = [1 + alpha * A, -2 * cw, 1 - alpha * A]
        a = [1 + alpha / A, -2 * cw, 1 - alpha / A]
    elif kind == "lowshelf":
        s = 2 * np.sqrt(A) * alpha
        b = [A * ((A + 1) - (A - 1) * cw + s), 2 * A * ((A - 1) - (A + 1) * cw), A * ((A + 1) - (A - 1) * cw - s)]
        a = [(A + 1) + (A - 1) * cw + s, -2 * ((A - 1) + (A + 1) * cw), (A + 1) + (A - 1) * cw - s]
    elif kind == "highshelf":
        s = 2 * np.sqrt(A) * alpha
        b = [A * ((A + 1) + (A - 1) * cw + s), -2 * A * ((A - 1) + (A + 1) * cw), A * ((A + 1) + (A - 1) * cw - s)]
        a = [(A + 1) - (A - 1) * cw + s, 2 * ((A - 1) - (A + 1) * cw), (A + 1) - (A - 1) * cw - s]
    else:
        raise ValueError("unknown filter kind %r" % kind)
    return np.array(b) / a[0], np.array(a) / a[0]


_Z = {}


def response(ba, n_fft):
    b, a = ba
    z = _Z.get(n_fft)
    if z is None:
        z = _Z[n_fft] = np.exp(-1j * np.linspace(0, np.pi, n_fft // 2 + 1))
    num = b[0] + b[1] * z + b[2] * z * z
    den = a[0] + a[1] * z + a[2] * z * z
    return num / den


def filt(x, *stages, tail=0.3):
    """Runs x through the given biquads (as made by `biquad`), keeping the length of x."""
    if not len(x) or not stages:
        return x
    n = len(x) + samples(tail)
    n_fft = 1 << int(np.ceil(np.log2(max(n, 2))))
    h = np.ones(n_fft // 2 + 1, dtype=complex)
    for s in stages:
        h *= response(s, n_fft)
    y = np.fft.irfft(np.fft.rfft(x, n_fft) * h, n_fft)
    return y[:len(x)]


def lowpass(x, f0, q=0.707):
    return filt(x, biquad("lowpass", f0, q))


def highpass(x, f0, q=0.707):
    return filt(x, biquad("highpass", f0, q))


def bandpass(x, f0, q=1.0):
    return filt(x, biquad("bandpass", f0, q))


# ---- noise -----------------------------------------------------------------------------------

def shaped_noise(n, rng, gain_fn, frame=1024, hop=256):
    """Noise whose spectrum follows gain_fn(times[frames, 1], freqs[1, bins]) -> gains.

    Each frame is random-phase noise shaped by the gain, windowed and overlap-added, so the
    colour of the noise can glide over time (whooshes, puffs, rumbles).
    """
    if n <= 0:
        return np.zeros(0)
    n_frames = (n + frame) // hop + 1
    times = ((np.arange(n_frames) * hop - frame / 2) / SR)[:, None]
    freqs = np.fft.rfftfreq(frame, 1 / SR)[None, :]
    gains = np.asarray(gain_fn(np.maximum(times, 0.0), freqs), dtype=float)
    gains = np.broadcast_to(gains, (n_frames, freqs.shape[1]))
    spectrum = (rng.standard_normal((n_frames, freqs.shape[1])) + 1j * rng.standard_normal((n_frames, freqs.shape[1])))
    frames = np.fft.irfft(spectrum * gains, frame, axis=1)
    win = np.hanning(frame)
    frames *= win
    out = np.zeros(n_frames * hop + frame)
    for i in range(n_frames):
        out[i * hop:i * hop + frame] += frames[i]
    start = frame // 2
    return out[start:start + n] / np.sqrt(0.75 / hop)


def band_gain(center, width_oct):
    """Gain function for shaped_noise: a soft band (in octaves) around a centre that may move."""
    def fn(times, freqs):
        c = center(times) if callable(center) else center
        f = np.maximum(freqs, 1.0)
        d = np.log2(f / c) / max(width_oct, 1e-3)
        return np.exp(-0.5 * d * d)
    return fn


# ---- space -----------------------------------------------------------------------------------

def reverb(x, seconds=1.2, mix=0.2, damp=4000.0, seed=7, predelay=0.012):
    """Adds a soft room: x convolved with decaying noise that grows darker as it fades."""
    if mix <= 0 or not len(x):
        return x
    rng = np.random.default_rng(seed)
    n_ir = samples(seconds)
    decay = seconds / 6.9  # -60 dB at `seconds`

    def gain(times, freqs):
        cutoff = damp * np.exp(-times / (seconds * 0.5)) + 300.0
        return np.exp(-times / decay) / np.sqrt(1 + (freqs / cutoff) ** 4)

    ir = shaped_noise(n_ir, rng, gain, frame=512, hop=128)
    ir = np.concatenate([np.zeros(samples(predelay)), ir])
    ir /= np.sqrt(np.sum(ir * ir)) + 1e-12
    n = len(x) + len(ir)
    n_fft = 1 << int(np.ceil(np.log2(n)))
    wet = np.fft.irfft(np.fft.rfft(x, n_fft) * np.fft.rfft(ir, n_fft), n_fft)[:n]
    dry = pad_to(x, n)
    return dry * (1 - mix) + wet * mix


def trim_tail(x, threshold_db=-60.0, keep=0.02):
    """Cuts trailing near-silence (relative to the peak), leaving a short bit to fade."""
    if not len(x):
        return x
    peak = np.max(np.abs(x))
    if peak <= 0:
        return x
    above = np.nonzero(np.abs(x) > peak * 10 ** (threshold_db / 20))[0]
    end = min(len(x), above[-1] + samples(keep) + 1)
    return x[:end]


# ---- level -----------------------------------------------------------------------------------

_K_STAGES = None


def loudness_db(x, window=0.2):
    """Loudness as the loudest short window of K-weighted power, in dB (a LUFS-like figure).

    Short effects are judged by their loudest moment, which is what a listener notices.
    """
    global _K_STAGES
    if _K_STAGES is None:
        _K_STAGES = (biquad("highshelf", 1500.0, 0.707, 4.0), biquad("highpass", 60.0, 0.5))
    if x.ndim == 2:
        x = x.mean(axis=1)
    y = filt(x, *_K_STAGES, tail=0.05)
    p = y * y
    w = max(1, min(len(p), samples(window)))
    c = np.concatenate([[0.0], np.cumsum(p)])
    best = np.max(c[w:] - c[:-w]) / w
    return 10 * np.log10(best + 1e-20) - 0.691


def peak_db(x):
    p = float(np.max(np.abs(x))) if len(x) else 0.0
    return 20 * np.log10(p) if p > 0 else -np.inf

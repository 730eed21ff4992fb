"""Writing and reading the sound files: WAV in between, Ogg Vorbis for effects, MP3 for the song.

Encoders run with fixed settings so the same samples always give the same bytes. The MP3 is read
back through libmpg123 when it is there (the decoder the game's mixer uses), so checks see what
the player will play, encoder delay and padding removed.
"""
import ctypes
import ctypes.util
import os
import subprocess
import tempfile
import wave

import numpy as np

from dsp import SR

OGG_QUALITY = "4"
MP3_ARGS = ["-V", "4", "--noreplaygain"]


def write_wav(path, x):
    x = np.asarray(x, dtype=float)
    if x.ndim == 1:
        x = x[:, None]
    pcm = np.clip(np.round(x * 32767.0), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(x.shape[1])
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(pcm.tobytes())


def read_wav(path):
    with wave.open(path, "rb") as w:
        ch, width, rate = w.getnchannels(), w.getsampwidth(), w.getframerate()
        raw = w.readframes(w.getnframes())
    if width != 2:
        raise ValueError("%s: expected 16-bit samples" % path)
    return np.frombuffer(raw, dtype="<i2").astype(float).reshape(-1, ch) / 32768.0, rate


def serial_for(name):
    """A fixed Ogg stream serial per sound (oggenc picks a random one otherwise)."""
    import zlib
    return zlib.crc32(name.encode("utf-8")) & 0x7FFFFFFF


def encode_ogg(x, path, name):
    with tempfile.TemporaryDirectory(prefix="snd") as tmp:
        wav = os.path.join(tmp, "in.wav")
        write_wav(wav, x)
        subprocess.run(["oggenc", "-Q", "-q", OGG_QUALITY, "--serial", str(serial_for(name)),
                        "-o", path, wav], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def encode_mp3(x, path):
    with tempfile.TemporaryDirectory(prefix="snd") as tmp:
        wav = os.path.join(tmp, "in.wav")
        write_wav(wav, x)
        subprocess.run(["lame", "-S"] + MP3_ARGS + [wav, path], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def decode_ogg(path):
    """Returns (samples [n, channels], rate)."""
    with tempfile.TemporaryDirectory(prefix="snd") as tmp:
        wav = os.path.join(tmp, "out.wav")
        subprocess.run(["oggdec", "-Q", "-b", "16", "-o", wav, path], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        return read_wav(wav)


_MPG123 = None


def _mpg123():
    global _MPG123
    if _MPG123 is None:
        name = ctypes.util.find_library("mpg123") or "libmpg123.so.0"
        try:
            lib = ctypes.CDLL(name)
        except OSError:
            _MPG123 = False
            return None
        lib.mpg123_new.restype = ctypes.c_void_p
        lib.mpg123_new.argtypes = [ctypes.c_char_p, ctypes.POINTER(ctypes.c_int)]
        lib.mpg123_open.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
        lib.mpg123_getformat.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_long),
                                         ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
        lib.mpg123_read.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t,
                                    ctypes.POINTER(ctypes.c_size_t)]
        lib.mpg123_close.argtypes = [ctypes.c_void_p]
        lib.mpg123_delete.argtypes = [ctypes.c_void_p]
        lib.mpg123_format_none.argtypes = [ctypes.c_void_p]
        lib.mpg123_format.argtypes = [ctypes.c_void_p, ctypes.c_long, ctypes.c_int, ctypes.c_int]
        lib.mpg123_init()
        _MPG123 = lib
    return _MPG123 or None


def decode_mp3(path):
    """Returns (samples [n, channels], rate), decoded the way the game's mixer decodes."""
    lib = _mpg123()
    if lib is None:
        return _decode_mp3_lame(path)
    err = ctypes.c_int(0)
    h = lib.mpg123_new(None, ctypes.byref(err))
    if not h:
        raise RuntimeError("mpg123_new failed")
    try:
        lib.mpg123_format_none(h)
        for rate in (44100, 48000, 32000, 22050):
            lib.mpg123_format(h, rate, 1 | 2, 0xD0)  # mono or stereo, signed 16-bit
        if lib.mpg123_open(h, os.fsencode(path)) != 0:
            raise RuntimeError("%s: mpg123 cannot open it" % path)
        rate, ch, enc = ctypes.c_long(), ctypes.c_int(), ctypes.c_int()
        lib.mpg123_getformat(h, ctypes.byref(rate), ctypes.byref(ch), ctypes.byref(enc))
        buf = ctypes.create_string_buffer(1 << 16)
        done = ctypes.c_size_t()
        chunks = []
        while True:
            res = lib.mpg123_read(h, buf, len(buf), ctypes.byref(done))
            if done.value:
                chunks.append(buf.raw[:done.value])
            if res == -12:  # MPG123_DONE
                break
            if res == -11:  # MPG123_NEW_FORMAT
                lib.mpg123_getformat(h, ctypes.byref(rate), ctypes.byref(ch), ctypes.byref(enc))
                continue
            if res != 0:
                raise RuntimeError("%s: mpg123 read error %d" % (path, res))
        lib.mpg123_close(h)
    finally:
        lib.mpg123_delete(h)
    data = np.frombuffer(b"".join(chunks), dtype="<i2").astype(float) / 32768.0
    return data.reshape(-1, max(ch.value, 1)), rate.value


def _decode_mp3_lame(path):
    with tempfile.TemporaryDirectory(prefix="snd") as tmp:
        wav = os.path.join(tmp, "out.wav")
        subprocess.run(["lame", "--quiet", "--decode", path, wav], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        return read_wav(wav)


def decode(path, fmt=None):
    if (fmt or os.path.splitext(path)[1].lstrip(".")) == "mp3":
        return decode_mp3(path)
    return decode_ogg(path)

"""Rasterise SVG frames, trim them, pack them into one texture and write the frame list.

The frame list is a property list in the common format 2: each frame has "frame" {{x,y},{w,h}}
(w, h are the frame's own trimmed size, also when it is stored turned), "offset" {x,y} (centre of
the trimmed box minus centre of the full picture, y up), "rotated", "sourceColorRect" (the trimmed
box inside the full picture, y down) and "sourceSize". A rotated frame is stored turned 90 degrees
clockwise in the texture.
"""

import hashlib
import io
import os
import plistlib
import struct
import subprocess
import zlib

from PIL import Image

MAX_SIDE = 4096
PREFERRED_SIDE = 2048
PADDING = 2
# Fixed encoder settings keep the written textures byte-identical from build to build. Sheets are
# premultiplied RGBA in CCZ by default: loading one is a single inflate (no row filters to undo, no
# alpha to multiply in), and the flat vector art packs smaller at the top zlib level than as PNG.
PNG_LEVEL = 9
CCZ_LEVEL = 9


class PackError(Exception):
    pass


# ----------------------------------------------------------------------------------- rasterising

def svg_size(svg_bytes):
    """The width and height attributes of the root element, in points."""
    import re
    head = svg_bytes[:2000].decode("utf-8", "replace")
    m = re.search(r"<svg\b[^>]*>", head, re.S)
    if not m:
        raise PackError("no <svg> element")
    tag = m.group(0)
    vals = []
    for key in ("width", "height"):
        mm = re.search(r'\b%s="([0-9.]+)(px)?"' % key, tag)
        if not mm:
            raise PackError("the <svg> element has no %s in points" % key)
        vals.append(int(round(float(mm.group(1)))))
    return tuple(vals)


def rasterise(svg_bytes, cache_dir=None):
    """SVG text to an RGBA image at the SVG's own size (1 point = 1 pixel).

    Results are kept under cache_dir by the hash of the SVG text, so an unchanged picture is never
    rasterised twice.
    """
    key = hashlib.sha1(svg_bytes).hexdigest()
    path = os.path.join(cache_dir, key[:2], key + ".png") if cache_dir else None
    if path and os.path.exists(path):
        with Image.open(path) as im:
            return im.convert("RGBA")
    proc = subprocess.run(["rsvg-convert", "-f", "png"], input=svg_bytes, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE)
    if proc.returncode != 0:
        raise PackError("rsvg-convert failed: %s" % proc.stderr.decode("utf-8", "replace").strip())
    im = Image.open(io.BytesIO(proc.stdout)).convert("RGBA")
    want = svg_size(svg_bytes)
    if im.size != want:
        raise PackError("rasterised to %dx%d instead of %dx%d" % (im.size + want))
    if path:
        os.makedirs(os.path.dirname(path), exist_ok=True)
        tmp = path + ".tmp%d" % os.getpid()
        im.save(tmp, "PNG", compress_level=1)
        os.replace(tmp, path)
    return im


# ----------------------------------------------------------------------------------- packing

class Frame:
    def __init__(self, name, image, trim=True):
        self.name = name
        self.source_w, self.source_h = image.size
        box = image.getchannel("A").getbbox() if trim else (0, 0, image.size[0], image.size[1])
        if box is None:
            # Nothing visible: keep one transparent pixel so the frame still exists.
            box = (0, 0, 1, 1)
        self.trim = box
        self.image = image.crop(box)
        self.w, self.h = self.image.size
        self.x = self.y = 0
        self.rotated = False


def _skyline_pack(frames, width, height, allow_rotation, overhang=True):
    """Bottom-left skyline packing. Returns the height used, or None when a frame found no place.
    allow_rotation: True (each frame upright or turned, whichever fits lower), False, or {frame name:
    turned} fixing each frame's orientation. overhang: a frame's padding may reach past the right
    edge (without it the packing is the one the orientations are taken from, see _turns)."""
    # segments (x, w, y): the lowest free y over [x, x + w); a frame's padding may overhang the edge
    sky = [(0, width + (PADDING if overhang else 0), 0)]
    for fr in frames:
        best = None
        upright, turned = (fr.w + PADDING, fr.h + PADDING, False), (fr.h + PADDING, fr.w + PADDING, True)
        if isinstance(allow_rotation, dict):
            options = [turned if allow_rotation[fr.name] else upright]
        else:
            options = [upright] + ([turned] if allow_rotation and fr.w != fr.h else [])
        for i in range(len(sky)):
            x = sky[i][0]
            for w, h, rot in options:
                if x + w > width + PADDING:
                    continue
                # the highest skyline under [x, x + w)
                y, j, covered = 0, i, 0
                while covered < w and j < len(sky):
                    y = max(y, sky[j][2])
                    covered += sky[j][1] if j > i else sky[j][0] + sky[j][1] - x
                    j += 1
                if covered < w or y + h > height + PADDING:
                    continue
                score = (y + h, x, rot)
                if best is None or score < best[0]:
                    best = (score, x, y, w, h, rot)
        if best is None:
            return None
        _, x, y, w, h, rot = best
        fr.x, fr.y, fr.rotated = x, y, rot
        # raise the skyline over [x, x + w)
        new = []
        for sx, sw, sy in sky:
            if sx + sw <= x or sx >= x + w:
                new.append((sx, sw, sy))
                continue
            if sx < x:
                new.append((sx, x - sx, sy))
            if sx + sw > x + w:
                new.append((x + w, sx + sw - x - w, sy))
        new.append((x, w, y + h))
        new.sort()
        merged = []
        for seg in new:
            if merged and merged[-1][2] == seg[2] and merged[-1][0] + merged[-1][1] == seg[0]:
                merged[-1] = (merged[-1][0], merged[-1][1] + seg[1], seg[2])
            else:
                merged.append(seg)
        sky = merged
    return max(s[2] for s in sky) - PADDING


# Orders tried for the skyline; the tightest result wins.
_ORDERS = (
    lambda f: (-max(f.w, f.h), -f.w * f.h, f.name),
    lambda f: (-f.h, -f.w, f.name),
    lambda f: (-f.w * f.h, f.name),
)
# Widths are tried in steps of this many pixels; the height is whatever the frames need.
WIDTH_STEP = 8


def _tightest(frames, side, allow_rotation):
    """The smallest texture found with both sides at most `side`, as (area, longer side, width used,
    order, width tried), or None."""
    area = sum((f.w + PADDING) * (f.h + PADDING) for f in frames)
    if isinstance(allow_rotation, dict):
        narrowest = max(f.h if allow_rotation[f.name] else f.w for f in frames)
    else:
        narrowest = max(min(f.w, f.h) if allow_rotation else f.w for f in frames)
    widest = min(side, sum(f.w + PADDING for f in frames))
    best = None
    for width in range(narrowest, max(narrowest, widest) + 1, WIDTH_STEP):
        if width * side < area:
            continue
        for k, key in enumerate(_ORDERS):
            height = _skyline_pack(sorted(frames, key=key), width, side, allow_rotation)
            if height is None:
                continue
            used = max(f.x + (f.h if f.rotated else f.w) for f in frames)
            score = (used * height, max(used, height), used, k, width)
            if best is None or score < best:
                best = score
    return best


def _exact_side(side, edges):
    """The first size from `side` up at which every edge, as a texture coordinate in 32-bit floats
    (edge / size), comes back to the same texel when multiplied out and truncated, as a software
    rasteriser does. A power of two always does; other sizes mostly do, and the few that do not
    would draw a frame one texel off."""
    import numpy as np
    cs = np.array(sorted(set(edges)), dtype=np.float32)
    while True:
        s = np.float32(side)
        if (((cs / s).astype(np.float32) * s).astype(np.float32).astype(np.int64) == cs.astype(np.int64)).all():
            return side
        side += 1


def _square_ish_powers_of_two():
    sides = [64 << i for i in range(7)]  # 64 .. 4096
    out = [(w, h) for w in sides for h in sides if h in (w, w * 2) or w == h * 2]
    # smallest area first, then prefer square, then the preferred limit
    out.sort(key=lambda s: (max(s) > PREFERRED_SIDE, s[0] * s[1], abs(s[0] - s[1]), s))
    return out


def _power_of_two_pack(frames, allow_rotation, sheet):
    """The smallest square or 2:1 power-of-two texture the skyline fills; returns its size."""
    order = sorted(frames, key=_ORDERS[0])
    area = sum((f.w + PADDING) * (f.h + PADDING) for f in frames)
    for w, h in _square_ish_powers_of_two():
        if w * h >= area and _skyline_pack(order, w, h, allow_rotation, overhang=False) is not None:
            return w, h
    raise PackError("sheet %s: %d frames do not fit into %dx%d" % (sheet, len(frames), MAX_SIDE, MAX_SIDE))


def pack(frames, allow_rotation=True, sheet="sheet", power_of_two=False):
    """Place the frames; returns the texture size. Raises PackError when they cannot fit.

    The frames are first placed into the smallest square or 2:1 power-of-two texture, which decides
    which of them are stored turned. Unless power_of_two is asked for, they are then packed again,
    each turned or not as decided, as tightly as the skyline finds: sides need not be powers of two
    (textures are drawn clamped, without mipmaps), at most 2048 when the frames allow, else 4096.
    Keeping the turns keeps every picture drawn the same: the software rasteriser samples a turned
    frame by another path, a texel apart in places."""
    size = _power_of_two_pack(frames, allow_rotation, sheet)
    if power_of_two:
        return size
    turns = {f.name: f.rotated for f in frames} if allow_rotation else False
    for side in (PREFERRED_SIDE, MAX_SIDE):
        best = _tightest(frames, side, turns)
        if best is not None:
            break
    if best is None or best[0] >= size[0] * size[1]:
        return _power_of_two_pack(frames, allow_rotation, sheet)
    _, _, _, k, width = best
    _skyline_pack(sorted(frames, key=_ORDERS[k]), width, side, turns)
    xs, ys = [], []
    for f in frames:
        w, h = (f.h, f.w) if f.rotated else (f.w, f.h)
        xs += [f.x, f.x + w]
        ys += [f.y, f.y + h]
    return _exact_side(max(xs), xs), _exact_side(max(ys), ys)


# ----------------------------------------------------------------------------------- writing

def _num(v):
    v = float(v)
    if v == int(v):
        return str(int(v))
    return repr(round(v, 3))


def frame_list(frames, texture_name, size):
    out = {}
    for fr in sorted(frames, key=lambda f: f.name):
        tx, ty, _, _ = fr.trim
        ox = tx + fr.w / 2.0 - fr.source_w / 2.0
        oy = fr.source_h / 2.0 - (ty + fr.h / 2.0)
        out[fr.name] = {
            "frame": "{{%d,%d},{%d,%d}}" % (fr.x, fr.y, fr.w, fr.h),
            "offset": "{%s,%s}" % (_num(ox), _num(oy)),
            "rotated": bool(fr.rotated),
            "sourceColorRect": "{{%d,%d},{%d,%d}}" % (tx, ty, fr.w, fr.h),
            "sourceSize": "{%d,%d}" % (fr.source_w, fr.source_h),
        }
    meta = {
        "format": 2,
        "realTextureFileName": texture_name,
        "size": "{%d,%d}" % size,
        "textureFileName": texture_name,
    }
    return plistlib.dumps({"frames": out, "metadata": meta}, fmt=plistlib.FMT_XML, sort_keys=True)


def compose(frames, size):
    tex = Image.new("RGBA", size, (0, 0, 0, 0))
    for fr in frames:
        # clockwise quarter turn: the frame's left column becomes the top row
        im = fr.image.transpose(Image.Transpose.ROTATE_270) if fr.rotated else fr.image
        tex.paste(im, (fr.x, fr.y))
    return tex


def png_bytes(image):
    buf = io.BytesIO()
    image.save(buf, "PNG", compress_level=PNG_LEVEL, optimize=True)
    return buf.getvalue()


def pvr_ccz_bytes(image):
    """PVR v3, RGBA8888 with premultiplied alpha, wrapped in the CCZ zlib container."""
    import numpy as np
    px = np.asarray(image.convert("RGBA"), dtype=np.uint16)
    a = px[:, :, 3:4]
    rgb = (px[:, :, :3] * a + 127) // 255
    data = np.concatenate([rgb, a], axis=2).astype(np.uint8).tobytes()
    w, h = image.size
    header = struct.pack("<IIQIIIIIIIII",
                         0x03525650,            # version "PVR\x03"
                         0x02,                  # flags: premultiplied alpha
                         0x0808080861626772,    # pixel format: r g b a, 8 bits each
                         0,                     # colour space: linear
                         0,                     # channel type: unsigned byte, normalised
                         h, w, 1, 1, 1, 1,      # height, width, depth, surfaces, faces, mip levels
                         0)                     # metadata size
    raw = header + data
    ccz = b"CCZ!" + struct.pack(">HHII", 0, 2, 0, len(raw))
    return ccz + zlib.compress(raw, CCZ_LEVEL)


def build_sheet(name, images, texture="pvr.ccz", allow_rotation=True, trim=True, power_of_two=False):
    """images: {frame name: RGBA image}. Returns {file name: bytes} for the frame list and texture."""
    frames = [Frame(n, im, trim) for n, im in sorted(images.items())]
    if not frames:
        raise PackError("sheet %s has no frames" % name)
    size = pack(frames, allow_rotation, name, power_of_two)
    tex = compose(frames, size)
    if texture == "pvr.ccz":
        tex_name = name + ".pvr.ccz"
        tex_bytes = pvr_ccz_bytes(tex)
    elif texture == "png":
        tex_name = name + ".png"
        tex_bytes = png_bytes(tex)
    else:
        raise PackError("sheet %s: unknown texture kind %r" % (name, texture))
    return {name + ".plist": frame_list(frames, tex_name, size), tex_name: tex_bytes}


# ----------------------------------------------------------------------------------- reading back

def parse_rect(s):
    nums = [float(v) for v in s.replace("{", " ").replace("}", " ").replace(",", " ").split()]
    return nums


def read_sheet(plist_path):
    """The frames of a written sheet as {name: (frame dict)} plus the metadata; for checks and reviews."""
    with open(plist_path, "rb") as fh:
        data = plistlib.load(fh)
    return data.get("frames", {}), data.get("metadata", {})


def frame_image(texture, info):
    """Cut one frame back out of its texture, untrimmed, upright: the picture as drawn."""
    x, y, w, h = [int(v) for v in parse_rect(info["frame"])]
    if info.get("rotated"):
        im = texture.crop((x, y, x + h, y + w)).transpose(Image.Transpose.ROTATE_90)
    else:
        im = texture.crop((x, y, x + w, y + h))
    sw, sh = [int(v) for v in parse_rect(info["sourceSize"])]
    cx, cy = [int(v) for v in parse_rect(info["sourceColorRect"])[:2]]
    full = Image.new("RGBA", (sw, sh), (0, 0, 0, 0))
    full.paste(im, (cx, cy))
    return full


def load_texture(path):
    """A written texture (PNG, or PVR inside CCZ) as a straight-alpha RGBA image."""
    if path.endswith(".pvr.ccz"):
        import numpy as np
        with open(path, "rb") as fh:
            blob = fh.read()
        if blob[:4] != b"CCZ!":
            raise PackError("%s: not a CCZ file" % path)
        raw = zlib.decompress(blob[16:])
        h, w = struct.unpack("<II", raw[24:32])
        px = np.frombuffer(raw[52:52 + w * h * 4], dtype=np.uint8).reshape(h, w, 4).astype(np.uint16)
        a = px[:, :, 3:4]
        rgb = np.where(a > 0, (px[:, :, :3] * 255 + a // 2) // np.maximum(a, 1), 0)
        return Image.fromarray(np.concatenate([np.minimum(rgb, 255), a], axis=2).astype(np.uint8), "RGBA")
    with Image.open(path) as im:
        return im.convert("RGBA")

// PVR pictures (v2 and v3, uncompressed channel formats) and the CCZ zlib container they come in.
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "ImageFormats.h"
#include "engine/Log.h"

namespace eng::imageFormats {

namespace {

constexpr uint32_t kPVR3FlagPremultiplied = 0x02;
// The zlib stream starts right behind these 16 bytes, so decodeCCZ adds this to the data pointer
// and takes it off the size wherever it hands over input.
constexpr size_t kCCZHeaderSize = 16;
// The largest PVR a CCZ may unpack to: a full-size RGBA8 picture plus room for its header and metadata.
constexpr size_t kMaxUnpackedBytes = size_t(Image::kMaxDimension) * Image::kMaxDimension * 4 + 1024 * 1024;

// Widens an n-bit channel to 8 bits so that the largest value maps to 255.
uint8_t widen(uint32_t v, unsigned bits) {
    // Without this case a zero-width channel would give a max of 0 below and divide by it.
    if (bits == 0) {
        return 0;
    }
    if (bits >= 8) {
        return uint8_t(v >> (bits - 8));
    }
    // Adding max / 2 rounds to the nearest value instead of down. For 5 bits max is 31: v = 16
    // gives (4080 + 15) / 31 = 132, and v = 31 gives 255. For 1 bit the results are just 0 and
    // 255.
    uint32_t max = (1u << bits) - 1;
    return uint8_t((v * 255 + max / 2) / max);
}

// An uncompressed pixel layout: up to four named channels with their bit widths, first channel first.
struct ChannelLayout {
    char names[4] = {0, 0, 0, 0};
    unsigned bits[4] = {0, 0, 0, 0};
    unsigned count = 0;
    unsigned totalBits = 0;
};

// Expands pixels of `layout` to RGBA8. Channels of 8 bits each lie in memory in their order; smaller
// ones are packed into one little-endian 16-bit word with the first channel in the highest bits.
bool expandToRGBA(const uint8_t* src, size_t srcSize, uint32_t width, uint32_t height,
                  const ChannelLayout& layout, PixelBuffer& out, const std::string& sourceName) {
    bool bytewise = true;
    for (unsigned c = 0; c < layout.count; ++c) {
        if (layout.bits[c] != 8) {
            bytewise = false;
        }
    }
    // An empty layout leaves bytewise true, so the count has its own test. What passes has at
    // least 8 bits per pixel, which keeps bytesPerPixel from being 0 in the division below.
    if (layout.count == 0 || !(bytewise || layout.totalBits == 16)) {
        log("Image: %s: unsupported pixel layout (%u channels, %u bits)", sourceName.c_str(), layout.count,
            layout.totalBits);
        return false;
    }
    for (unsigned c = 0; c < layout.count; ++c) {
        if (std::strchr("rgbali", layout.names[c]) == nullptr) {
            log("Image: %s: unsupported channel '%c'", sourceName.c_str(), layout.names[c]);
            return false;
        }
    }
    const size_t bytesPerPixel = layout.totalBits / 8;
    const size_t pixels = size_t(width) * height;
    // Dividing the source size avoids a product that could overflow. The division rounds down, so
    // 7 bytes of a 2-byte format count as 3 pixels. Bytes beyond the needed pixels are ignored.
    if (srcSize / bytesPerPixel < pixels) {
        log("Image: %s: pixel data is cut short (%zu bytes for %u x %u)", sourceName.c_str(), srcSize, width,
            height);
        return false;
    }
    // The names alone are not enough: a 4-4-4-4 layout is also called "rgba" but takes 2 bytes per
    // pixel, so it has to go through the loop.
    if (bytewise && layout.count == 4 && std::memcmp(layout.names, "rgba", 4) == 0) {
        out = PixelBuffer(src, pixels * 4);  // already what we hold: the common case of the game's sheets
        return true;
    }
    out = PixelBuffer(pixels * 4);  // every pixel is written below
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = src + i * bytesPerPixel;
        uint8_t value[4];
        if (bytewise) {
            for (unsigned c = 0; c < layout.count; ++c) {
                value[c] = p[c];
            }
        } else {
            uint32_t word = uint32_t(p[0]) | uint32_t(p[1]) << 8;
            // The shift drops by each channel's width before that channel is read, and ends at 0
            // because the widths add up to 16. For 5-6-5 the shifts are 11, 5 and 0, so the word
            // 0xF800 gives red 31, widened to 255, with green and blue 0.
            unsigned shift = 16;
            for (unsigned c = 0; c < layout.count; ++c) {
                shift -= layout.bits[c];
                value[c] = widen((word >> shift) & ((1u << layout.bits[c]) - 1), layout.bits[c]);
            }
        }
        // Channels the layout lacks keep these values: a picture without alpha comes out opaque,
        // and an alpha-only one comes out black with its own alpha.
        uint8_t rgba[4] = {0, 0, 0, 255};
        for (unsigned c = 0; c < layout.count; ++c) {
            switch (layout.names[c]) {
                case 'r':
                    rgba[0] = value[c];
                    break;
                case 'g':
                    rgba[1] = value[c];
                    break;
                case 'b':
                    rgba[2] = value[c];
                    break;
                case 'a':
                    rgba[3] = value[c];
                    break;
                default:
                    // One value fills all three colours, making a grey. Alpha stays 255 unless the
                    // layout also names an 'a' channel, as the two-channel "la" does.
                    rgba[0] = rgba[1] = rgba[2] = value[c];
                    break;  // luminance or intensity
            }
        }
        std::memcpy(&out[i * 4], rgba, 4);
    }
    return true;
}

// Pairs the n-th character of names with the n-th width and adds up the total: "rgb" with {5, 6,
// 5} gives 3 channels and 16 bits. The caller must pass at most four widths and at least as many
// names, since neither is checked here.
ChannelLayout makeLayout(const char* names, std::initializer_list<unsigned> bits) {
    ChannelLayout l;
    for (unsigned b : bits) {
        l.names[l.count] = names[l.count];
        l.bits[l.count] = b;
        l.totalBits += b;
        ++l.count;
    }
    return l;
}

// `unpacked`, when it is the buffer `data` lies in, may be taken over as the pixels.
bool decodePVRFrom(const uint8_t* data, size_t size, const std::string& sourceName, Decoded& out,
                   PixelBuffer* unpacked) {
    uint32_t width = 0;
    uint32_t height = 0;
    size_t dataOffset = 0;
    ChannelLayout layout;
    // The global setting is the starting value. The v3 flag can turn it on for one file but cannot
    // turn it off, and the v2 branch reads no flag of its own.
    bool premultiplied = Image::getPVRImagesHavePremultipliedAlpha();

    // The size test comes first in both branches so that the header reads behind it stay inside
    // the data.
    if (size >= kPVR3HeaderSize && readLE32(data) == kPVR3Version) {
        uint32_t flags = readLE32(data + 4);
        uint32_t formatLow = readLE32(data + 8);
        uint32_t formatHigh = readLE32(data + 12);
        height = readLE32(data + 24);
        width = readLE32(data + 28);
        uint32_t depth = readLE32(data + 32);
        uint32_t metaSize = readLE32(data + 48);
        // A zero high word means there are no channel widths: the low word is then the number of a
        // predefined format, not a set of names.
        if (formatHigh == 0) {
            log("Image: %s: compressed PVR pixel format %u is not supported", sourceName.c_str(), formatLow);
            return false;
        }
        if (depth > 1) {
            log("Image: %s: PVR volume textures are not supported", sourceName.c_str());
            return false;
        }
        // Four channel names in the low word, their bit widths in the high word, first channel first.
        for (unsigned c = 0; c < 4; ++c) {
            // Byte c of each word belongs to channel c. With a low word of 0x61626772 and a high
            // word of 0x08080808 the names come out as r, g, b, a at 8 bits each, 32 in total.
            char name = char((formatLow >> (8 * c)) & 0xFF);
            unsigned bits = (formatHigh >> (8 * c)) & 0xFF;
            // A slot with neither name nor width ends the list, which is how layouts of fewer than
            // four channels are told.
            if (name == 0 && bits == 0) {
                break;
            }
            // A named channel of no width is refused too. The upper bound keeps every sample
            // within the one byte that expandToRGBA holds for it.
            if (bits == 0 || bits > 8) {
                log("Image: %s: unsupported PVR channel width %u", sourceName.c_str(), bits);
                return false;
            }
            layout.names[layout.count] = name;
            layout.bits[layout.count] = bits;
            layout.totalBits += bits;
            ++layout.count;
        }
        // The subtraction cannot wrap, as the branch requires a full header. Passing this test
        // also keeps dataOffset within size, which the later size - dataOffset relies on.
        if (metaSize > size - kPVR3HeaderSize) {
            log("Image: %s: PVR metadata runs past the end of the file", sourceName.c_str());
            return false;
        }
        dataOffset = kPVR3HeaderSize + metaSize;
        premultiplied = premultiplied || (flags & kPVR3FlagPremultiplied) != 0;
    } else if (size >= kPVR2HeaderSize && readLE32(data + 44) == kPVR2Tag) {
        uint32_t headerLength = readLE32(data);
        height = readLE32(data + 4);
        width = readLE32(data + 8);
        // Only the low byte selects the format; the other bits of this word are dropped.
        uint32_t pixelFormat = readLE32(data + 16) & 0xFF;
        if (headerLength != kPVR2HeaderSize) {
            log("Image: %s: PVR v2 header length %u is wrong", sourceName.c_str(), headerLength);
            return false;
        }
        // Each layout here is either all 8-bit channels or adds up to 16 bits, the two kinds
        // expandToRGBA accepts. A new case has to keep to that. The bgra layout is reordered there
        // pixel by pixel.
        switch (pixelFormat) {
            case 0x10:
                layout = makeLayout("rgba", {4, 4, 4, 4});
                break;
            case 0x11:
                layout = makeLayout("rgba", {5, 5, 5, 1});
                break;
            case 0x12:
                layout = makeLayout("rgba", {8, 8, 8, 8});
                break;
            case 0x13:
                layout = makeLayout("rgb", {5, 6, 5});
                break;
            case 0x15:
                layout = makeLayout("rgb", {8, 8, 8});
                break;
            case 0x16:
                layout = makeLayout("a", {8});
                break;
            case 0x17:
                layout = makeLayout("l", {8});
                break;
            case 0x18:
                layout = makeLayout("la", {8, 8});
                break;
            case 0x1A:
                layout = makeLayout("bgra", {8, 8, 8, 8});
                break;
            default:
                log("Image: %s: PVR v2 pixel format 0x%02x is not supported", sourceName.c_str(),
                    pixelFormat);
                return false;
        }
        dataOffset = kPVR2HeaderSize;
    } else {
        log("Image: %s: not a PVR file", sourceName.c_str());
        return false;
    }

    // Width and height come straight from the file and size both the multiplication and the
    // allocation that follow, so the limit check has to stand before them.
    if (!checkDimensions(width, height, sourceName)) {
        return false;
    }
    PixelBuffer pixels;
    // Widening width to size_t first keeps the product from being computed in 32 bits.
    const size_t pixelBytes = size_t(width) * height * 4;
    const bool plainRGBA8 =
        layout.count == 4 && layout.totalBits == 32 && std::memcmp(layout.names, "rgba", 4) == 0;
    // Takeover needs the caller's own buffer, a layout that is already RGBA8 and enough bytes. If
    // the data is too short, control falls to expandToRGBA, which logs that and refuses the file.
    if (unpacked && unpacked->data() == data && plainRGBA8 && size - dataOffset >= pixelBytes) {
        // The unpacked file becomes the pixels, its header dropped in front of them: a sheet is held
        // once, not twice, while it is decoded. Pixels that would not start on a 4-byte boundary are
        // moved down over the header instead.
        if (dataOffset % 4 == 0) {
            unpacked->keep(dataOffset, pixelBytes);
        } else {
            // Source and target overlap whenever the picture is larger than the header, so this
            // has to be memmove and not memcpy.
            std::memmove(unpacked->data(), unpacked->data() + dataOffset, pixelBytes);
            unpacked->keep(0, pixelBytes);
        }
        pixels = std::move(*unpacked);
    } else if (!expandToRGBA(data + dataOffset, size - dataOffset, width, height, layout, pixels,
                             sourceName)) {
        return false;
    }
    // The result is filled in only here, after the last check, so a refused file leaves out as the
    // caller passed it.
    out.pixels = std::move(pixels);
    out.width = width;
    out.height = height;
    out.premultiplied = premultiplied;
    out.format = Image::Format::PVR;
    return true;
}

// The PVR a CCZ unpacked to (taken over as the pixels where it can be).
bool decodeUnpackedCCZ(PixelBuffer& unpacked, const std::string& sourceName, Decoded& out) {
    if (Image::detectFormat(unpacked.data(), unpacked.size()) != Image::Format::PVR) {
        log("Image: %s: CCZ does not hold a PVR picture", sourceName.c_str());
        return false;
    }
    if (!decodePVRFrom(unpacked.data(), unpacked.size(), sourceName, out, &unpacked)) {
        return false;
    }
    // decodePVRFrom has just set the format to PVR; this replaces it with the container's, so it
    // must come after that call.
    out.format = Image::Format::CCZ;
    return true;
}

}  // namespace

// Passing no buffer rules out the takeover: these bytes belong to the caller, so the pixels are
// put into a new buffer.
bool decodePVR(const uint8_t* data, size_t size, const std::string& sourceName, Decoded& out) {
    return decodePVRFrom(data, size, sourceName, out, nullptr);
}

// Works in two stages: inflate just enough for a PVR header and check its dimensions, then unpack
// the whole picture and pass it on to decodeUnpackedCCZ. The unpacked size must match the header
// exactly.
bool decodeCCZ(const uint8_t* data, size_t size, const std::string& sourceName, Decoded& out) {
    if (size < kCCZHeaderSize) {
        log("Image: %s: CCZ header is cut short", sourceName.c_str());
        return false;
    }
    // The container's fields are big-endian, unlike the little-endian PVR header inside it.
    uint16_t compression = readBE16(data + 4);
    uint32_t unpackedSize = readBE32(data + 12);
    if (compression != 0) {
        log("Image: %s: CCZ compression type %u is not supported", sourceName.c_str(), compression);
        return false;
    }
    // This size is about to drive an allocation, so it is bounded first. Zero is refused along
    // with anything above the limit.
    if (unpackedSize == 0 || unpackedSize > kMaxUnpackedBytes) {
        log("Image: %s: CCZ unpacked size %u is outside the limit", sourceName.c_str(), unpackedSize);
        return false;
    }
    // Only the header first: a picture above the caps is refused before the rest is inflated.
    uint8_t head[kPVR3HeaderSize];
    // A file that claims to unpack to less than a v3 header must not yield more than it claims,
    // hence the smaller of the two.
    const size_t headSize = std::min<size_t>(unpackedSize, kPVR3HeaderSize);
    z_stream z;
    // zlib reads the allocator and input fields during inflateInit; zeroed, they select its
    // default allocator and say that no input is set yet.
    std::memset(&z, 0, sizeof z);
    if (inflateInit(&z) != Z_OK) {
        log("Image: %s: cannot start zlib", sourceName.c_str());
        return false;
    }
    z.next_in = const_cast<Bytef*>(data + kCCZHeaderSize);
    z.avail_in = uInt(size - kCCZHeaderSize);
    z.next_out = head;
    z.avail_out = uInt(headSize);
    int rc = inflate(&z, Z_SYNC_FLUSH);
    // Z_BUF_ERROR only says that no progress was possible, so it is not taken as corruption here;
    // the full unpacking below decides.
    bool headerOk = rc == Z_OK || rc == Z_STREAM_END || rc == Z_BUF_ERROR;
    // Only the first total_out bytes of head have been written, so each read below is preceded by
    // a test that its bytes were produced.
    if (headerOk && z.total_out >= 4) {
        uint32_t w = 0;
        uint32_t h = 0;
        if (readLE32(head) == kPVR3Version && z.total_out >= kPVR3HeaderSize) {
            h = readLE32(head + 24);
            w = readLE32(head + 28);
        } else if (z.total_out >= kPVR2HeaderSize && readLE32(head + 44) == kPVR2Tag) {
            h = readLE32(head + 4);
            w = readLE32(head + 8);
        }
        // Both values stay 0 when neither header was recognised. Such data is not refused here but
        // by the format check after unpacking.
        if ((w != 0 || h != 0) && !checkDimensions(w, h, sourceName)) {
            inflateEnd(&z);
            return false;
        }
    }
    PixelBuffer unpacked;
#if defined(GAME_HAVE_LIBDEFLATE)
    if (rc != Z_STREAM_END && headerOk) {
        // The header passed: the whole stream again, in one go, several times faster than zlib.
        inflateEnd(&z);
        unpacked = PixelBuffer(unpackedSize);
        if (!inflateExactly(data + kCCZHeaderSize, size - kCCZHeaderSize, unpacked.data(), unpackedSize)) {
            log("Image: %s: CCZ data is corrupt or does not unpack to the %u bytes the header says",
                sourceName.c_str(), unpackedSize);
            return false;
        }
        return decodeUnpackedCCZ(unpacked, sourceName, out);
    }
    // Either the whole stream fitted into head, and this is the complete file, or it failed, and
    // the result code is refused below.
    unpacked = PixelBuffer(head, z.total_out);
#else
    if (rc != Z_STREAM_END && headerOk) {
        unpacked = PixelBuffer(unpackedSize);
        // The same stream is continued, so the bytes already produced are copied to the front and
        // output resumes right behind them.
        std::memcpy(unpacked.data(), head, z.total_out);
        z.next_out = unpacked.data() + z.total_out;
        z.avail_out = uInt(unpackedSize - z.total_out);
        // Z_FINISH reports Z_STREAM_END only if the rest fits into the remaining space, so a
        // stream longer than the header says fails the check below.
        rc = inflate(&z, Z_FINISH);
    } else {
        unpacked = PixelBuffer(head, z.total_out);
    }
#endif
    // total_out counts from the start of the stream, so it covers the header stage as well as the
    // second call.
    size_t produced = z.total_out;
    inflateEnd(&z);
    if (rc != Z_STREAM_END) {
        log("Image: %s: CCZ data is corrupt (zlib %d)", sourceName.c_str(), rc);
        return false;
    }
    // A stream may end properly yet be shorter than stated. As the buffer is not zeroed, its tail
    // would then be uninitialised bytes.
    if (produced != unpackedSize) {
        log("Image: %s: CCZ unpacked to %zu bytes, the header says %u", sourceName.c_str(), produced,
            unpackedSize);
        return false;
    }
    return decodeUnpackedCCZ(unpacked, sourceName, out);
}

}  // namespace eng::imageFormats

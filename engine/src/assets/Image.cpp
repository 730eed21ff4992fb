#include "engine/Image.h"

#include <png.h>
#include <zlib.h>
#if defined(GAME_HAVE_LIBDEFLATE)
#include <libdeflate.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "engine/FileOpen.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace eng {

namespace {

std::atomic<bool> gPVRPremultiplied{false};

constexpr uint8_t kPNGSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint32_t kPVR3Version = 0x03525650;  // "PVR\3" read little-endian
constexpr uint32_t kPVR3FlagPremultiplied = 0x02;
constexpr size_t kPVR3HeaderSize = 52;
constexpr uint32_t kPVR2Tag = 0x21525650;  // "PVR!"
constexpr size_t kPVR2HeaderSize = 52;
constexpr size_t kCCZHeaderSize = 16;
// The largest PVR a CCZ may unpack to: a full-size RGBA8 picture plus room for its header and metadata.
constexpr size_t kMaxUnpackedBytes = size_t(Image::kMaxDimension) * Image::kMaxDimension * 4 + 1024 * 1024;

uint32_t readLE32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint32_t readBE32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
uint16_t readBE16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}

// Widens an n-bit channel to 8 bits so that the largest value maps to 255.
uint8_t widen(uint32_t v, unsigned bits) {
    if (bits == 0) {
        return 0;
    }
    if (bits >= 8) {
        return uint8_t(v >> (bits - 8));
    }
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

bool checkDimensions(uint32_t width, uint32_t height, const std::string& sourceName) {
    if (width == 0 || height == 0) {
        log("Image: %s: empty picture (%u x %u)", sourceName.c_str(), width, height);
        return false;
    }
    if (width > uint32_t(Image::kMaxDimension) || height > uint32_t(Image::kMaxDimension)) {
        log("Image: %s: %u x %u pixels is larger than the %d x %d limit", sourceName.c_str(), width, height,
            Image::kMaxDimension, Image::kMaxDimension);
        return false;
    }
    return true;
}

// Expands pixels of `layout` to RGBA8. Channels of 8 bits each lie in memory in their order; smaller
// ones are packed into one little-endian 16-bit word with the first channel in the highest bits.
bool expandToRGBA(const uint8_t* src, size_t srcSize, uint32_t width, uint32_t height,
                  const ChannelLayout& layout, std::vector<uint8_t>& out, const std::string& sourceName) {
    bool bytewise = true;
    for (unsigned c = 0; c < layout.count; ++c) {
        if (layout.bits[c] != 8) {
            bytewise = false;
        }
    }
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
    if (srcSize / bytesPerPixel < pixels) {
        log("Image: %s: pixel data is cut short (%zu bytes for %u x %u)", sourceName.c_str(), srcSize, width,
            height);
        return false;
    }
    if (bytewise && layout.count == 4 && std::memcmp(layout.names, "rgba", 4) == 0) {
        out.assign(src, src + pixels * 4);  // already what we hold: the common case of the game's sheets
        return true;
    }
    out.assign(pixels * 4, 0);
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = src + i * bytesPerPixel;
        uint8_t value[4];
        if (bytewise) {
            for (unsigned c = 0; c < layout.count; ++c) {
                value[c] = p[c];
            }
        } else {
            uint32_t word = uint32_t(p[0]) | uint32_t(p[1]) << 8;
            unsigned shift = 16;
            for (unsigned c = 0; c < layout.count; ++c) {
                shift -= layout.bits[c];
                value[c] = widen((word >> shift) & ((1u << layout.bits[c]) - 1), layout.bits[c]);
            }
        }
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
                    rgba[0] = rgba[1] = rgba[2] = value[c];
                    break;  // luminance or intensity
            }
        }
        std::memcpy(&out[i * 4], rgba, 4);
    }
    return true;
}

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

// The bytes a PNG's image data inflates to when it is what its header says: the filtered rows of
// every pass. 0 for a header that makes no sense (libpng then says what is wrong).
uint64_t rawPNGBytes(uint32_t width, uint32_t height, unsigned bitDepth, unsigned colourType,
                     bool interlaced) {
    static constexpr unsigned kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
    if (colourType > 6 || kChannels[colourType] == 0 || bitDepth == 0 || bitDepth > 16) {
        return 0;
    }
    const uint64_t bitsPerPixel = uint64_t(kChannels[colourType]) * bitDepth;
    auto passBytes = [&](uint64_t w, uint64_t h) {
        return w == 0 || h == 0 ? 0 : h * ((w * bitsPerPixel + 7) / 8 + 1);
    };
    if (!interlaced) {
        return passBytes(width, height);
    }
    static constexpr unsigned kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                               {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    uint64_t total = 0;
    for (const auto& p : kPasses) {
        const uint64_t w = width > p[0] ? (width - p[0] + p[2] - 1) / p[2] : 0;
        const uint64_t h = height > p[1] ? (height - p[1] + p[3] - 1) / p[3] : 0;
        total += passBytes(w, h);
    }
    return total;
}

// Whether the PNG's image data inflates to no more than its header's picture needs. libpng inflates
// whatever follows the last row too (a small file may hold gigabytes of it), so this runs first,
// stopping as soon as the stream passes the picture's own size.
bool inflatesWithinPicture(const uint8_t* data, size_t size, const std::string& sourceName) {
    uint64_t cap = 0;
    z_stream z;
    std::memset(&z, 0, sizeof z);
    bool started = false;
    bool within = true;
    uint8_t scratch[64 * 1024];
    for (size_t at = 8; within && size - at >= 12;) {
        const uint32_t length = readBE32(data + at);
        const uint8_t* type = data + at + 4;
        if (length > size - at - 12) {
            break;  // damage libpng reports
        }
        const uint8_t* body = type + 4;
        at += size_t(length) + 12;
        if (std::memcmp(type, "IHDR", 4) == 0 && length == 13 && !started) {
            cap = rawPNGBytes(readBE32(body), readBE32(body + 4), body[8], body[9], body[12] != 0);
            if (cap == 0 || inflateInit(&z) != Z_OK) {
                return true;
            }
            started = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0 && started) {
            z.next_in = const_cast<Bytef*>(body);
            z.avail_in = length;
            while (z.avail_in > 0) {
                z.next_out = scratch;
                z.avail_out = sizeof scratch;
                const int rc = inflate(&z, Z_NO_FLUSH);
                if (z.total_out > cap) {
                    log("Image: %s: bad PNG (its image data inflates to more than the %llu bytes of a %u x "
                        "%u "
                        "picture)",
                        sourceName.c_str(), static_cast<unsigned long long>(cap), readBE32(data + 16),
                        readBE32(data + 20));
                    within = false;
                    break;
                }
                if (rc != Z_OK) {
                    at = size;  // the end of the stream, or damage libpng reports
                    break;
                }
            }
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
    }
    if (started) {
        inflateEnd(&z);
    }
    return within;
}

#if defined(GAME_HAVE_LIBDEFLATE)
// One decompressor a thread: the worker and the main thread decode side by side.
libdeflate_decompressor* decompressor() {
    struct Owner {
        libdeflate_decompressor* d = libdeflate_alloc_decompressor();
        ~Owner() { libdeflate_free_decompressor(d); }
    };
    thread_local Owner owner;
    return owner.d;
}

// Inflates a whole zlib stream into exactly `outSize` bytes (its Adler-32 checked); false on bad data
// or any other length.
bool inflateExactly(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize) {
    libdeflate_decompressor* d = decompressor();
    return d && libdeflate_zlib_decompress(d, in, inSize, out, outSize, nullptr) == LIBDEFLATE_SUCCESS;
}

// One Paeth row of 8-bit RGBA. Each pixel depends on the one before, so the four channels of a pixel
// go together (SSE2 where there is one).
void paethRow(const uint8_t* in, const uint8_t* prev, uint8_t* __restrict row, size_t rowBytes) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i a = zero;  // the pixel to the left, 16 bits a channel
    __m128i c = zero;  // the one above it
    for (size_t i = 0; i < rowBytes; i += 4) {
        int32_t word = 0;
        std::memcpy(&word, prev + i, 4);
        const __m128i b = _mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero);
        std::memcpy(&word, in + i, 4);
        const __m128i x = _mm_cvtsi32_si128(word);
        auto absolute = [&](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
        const __m128i pa = absolute(_mm_sub_epi16(b, c));
        const __m128i pb = absolute(_mm_sub_epi16(a, c));
        const __m128i pc = absolute(_mm_sub_epi16(_mm_add_epi16(a, b), _mm_add_epi16(c, c)));
        // c when it is strictly nearest, else b when it is nearer than a, else a: the standard order.
        const __m128i takeC = _mm_and_si128(_mm_cmplt_epi16(pc, pa), _mm_cmplt_epi16(pc, pb));
        const __m128i takeB = _mm_cmplt_epi16(pb, pa);
        __m128i predicted = _mm_or_si128(_mm_and_si128(takeB, b), _mm_andnot_si128(takeB, a));
        predicted = _mm_or_si128(_mm_and_si128(takeC, c), _mm_andnot_si128(takeC, predicted));
        const __m128i out = _mm_add_epi8(x, _mm_packus_epi16(predicted, zero));
        word = _mm_cvtsi128_si32(out);
        std::memcpy(row + i, &word, 4);
        a = _mm_unpacklo_epi8(out, zero);
        c = b;
    }
#else
    for (size_t i = 0; i < rowBytes; ++i) {
        const int a = i >= 4 ? row[i - 4] : 0;
        const int b = prev[i];
        const int c = i >= 4 ? prev[i - 4] : 0;
        const int pa = std::abs(b - c);
        const int pb = std::abs(a - c);
        const int pc = std::abs(a + b - 2 * c);
        row[i] = uint8_t(in[i] + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c));
    }
#endif
}

// Undoes the PNG filters of 8-bit RGBA rows in place: `buf` holds `height` rows of a filter byte and
// `rowBytes` bytes; row y ends up at y * rowBytes. Each row is unfiltered into `row` and copied down,
// which lets the compiler keep the loops tight. False on a filter type that does not exist.
bool unfilterRGBA8(uint8_t* buf, size_t rowBytes, uint32_t height) {
    constexpr size_t bpp = 4;
    std::vector<uint8_t> scratch(rowBytes);
    uint8_t* __restrict row = scratch.data();
    const uint8_t* prev = nullptr;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* in = buf + size_t(y) * (rowBytes + 1);
        const unsigned filter = in[0];
        ++in;
        uint8_t* out = buf + size_t(y) * rowBytes;
        if (filter == 0 || (filter == 2 && !prev)) {
            std::memmove(out, in, rowBytes);
            prev = out;
            continue;
        }
        switch (filter) {
            case 1:
                std::memcpy(row, in, bpp);
                for (size_t i = bpp; i < rowBytes; ++i) {
                    row[i] = uint8_t(in[i] + row[i - bpp]);
                }
                break;
            case 2:
                for (size_t i = 0; i < rowBytes; ++i) {
                    row[i] = uint8_t(in[i] + prev[i]);
                }
                break;
            case 3:
                for (size_t i = 0; i < bpp; ++i) {
                    row[i] = uint8_t(in[i] + ((prev ? prev[i] : 0) >> 1));
                }
                for (size_t i = bpp; i < rowBytes; ++i) {
                    row[i] = uint8_t(in[i] + ((unsigned(row[i - bpp]) + (prev ? prev[i] : 0)) >> 1));
                }
                break;
            case 4:
                if (!prev) {
                    // The row above is zeros: Paeth picks the left neighbour.
                    std::memcpy(row, in, bpp);
                    for (size_t i = bpp; i < rowBytes; ++i) {
                        row[i] = uint8_t(in[i] + row[i - bpp]);
                    }
                    break;
                }
                paethRow(in, prev, row, rowBytes);
                break;
            default:
                return false;
        }
        std::memcpy(out, row, rowBytes);
        prev = out;
    }
    return true;
}
#endif

}  // namespace

void Image::setPVRImagesHavePremultipliedAlpha(bool premultiplied) {
    gPVRPremultiplied = premultiplied;
}
bool Image::getPVRImagesHavePremultipliedAlpha() {
    return gPVRPremultiplied;
}

Image::Format Image::detectFormat(const uint8_t* data, size_t size) {
    if (data == nullptr) {
        return Format::Unknown;
    }
    if (size >= 8 && std::memcmp(data, kPNGSignature, 8) == 0) {
        return Format::PNG;
    }
    if (size >= 4 && std::memcmp(data, "CCZ!", 4) == 0) {
        return Format::CCZ;
    }
    if (size >= 4 && readLE32(data) == kPVR3Version) {
        return Format::PVR;
    }
    if (size >= kPVR2HeaderSize && readLE32(data + 44) == kPVR2Tag) {
        return Format::PVR;
    }
    return Format::Unknown;
}

bool Image::initWithImageData(const uint8_t* data, size_t size, const std::string& sourceName) {
    *this = Image();
    if (data == nullptr || size == 0) {
        log("Image: %s: no data", sourceName.c_str());
        return false;
    }
    if (size > kMaxInputBytes) {
        log("Image: %s: %zu bytes is more than the %zu byte limit", sourceName.c_str(), size, kMaxInputBytes);
        return false;
    }
    bool ok = false;
    switch (detectFormat(data, size)) {
        case Format::PNG:
            ok = decodePNG(data, size, sourceName);
            break;
        case Format::PVR:
            ok = decodePVR(data, size, sourceName);
            break;
        case Format::CCZ:
            ok = decodeCCZ(data, size, sourceName);
            break;
        case Format::Unknown:
            log("Image: %s: unknown picture format", sourceName.c_str());
            break;
    }
    if (!ok) {
        *this = Image();
    }
    return ok;
}

bool Image::initWithImageFile(const std::string& filename) {
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(filename);
    if (fullPath.empty()) {
        log("Image: %s: file not found", filename.c_str());
        *this = Image();
        return false;
    }
    std::vector<uint8_t> bytes = FileUtils::readWholeFile(fullPath);
    return initWithImageData(bytes.data(), bytes.size(), filename);
}

bool Image::initWithRGBA(std::vector<uint8_t> pixels, int width, int height, bool premultiplied) {
    *this = Image();
    if (width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension ||
        pixels.size() != size_t(width) * size_t(height) * 4) {
        log("Image: %d x %d pixels do not match %zu bytes", width, height, pixels.size());
        return false;
    }
    _pixels = std::move(pixels);
    _width = width;
    _height = height;
    _premultiplied = premultiplied;
    return true;
}

void Image::premultiplyAlpha() {
    if (_premultiplied) {
        return;
    }
    _premultiplied = true;
    uint8_t* p = _pixels.data();
    for (size_t i = 0, n = _pixels.size(); i < n; i += 4) {
        const unsigned a = p[i + 3];
        if (a != 255) {
            p[i] = static_cast<uint8_t>((p[i] * a + 127) / 255);
            p[i + 1] = static_cast<uint8_t>((p[i + 1] * a + 127) / 255);
            p[i + 2] = static_cast<uint8_t>((p[i + 2] * a + 127) / 255);
        }
    }
}

std::vector<uint8_t> Image::takeData() {
    std::vector<uint8_t> out = std::move(_pixels);
    *this = Image();
    return out;
}

#if defined(GAME_HAVE_LIBDEFLATE)
Image::FastResult Image::decodePlainPNG(const uint8_t* data, size_t size, const std::string& sourceName) {
    // The common picture, 8-bit RGBA without interlacing or colour-space chunks, is decoded here:
    // libdeflate inflates it several times faster than zlib, straight into the pixel buffer.
    // Everything else goes to libpng.
    size_t at = 8;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<const uint8_t*> idat;
    std::vector<uint32_t> idatSizes;
    size_t idatTotal = 0;
    bool ended = false;
    while (!ended) {
        if (size - at < 12) {
            log("Image: %s: bad PNG (cut short)", sourceName.c_str());
            return FastResult::Failed;
        }
        const uint32_t length = readBE32(data + at);
        const uint8_t* type = data + at + 4;
        if (length > size - at - 12) {
            log("Image: %s: bad PNG (a chunk runs past the end)", sourceName.c_str());
            return FastResult::Failed;
        }
        const uint8_t* body = type + 4;
        if (libdeflate_crc32(0, type, size_t(length) + 4) != readBE32(body + length)) {
            log("Image: %s: bad PNG (%.4s chunk CRC)", sourceName.c_str(),
                reinterpret_cast<const char*>(type));
            return FastResult::Failed;
        }
        const bool first = at == 8;
        at += size_t(length) + 12;
        if (first != (std::memcmp(type, "IHDR", 4) == 0)) {
            log("Image: %s: bad PNG (IHDR is not the first chunk)", sourceName.c_str());
            return FastResult::Failed;
        }
        if (first) {
            if (length != 13) {
                log("Image: %s: bad PNG (IHDR of %u bytes)", sourceName.c_str(), length);
                return FastResult::Failed;
            }
            width = readBE32(body);
            height = readBE32(body + 4);
            const bool plain =
                body[8] == 8 && body[9] == 6 && body[10] == 0 && body[11] == 0 && body[12] == 0;
            if (!plain) {
                return FastResult::NotPlain;
            }
            if (!checkDimensions(width, height, sourceName)) {
                return FastResult::Failed;
            }
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            idat.push_back(body);
            idatSizes.push_back(length);
            idatTotal += length;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            ended = true;
        } else if ((type[0] & 0x20) == 0 || std::memcmp(type, "gAMA", 4) == 0 ||
                   std::memcmp(type, "sRGB", 4) == 0 || std::memcmp(type, "iCCP", 4) == 0 ||
                   std::memcmp(type, "cHRM", 4) == 0 || std::memcmp(type, "sBIT", 4) == 0) {
            return FastResult::NotPlain;  // a palette, or colour handling libpng applies
        }
    }
    if (idat.empty()) {
        log("Image: %s: bad PNG (no image data)", sourceName.c_str());
        return FastResult::Failed;
    }
    // One IDAT is inflated where it lies; several are joined first (a copy of the compressed bytes).
    std::vector<uint8_t> joined;
    const uint8_t* stream = idat[0];
    if (idat.size() > 1) {
        joined.reserve(idatTotal);
        for (size_t i = 0; i < idat.size(); ++i) {
            joined.insert(joined.end(), idat[i], idat[i] + idatSizes[i]);
        }
        stream = joined.data();
    }
    const size_t rowBytes = size_t(width) * 4;
    std::vector<uint8_t> pixels(height * (rowBytes + 1));
    if (!inflateExactly(stream, idatTotal, pixels.data(), pixels.size())) {
        log("Image: %s: bad PNG (image data does not inflate to %u rows of %u pixels)", sourceName.c_str(),
            height, width);
        return FastResult::Failed;
    }
    if (!unfilterRGBA8(pixels.data(), rowBytes, height)) {
        log("Image: %s: bad PNG (unknown row filter)", sourceName.c_str());
        return FastResult::Failed;
    }
    pixels.resize(rowBytes * height);
    _pixels = std::move(pixels);
    _width = int(width);
    _height = int(height);
    _premultiplied = false;
    _format = Format::PNG;
    return FastResult::Decoded;
}
#endif

bool Image::decodePNG(const uint8_t* data, size_t size, const std::string& sourceName) {
#if defined(GAME_HAVE_LIBDEFLATE)
    switch (decodePlainPNG(data, size, sourceName)) {
        case FastResult::Decoded:
            return true;
        case FastResult::Failed:
            return false;
        case FastResult::NotPlain:
            break;
    }
#endif
    if (!inflatesWithinPicture(data, size, sourceName)) {
        return false;
    }
    // The simplified libpng interface reports errors through its own jump buffer, so no longjmp
    // crosses our frames.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        log("Image: %s: bad PNG (%s)", sourceName.c_str(), image.message);
        png_image_free(&image);
        return false;
    }
    if (!checkDimensions(image.width, image.height, sourceName)) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    // Without a gAMA or sRGB chunk libpng would take 16-bit samples as linear light and brighten them;
    // pictures are made in sRGB like every 8-bit one.
    image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        log("Image: %s: bad PNG (%s)", sourceName.c_str(), image.message);
        png_image_free(&image);
        return false;
    }
    _pixels = std::move(pixels);
    _width = int(image.width);
    _height = int(image.height);
    _premultiplied = false;
    _format = Format::PNG;
    return true;
}

bool Image::decodePVR(const uint8_t* data, size_t size, const std::string& sourceName,
                      std::vector<uint8_t>* unpacked) {
    uint32_t width = 0;
    uint32_t height = 0;
    size_t dataOffset = 0;
    ChannelLayout layout;
    bool premultiplied = gPVRPremultiplied;

    if (size >= kPVR3HeaderSize && readLE32(data) == kPVR3Version) {
        uint32_t flags = readLE32(data + 4);
        uint32_t formatLow = readLE32(data + 8);
        uint32_t formatHigh = readLE32(data + 12);
        height = readLE32(data + 24);
        width = readLE32(data + 28);
        uint32_t depth = readLE32(data + 32);
        uint32_t metaSize = readLE32(data + 48);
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
            char name = char((formatLow >> (8 * c)) & 0xFF);
            unsigned bits = (formatHigh >> (8 * c)) & 0xFF;
            if (name == 0 && bits == 0) {
                break;
            }
            if (bits == 0 || bits > 8) {
                log("Image: %s: unsupported PVR channel width %u", sourceName.c_str(), bits);
                return false;
            }
            layout.names[layout.count] = name;
            layout.bits[layout.count] = bits;
            layout.totalBits += bits;
            ++layout.count;
        }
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
        uint32_t pixelFormat = readLE32(data + 16) & 0xFF;
        if (headerLength != kPVR2HeaderSize) {
            log("Image: %s: PVR v2 header length %u is wrong", sourceName.c_str(), headerLength);
            return false;
        }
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

    if (!checkDimensions(width, height, sourceName)) {
        return false;
    }
    std::vector<uint8_t> pixels;
    const size_t pixelBytes = size_t(width) * height * 4;
    const bool plainRGBA8 =
        layout.count == 4 && layout.totalBits == 32 && std::memcmp(layout.names, "rgba", 4) == 0;
    if (unpacked && unpacked->data() == data && plainRGBA8 && size - dataOffset >= pixelBytes) {
        // The unpacked file becomes the pixels, moved down over its header: a sheet is held once, not
        // twice, while it is decoded.
        std::memmove(unpacked->data(), unpacked->data() + dataOffset, pixelBytes);
        unpacked->resize(pixelBytes);
        pixels = std::move(*unpacked);
    } else if (!expandToRGBA(data + dataOffset, size - dataOffset, width, height, layout, pixels,
                             sourceName)) {
        return false;
    }
    _pixels = std::move(pixels);
    _width = int(width);
    _height = int(height);
    _premultiplied = premultiplied;
    _format = Format::PVR;
    return true;
}

bool Image::decodeCCZ(const uint8_t* data, size_t size, const std::string& sourceName) {
    if (size < kCCZHeaderSize) {
        log("Image: %s: CCZ header is cut short", sourceName.c_str());
        return false;
    }
    uint16_t compression = readBE16(data + 4);
    uint32_t unpackedSize = readBE32(data + 12);
    if (compression != 0) {
        log("Image: %s: CCZ compression type %u is not supported", sourceName.c_str(), compression);
        return false;
    }
    if (unpackedSize == 0 || unpackedSize > kMaxUnpackedBytes) {
        log("Image: %s: CCZ unpacked size %u is outside the limit", sourceName.c_str(), unpackedSize);
        return false;
    }
    // Only the header first: a picture above the caps is refused before the rest is inflated.
    std::vector<uint8_t> unpacked(std::min<size_t>(unpackedSize, kPVR3HeaderSize));
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (inflateInit(&z) != Z_OK) {
        log("Image: %s: cannot start zlib", sourceName.c_str());
        return false;
    }
    z.next_in = const_cast<Bytef*>(data + kCCZHeaderSize);
    z.avail_in = uInt(size - kCCZHeaderSize);
    z.next_out = unpacked.data();
    z.avail_out = uInt(unpacked.size());
    int rc = inflate(&z, Z_SYNC_FLUSH);
    bool headerOk = rc == Z_OK || rc == Z_STREAM_END || rc == Z_BUF_ERROR;
    if (headerOk && z.total_out >= 4) {
        const uint8_t* head = unpacked.data();
        uint32_t w = 0;
        uint32_t h = 0;
        if (readLE32(head) == kPVR3Version && z.total_out >= kPVR3HeaderSize) {
            h = readLE32(head + 24);
            w = readLE32(head + 28);
        } else if (z.total_out >= kPVR2HeaderSize && readLE32(head + 44) == kPVR2Tag) {
            h = readLE32(head + 4);
            w = readLE32(head + 8);
        }
        if ((w != 0 || h != 0) && !checkDimensions(w, h, sourceName)) {
            inflateEnd(&z);
            return false;
        }
    }
#if defined(GAME_HAVE_LIBDEFLATE)
    if (rc != Z_STREAM_END && headerOk) {
        // The header passed: the whole stream again, in one go, several times faster than zlib.
        inflateEnd(&z);
        unpacked.resize(unpackedSize);
        if (!inflateExactly(data + kCCZHeaderSize, size - kCCZHeaderSize, unpacked.data(), unpackedSize)) {
            log("Image: %s: CCZ data is corrupt or does not unpack to the %u bytes the header says",
                sourceName.c_str(), unpackedSize);
            return false;
        }
        return decodeUnpackedCCZ(unpacked, sourceName);
    }
#else
    if (rc != Z_STREAM_END && headerOk) {
        unpacked.resize(unpackedSize);
        z.next_out = unpacked.data() + z.total_out;
        z.avail_out = uInt(unpackedSize - z.total_out);
        rc = inflate(&z, Z_FINISH);
    }
#endif
    size_t produced = z.total_out;
    inflateEnd(&z);
    if (rc != Z_STREAM_END) {
        log("Image: %s: CCZ data is corrupt (zlib %d)", sourceName.c_str(), rc);
        return false;
    }
    if (produced != unpackedSize) {
        log("Image: %s: CCZ unpacked to %zu bytes, the header says %u", sourceName.c_str(), produced,
            unpackedSize);
        return false;
    }
    return decodeUnpackedCCZ(unpacked, sourceName);
}

bool Image::decodeUnpackedCCZ(std::vector<uint8_t>& unpacked, const std::string& sourceName) {
    if (detectFormat(unpacked.data(), unpacked.size()) != Format::PVR) {
        log("Image: %s: CCZ does not hold a PVR picture", sourceName.c_str());
        return false;
    }
    if (!decodePVR(unpacked.data(), unpacked.size(), sourceName, &unpacked)) {
        return false;
    }
    _format = Format::CCZ;
    return true;
}

std::vector<uint8_t> Image::encodePNG(const uint8_t* rgba, int width, int height) {
    std::vector<uint8_t> out;
    if (rgba == nullptr || width <= 0 || height <= 0) {
        return out;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba, 0, nullptr)) {
        log("Image: cannot encode PNG (%s)", image.message);
        return out;
    }
    out.resize(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba, 0, nullptr)) {
        log("Image: cannot encode PNG (%s)", image.message);
        out.clear();
        return out;
    }
    out.resize(size);
    return out;
}

bool Image::saveToPNG(const std::string& fullPath) const {
    if (!isValid()) {
        log("Image: %s: nothing to save", fullPath.c_str());
        return false;
    }
    std::vector<uint8_t> bytes = encodePNG(_pixels.data(), _width, _height);
    if (bytes.empty()) {
        return false;
    }
    std::string reason;
    FILE* f = openPlainStream(fullPath, FileOpenMode::Truncate, reason);
    if (!f) {
        log("Image: %s: cannot open for writing (%s)", fullPath.c_str(), reason.c_str());
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        log("Image: %s: write failed", fullPath.c_str());
    }
    return ok;
}

}  // namespace eng

// PNG pictures: 8-bit RGBA without interlacing or colour-space chunks is decoded here, with libdeflate
// where there is one; every other PNG goes through libpng.
#include <png.h>
#include <zlib.h>
#if defined(GAME_HAVE_LIBDEFLATE)
#include <libdeflate.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdlib>
#include <cstring>
#include <vector>

#include "ImageFormats.h"
#include "engine/Log.h"

namespace eng::imageFormats {

namespace {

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

enum class FastResult { Decoded, Failed, NotPlain };

// 8-bit RGBA, not interlaced, no colour-space chunks; NotPlain leaves the picture to libpng.
FastResult decodePlainPNG(const uint8_t* data, size_t size, const std::string& sourceName, Decoded& out) {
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
    PixelBuffer pixels(size_t(height) * (rowBytes + 1));
    if (!inflateExactly(stream, idatTotal, pixels.data(), pixels.size())) {
        log("Image: %s: bad PNG (image data does not inflate to %u rows of %u pixels)", sourceName.c_str(),
            height, width);
        return FastResult::Failed;
    }
    if (!unfilterRGBA8(pixels.data(), rowBytes, height)) {
        log("Image: %s: bad PNG (unknown row filter)", sourceName.c_str());
        return FastResult::Failed;
    }
    pixels.keep(0, rowBytes * height);
    out.pixels = std::move(pixels);
    out.width = width;
    out.height = height;
    out.premultiplied = false;
    out.format = Image::Format::PNG;
    return FastResult::Decoded;
}
#endif

}  // namespace

bool decodePNG(const uint8_t* data, size_t size, const std::string& sourceName, Decoded& out) {
#if defined(GAME_HAVE_LIBDEFLATE)
    switch (decodePlainPNG(data, size, sourceName, out)) {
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
    PixelBuffer pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        log("Image: %s: bad PNG (%s)", sourceName.c_str(), image.message);
        png_image_free(&image);
        return false;
    }
    out.pixels = std::move(pixels);
    out.width = image.width;
    out.height = image.height;
    out.premultiplied = false;
    out.format = Image::Format::PNG;
    return true;
}

}  // namespace eng::imageFormats

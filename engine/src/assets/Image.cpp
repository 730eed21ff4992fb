/*
 * Recognises a picture by its leading bytes, hands it to the matching decoder and keeps the result
 * as RGBA pixels with their size and alpha state. Loading from a file resolves and reads it
 * through FileUtils, then joins the same path as loading from memory. Each init call first resets
 * the Image, so a failed load leaves it empty rather than holding the previous picture. The size
 * check and the inflate helper here also serve the decoders.
 */
#include "engine/Image.h"

#if defined(GAME_HAVE_LIBDEFLATE)
#include <libdeflate.h>
#endif

#include <atomic>
#include <cstring>

#include "ImageFormats.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace eng {

namespace imageFormats {

// Takes the sizes unsigned, as they come from a file header, so a huge value can't turn negative
// and slip under the limit.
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

#if defined(GAME_HAVE_LIBDEFLATE)
// One decompressor a thread: the worker and the main thread decode side by side.
libdeflate_decompressor* decompressor() {
    // Frees the decompressor when its thread ends. Allocation may give null, which inflateExactly
    // tests for.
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
    // The null last argument asks for no output count, which makes libdeflate treat a stream
    // shorter than outSize as an error; a longer one fails for lack of space.
    return d && libdeflate_zlib_decompress(d, in, inSize, out, outSize, nullptr) == LIBDEFLATE_SUCCESS;
}
#endif

}  // namespace imageFormats

namespace {

// Atomic because the setting may be changed on one thread while another decodes.
std::atomic<bool> gPVRPremultiplied{false};

}  // namespace

void Image::setPVRImagesHavePremultipliedAlpha(bool premultiplied) {
    gPVRPremultiplied = premultiplied;
}
bool Image::getPVRImagesHavePremultipliedAlpha() {
    return gPVRPremultiplied;
}

// Each test checks the size before reading, so short data falls through to Unknown. Only the start
// is examined; a match doesn't mean the rest is valid.
Image::Format Image::detectFormat(const uint8_t* data, size_t size) {
    if (data == nullptr) {
        return Format::Unknown;
    }
    using namespace imageFormats;
    if (size >= 8 && std::memcmp(data, kPNGSignature, 8) == 0) {
        return Format::PNG;
    }
    if (size >= 4 && std::memcmp(data, "CCZ!", 4) == 0) {
        return Format::CCZ;
    }
    if (size >= 4 && readLE32(data) == kPVR3Version) {
        return Format::PVR;
    }
    // This tag sits at byte 44 of the header, not at the front, so the whole header must be
    // present first.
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
    // Decoders fill this local result, and the members are set only after success, so a decoder
    // that fails halfway leaves no partial picture behind.
    imageFormats::Decoded decoded;
    bool ok = false;
    switch (detectFormat(data, size)) {
        case Format::PNG:
            ok = imageFormats::decodePNG(data, size, sourceName, decoded);
            break;
        case Format::PVR:
            ok = imageFormats::decodePVR(data, size, sourceName, decoded);
            break;
        case Format::CCZ:
            ok = imageFormats::decodeCCZ(data, size, sourceName, decoded);
            break;
        case Format::Unknown:
            log("Image: %s: unknown picture format", sourceName.c_str());
            break;
    }
    if (!ok) {
        return false;
    }
    _pixels = std::move(decoded.pixels);
    _width = int(decoded.width);
    _height = int(decoded.height);
    _premultiplied = decoded.premultiplied;
    _format = decoded.format;
    return true;
}

bool Image::initWithImageFile(const std::string& filename) {
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(filename);
    if (fullPath.empty()) {
        log("Image: %s: file not found", filename.c_str());
        *this = Image();
        return false;
    }
    // A failed read gives no bytes, which initWithImageData then reports as "no data".
    std::vector<uint8_t> bytes = FileUtils::readWholeFile(fullPath);
    return initWithImageData(bytes.data(), bytes.size(), filename);
}

bool Image::initWithRGBA(PixelBuffer pixels, int width, int height, bool premultiplied) {
    *this = Image();
    // The signs are tested before the casts to size_t, where a negative side would become huge.
    // The buffer must fit exactly at four bytes a pixel: 2 x 3 pixels need 24 bytes.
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

// Scales each colour by its alpha in place. The flag makes a second call do nothing; without it
// the colours would be darkened twice.
void Image::premultiplyAlpha() {
    if (_premultiplied) {
        return;
    }
    _premultiplied = true;
    uint8_t* p = _pixels.data();
    for (size_t i = 0, n = _pixels.size(); i < n; i += 4) {
        const unsigned a = p[i + 3];
        if (a != 255) {
            // Adding 127 rounds to the nearest value: colour 200 at alpha 128 gives (25600 + 127)
            // / 255 = 100. Opaque pixels are skipped because scaling by 255 changes nothing.
            p[i] = static_cast<uint8_t>((p[i] * a + 127) / 255);
            p[i + 1] = static_cast<uint8_t>((p[i + 1] * a + 127) / 255);
            p[i + 2] = static_cast<uint8_t>((p[i + 2] * a + 127) / 255);
        }
    }
}

PixelBuffer Image::takeData() {
    // The pixels are moved out before the reset, which then clears the size and flags so they
    // don't describe a buffer the Image no longer has.
    PixelBuffer out = std::move(_pixels);
    *this = Image();
    return out;
}

}  // namespace eng

// What the picture formats share inside the engine: each format's decoder (one file each) and the
// byte readers, size checks and inflate they all use. Image picks the decoder from the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Image.h"

namespace eng::imageFormats {

constexpr uint8_t kPNGSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint32_t kPVR3Version = 0x03525650;  // "PVR\3" read little-endian
constexpr size_t kPVR3HeaderSize = 52;
constexpr uint32_t kPVR2Tag = 0x21525650;  // "PVR!"
constexpr size_t kPVR2HeaderSize = 52;

// A decoder's result: RGBA8 pixels, rows top to bottom.
struct Decoded {
    PixelBuffer pixels;
    uint32_t width = 0;
    uint32_t height = 0;
    bool premultiplied = false;
    Image::Format format = Image::Format::Unknown;
};

// Each decoder says what is wrong with a log line naming `sourceName` and returns false.
bool decodePNG(const uint8_t* data, size_t size, const std::string& sourceName, Decoded& out);
bool decodePVR(const uint8_t* data, size_t size, const std::string& sourceName, Decoded& out);
bool decodeCCZ(const uint8_t* data, size_t size, const std::string& sourceName, Decoded& out);

inline uint32_t readLE32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint32_t readBE32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
inline uint16_t readBE16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}

// False, with a log line, for an empty picture or one above Image::kMaxDimension on a side.
bool checkDimensions(uint32_t width, uint32_t height, const std::string& sourceName);

#if defined(GAME_HAVE_LIBDEFLATE)
// Inflates a whole zlib stream into exactly `outSize` bytes (its Adler-32 checked); false on bad data
// or any other length.
bool inflateExactly(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize);
#endif

}  // namespace eng::imageFormats

// A decoded picture: RGBA8 pixels, rows top to bottom. Decodes PNG (any colour type), PVR v2 and v3
// (uncompressed channel formats such as RGBA8888, RGBA4444, RGB565, RGBA5551, RGB888, BGRA8888, L8,
// LA88, A8) and either of those inside the CCZ zlib container. The format is recognised from the
// bytes. Input above kMaxInputBytes or a picture above kMaxDimension on a side is refused before any
// pixel is decoded. PNG pixels stay straight; PVR pixels are premultiplied when the file says so or
// when setPVRImagesHavePremultipliedAlpha(true) was called. Safe to use on a worker thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/PixelBuffer.h"

namespace eng {

class Image {
public:
    enum class Format { Unknown, PNG, PVR, CCZ };

    // Largest width or height accepted, in pixels.
    static constexpr int kMaxDimension = 4096;
    // Largest encoded input accepted, in bytes.
    static constexpr size_t kMaxInputBytes = 16u * 1024u * 1024u;

    Image() = default;

    // Decodes a picture from memory; false (with a log line naming `sourceName`) on bad data or caps.
    bool initWithImageData(const uint8_t* data, size_t size, const std::string& sourceName = "memory");
    // Reads and decodes an asset (resolved through FileUtils).
    bool initWithImageFile(const std::string& filename);
    // Takes RGBA8 pixels as they are; false when the sizes disagree or exceed the caps.
    bool initWithRGBA(PixelBuffer pixels, int width, int height, bool premultiplied);

    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    // RGBA8 pixels, rows top to bottom (empty before a successful init).
    const PixelBuffer& getData() const { return _pixels; }
    // Hands the pixels over, leaving the image empty.
    PixelBuffer takeData();
    // Whether the colour channels are multiplied by alpha.
    bool hasPremultipliedAlpha() const { return _premultiplied; }
    // Multiplies the colour channels by alpha, rounded (once: a premultiplied picture stays as it is),
    // so that an edge filtered while scaled blends towards the picture's own colour, not black.
    void premultiplyAlpha();
    // The container the picture came in (CCZ when the PVR was inside one).
    Format getFileFormat() const { return _format; }
    // Whether a picture is held.
    bool isValid() const { return _width > 0 && _height > 0; }

    // Writes the picture as a PNG file (straight alpha as held); false with a log line on failure.
    bool saveToPNG(const std::string& fullPath) const;

    // Says whether PVR files without their own flag hold premultiplied pixels (start-up sets true).
    static void setPVRImagesHavePremultipliedAlpha(bool premultiplied);
    static bool getPVRImagesHavePremultipliedAlpha();
    // The format the bytes start like.
    static Format detectFormat(const uint8_t* data, size_t size);
    // Encodes RGBA8 pixels (rows top to bottom) as PNG bytes; empty on failure.
    static std::vector<uint8_t> encodePNG(const uint8_t* rgba, int width, int height);

private:
    PixelBuffer _pixels;
    int _width = 0;
    int _height = 0;
    bool _premultiplied = false;
    Format _format = Format::Unknown;
};

}  // namespace eng

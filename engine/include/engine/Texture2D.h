// A picture in memory, ready to draw: RGBA8 pixels (straight or premultiplied alpha) plus the handle a
// drawing backend attaches when it first draws it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {

class Image;

class Texture2D : public Ref {
public:
    // What a drawing backend keeps for a texture (e.g. its GPU copy); destroyed with the texture.
    struct BackendHandle {
        virtual ~BackendHandle() = default;
    };

    // A texture of `width` x `height` RGBA8 pixels, rows top to bottom; empty when the sizes disagree.
    static RefPtr<Texture2D> createWithRGBA(std::vector<uint8_t> pixels, int width, int height,
                                            bool premultiplied);
    // A texture holding the image's pixels and its premultiplied flag (the image is left empty);
    // empty when the image holds no picture.
    static RefPtr<Texture2D> createWithImage(Image&& image);
    // Same, copying the pixels.
    static RefPtr<Texture2D> createWithImage(const Image& image);

    int getPixelsWide() const { return _width; }
    int getPixelsHigh() const { return _height; }
    // Size in points (1 pixel = 1 point for our one resource set).
    Size getContentSize() const { return Size(static_cast<float>(_width), static_cast<float>(_height)); }
    // Whether the colour channels are already multiplied by alpha.
    bool hasPremultipliedAlpha() const { return _premultiplied; }
    // RGBA8 pixels, rows top to bottom.
    const std::vector<uint8_t>& getPixels() const { return _pixels; }
    // Bytes its pixels take in memory.
    size_t getPixelBytes() const { return _accountedBytes; }
    // Where the texture came from (a file path), for the cache and for log lines.
    const std::string& getPath() const { return _path; }
    void setPath(const std::string& path) { _path = path; }

    // The backend's handle (nullptr until a backend draws the texture).
    BackendHandle* getBackendHandle() const { return _backend.get(); }
    void setBackendHandle(std::unique_ptr<BackendHandle> handle) const { _backend = std::move(handle); }

    ~Texture2D() override;

private:
    Texture2D() = default;

    std::vector<uint8_t> _pixels;
    int _width = 0;
    int _height = 0;
    bool _premultiplied = false;
    size_t _accountedBytes = 0;
    std::string _path;
    mutable std::unique_ptr<BackendHandle> _backend;
};

}  // namespace eng

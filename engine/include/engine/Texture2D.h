// A picture in memory, ready to draw: RGBA8 pixels (straight or premultiplied alpha) plus the handle a
// drawing backend attaches when it first draws it. A texture read from a file lets its pixels go once
// a backend holds its own copy, and reads them back from the file when a backend needs them again. The
// texture cache may evict such a texture while only sprite frames hold it (pixels and backend copy
// go); a sprite that takes it again brings it back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/PixelBuffer.h"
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
    static RefPtr<Texture2D> createWithRGBA(PixelBuffer pixels, int width, int height, bool premultiplied);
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
    // RGBA8 pixels, rows top to bottom; empty while a backend holds the only copy (ensurePixels).
    const PixelBuffer& getPixels() const { return _pixels; }
    // Makes getPixels() whole again, reading the file back if the pixels were let go; false (logged
    // once) when they cannot be had: a texture not read from a file, or a file gone or changed.
    bool ensurePixels() const;
    // Bytes of the picture, held here or by a backend.
    size_t getPixelBytes() const { return _accountedBytes; }
    // Whether the picture is held (here or by a backend): false once evicted.
    bool isResident() const { return _resident; }
    // Brings an evicted picture back from its file (making room in the cache's budget first); false
    // (logged once) when it cannot. Sprites call it as they take the texture.
    bool makeResident() const;
    // Lets the pixels and the backend's copy go; only a reloadable texture, and only the cache does it.
    void evict() const;
    // Whether its file decodes quickly (a PVR, not a PNG): such textures are evicted first.
    bool isCheapToReload() const { return _cheapToReload; }
    // When it was last taken by a node or made resident (a counter, for least-recently-used order).
    uint64_t getLastUse() const { return _lastUse; }
    void markUsed() const;
    // Sprite frames holding it (they do not count as users).
    int getFrameHolderCount() const { return _frameHolders; }
    void addFrameHolder() const { ++_frameHolders; }
    void removeFrameHolder() const { --_frameHolders; }
    // Where the texture came from (a file path), for the cache and for log lines.
    const std::string& getPath() const { return _path; }
    void setPath(const std::string& path) { _path = path; }
    // The texture is the picture of the file at getPath() and can read its pixels back from it (the
    // texture cache says so of the files it reads).
    void setReloadable(bool reloadable) { _reloadable = reloadable; }
    bool isReloadable() const { return _reloadable; }

    // The texture cache keeps it while nothing uses it (removeUnusedTextures and the frame cache's
    // drops leave it; the budget, removeTexture and removeAllTextures still let it go): for a small
    // picture screen after screen takes again.
    void setKeptWhenUnused(bool kept) { _keptWhenUnused = kept; }
    bool isKeptWhenUnused() const { return _keptWhenUnused; }

    // The backend's handle (nullptr until a backend draws the texture).
    BackendHandle* getBackendHandle() const { return _backend.get(); }
    // A backend keeps its own copy from now on: a reloadable texture lets its pixels go.
    void setBackendHandle(std::unique_ptr<BackendHandle> handle) const;

    ~Texture2D() override;

private:
    Texture2D() = default;

    // What is held where is not part of the picture: a backend may let the pixels go on a const texture.
    mutable PixelBuffer _pixels;
    int _width = 0;
    int _height = 0;
    bool _premultiplied = false;
    size_t _accountedBytes = 0;
    std::string _path;
    bool _reloadable = false;
    bool _cheapToReload = false;
    bool _keptWhenUnused = false;
    mutable bool _reloadFailed = false;
    mutable bool _resident = true;
    mutable uint64_t _lastUse = 0;
    mutable int _frameHolders = 0;
    mutable std::unique_ptr<BackendHandle> _backend;
};

}  // namespace eng

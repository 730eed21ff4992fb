/*
 * Holds a picture's pixels and keeps the running total of bytes that TextureCache weighs against
 * its budget. A texture is counted when made, taken off when evicted, and counted again when
 * makeResident reads its file back. _resident says whether its bytes are in the total, so each add
 * is matched by one remove. Only reloadable textures give up their pixels, since the others have
 * no file to return from.
 */
#include "engine/Texture2D.h"

#include <atomic>
#include <mutex>

#include "TextureAccounting.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/TextureCache.h"

namespace eng {

namespace textureAccounting {

namespace {
// Textures are made on the main thread today, but nothing stops a worker from making one.
std::atomic<size_t> gResident{0};
std::atomic<size_t> gPeak{0};
}  // namespace

// Raises the peak without a lock. A failed exchange reloads peak, so the loop ends once this value
// is stored or another thread has stored one at least as high.
void add(size_t bytes) {
    const size_t now = gResident.fetch_add(bytes) + bytes;
    size_t peak = gPeak.load();
    while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
    }
}

void remove(size_t bytes) {
    gResident.fetch_sub(bytes);
}

size_t residentBytes() {
    return gResident.load();
}

size_t peakBytes() {
    return gPeak.load();
}

void resetPeak() {
    gPeak.store(gResident.load());
}

namespace {
std::mutex gDecodeMutex;
std::map<std::string, size_t> gDecodes;
}  // namespace

void countDecode(const std::string& path) {
    std::lock_guard<std::mutex> lock(gDecodeMutex);
    ++gDecodes[path];
}

std::map<std::string, size_t> decodeCounts() {
    std::lock_guard<std::mutex> lock(gDecodeMutex);
    return gDecodes;
}

}  // namespace textureAccounting

namespace {
uint64_t gUseClock = 0;  // main thread only
}  // namespace

Texture2D::~Texture2D() {
    // An evicted texture has already given its bytes back; removing them twice would wrap the
    // unsigned total.
    if (_resident) {
        textureAccounting::remove(_accountedBytes);
    }
}

void Texture2D::markUsed() const {
    _lastUse = ++gUseClock;
}

void Texture2D::evict() const {
    if (!_reloadable || !_resident) {
        return;
    }
    _pixels.clear();
    _backend = nullptr;
    _resident = false;
    textureAccounting::remove(_accountedBytes);
}

bool Texture2D::makeResident() const {
    if (_resident) {
        return true;
    }
    // Room is made before the pixels are read, so that old and new pictures need not fit together.
    // Nothing is counted unless the read succeeds.
    TextureCache::getInstance()->makeRoom(_accountedBytes);
    if (!ensurePixels()) {
        return false;
    }
    _resident = true;
    textureAccounting::add(_accountedBytes);
    markUsed();
    return true;
}

RefPtr<Texture2D> Texture2D::createWithRGBA(PixelBuffer pixels, int width, int height, bool premultiplied) {
    // The casts come before the multiplication because 30000 x 30000 x 4 is 3.6 billion, more than
    // a 32-bit int holds.
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        log("Texture2D: %d x %d pixels do not match %zu bytes", width, height, pixels.size());
        return nullptr;
    }
    RefPtr<Texture2D> t(new Texture2D());
    t->_pixels = std::move(pixels);
    t->_width = width;
    t->_height = height;
    t->_premultiplied = premultiplied;
    // Capacity, not size, as the buffer may own more than the picture fills. The same figure is
    // used for every later add and remove.
    t->_accountedBytes = t->_pixels.capacity();
    textureAccounting::add(t->_accountedBytes);
    t->markUsed();
    return t;
}

void Texture2D::setBackendHandle(std::unique_ptr<BackendHandle> handle) const {
    _backend = std::move(handle);
    if (_backend && _reloadable) {
        _pixels.clear();  // the memory itself goes (to the pool, for the next picture decoded)
    }
}

bool Texture2D::ensurePixels() const {
    if (!_pixels.empty()) {
        return true;
    }
    // One failed read-back is final for this texture, so a broken file is not decoded again at
    // each draw.
    if (!_reloadable || _reloadFailed) {
        return false;
    }
    std::vector<uint8_t> bytes = FileUtils::readWholeFile(_path);
    Image image;
    textureAccounting::countDecode(_path);
    if (!image.initWithImageData(bytes.data(), bytes.size(), _path)) {
        log("Texture2D: %s: the picture cannot be read back; it is not drawn", _path.c_str());
        _reloadFailed = true;
        return false;
    }
    if (_premultiplied) {
        image.premultiplyAlpha();  // as the cache made it
    }
    // Sprite frames hold rects in this texture's pixels and the byte count is fixed, so a picture
    // of another size cannot stand in.
    if (image.getWidth() != _width || image.getHeight() != _height ||
        image.hasPremultipliedAlpha() != _premultiplied) {
        log("Texture2D: %s: the file now holds another picture (%d x %d); it is not drawn", _path.c_str(),
            image.getWidth(), image.getHeight());
        _reloadFailed = true;
        return false;
    }
    _pixels = image.takeData();
    return true;
}

RefPtr<Texture2D> Texture2D::createWithImage(Image&& image) {
    if (!image.isValid()) {
        log("Texture2D: the image holds no picture");
        return nullptr;
    }
    int width = image.getWidth();
    int height = image.getHeight();
    bool premultiplied = image.hasPremultipliedAlpha();
    // Read before takeData moves the pixels out. makeRoom evicts textures marked cheap ahead of
    // PNG ones.
    const bool cheap = image.getFileFormat() != Image::Format::PNG;
    RefPtr<Texture2D> t = createWithRGBA(image.takeData(), width, height, premultiplied);
    if (t) {
        t->_cheapToReload = cheap;
    }
    return t;
}

// Leaves the image as it was, and _cheapToReload at its default.
RefPtr<Texture2D> Texture2D::createWithImage(const Image& image) {
    if (!image.isValid()) {
        log("Texture2D: the image holds no picture");
        return nullptr;
    }
    return createWithRGBA(image.getData(), image.getWidth(), image.getHeight(),
                          image.hasPremultipliedAlpha());
}

}  // namespace eng

#include "engine/TextureCache.h"

#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "TextureAccounting.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "engine/Texture2D.h"

namespace eng {

namespace {

// Which file a path held: its identity, size and time of change. A picture that failed is not read
// again while its file keeps the same stamp.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    int64_t changedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const std::string& path) {
    FileStamp stamp;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        stamp = {st.st_dev, st.st_ino, st.st_size,
                 int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    }
    return stamp;  // a packed asset has no stamp of its own, and never changes
}

}  // namespace

struct TextureCache::Impl {
    std::map<std::string, RefPtr<Texture2D>> textures;  // by full path
    std::map<std::string, FileStamp> failed;            // pictures that did not load, by full path
    std::set<std::string> missing;                      // names not found, each logged once
    // Decoded ahead of need and not taken since: kept through the screens' drops (a decode is the
    // dearest thing a screen change does), given up only for room.
    std::set<const Texture2D*> ahead;

    void erase(std::map<std::string, RefPtr<Texture2D>>::iterator it) {
        ahead.erase(it->second.get());
        textures.erase(it);
    }
    // Whether the cache alone holds it and may drop it at a screen's clear-out.
    bool droppable(const Texture2D* texture) const {
        return texture->getReferenceCount() == 1 && !texture->isKeptWhenUnused() && ahead.count(texture) == 0;
    }

    // Resolves a name; a name not found is logged the first time only (a sparkle asks at each start).
    std::string resolve(const std::string& filename) {
        std::string fullPath = FileUtils::getInstance()->fullPathForFilename(filename);
        if (!fullPath.empty()) {
            if (!missing.empty()) {
                missing.erase(filename);
            }
        } else if (missing.insert(filename).second) {
            log("TextureCache: %s: file not found", filename.c_str());
        }
        return fullPath;
    }

    // Whether the file failed before and is still the same file (logged then; silent now).
    bool failedBefore(const std::string& fullPath) {
        auto it = failed.find(fullPath);
        if (it == failed.end()) {
            return false;
        }
        if (it->second == stampOf(fullPath)) {
            return true;
        }
        failed.erase(it);  // changed since: worth another try
        return false;
    }

    // Main thread: callbacks waiting for each file being decoded.
    std::map<std::string, std::vector<std::function<void(Texture2D*)>>> waiting;
    size_t pending = 0;  // requests not yet delivered (including already cached ones)

    // Shared with the worker.
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::pair<std::string, std::string>> jobs;   // full path, name for log lines
    std::string decoding;                                   // the file the worker is on, if any
    std::map<std::string, std::shared_ptr<Image>> decoded;  // results not yet delivered
    std::condition_variable finished;                       // signalled as each file is done
    bool quit = false;
    std::thread worker;
    // Bumped by waitForQuit so that results of an earlier worker are dropped.
    uint64_t generation = 0;

    void workerLoop();
    // Without threads (a browser build): decodes the oldest job on the main thread, one file a frame.
    void decodeNextOnMainThread();
    void deliver(const std::string& fullPath, std::shared_ptr<Image> image, uint64_t generation);
    // For a synchronous load of a file an asynchronous one is waiting for: the worker's picture
    // (waiting for it when the worker is on it), or empty when the caller should decode it itself.
    std::shared_ptr<Image> takeFromWorker(const std::string& fullPath);
    // Main thread: a synchronous load made the texture the waiters for `fullPath` want; they get it
    // on the next frame, as from the worker.
    void handOver(const std::string& fullPath, const RefPtr<Texture2D>& texture);
};

// Stops the worker when the program ends; the cache itself lives on, as textures may still be held.
struct TextureCacheExitGuard {
    ~TextureCacheExitGuard() { TextureCache::getInstance()->waitForQuit(); }
};

TextureCache* TextureCache::getInstance() {
    static TextureCache* instance = new TextureCache();
    static TextureCacheExitGuard guard;
    return instance;
}

TextureCache::TextureCache() : _impl(std::make_unique<Impl>()) {}
TextureCache::~TextureCache() {
    waitForQuit();
}

RefPtr<Texture2D> TextureCache::addImage(const std::string& filename) {
    std::string fullPath = _impl->resolve(filename);
    if (fullPath.empty()) {
        return nullptr;
    }
    auto it = _impl->textures.find(fullPath);
    if (it != _impl->textures.end()) {
        _impl->ahead.erase(it->second.get());  // taken at last: from now on it goes like any other
        return it->second;
    }
    if (_impl->failedBefore(fullPath)) {
        return nullptr;
    }
    if (_impl->waiting.count(fullPath) != 0) {
        // Decoding it a second time would hold the picture twice until the worker's copy is dropped.
        RefPtr<Texture2D> texture;
        if (std::shared_ptr<Image> image = _impl->takeFromWorker(fullPath)) {
            texture = addFileImage(std::move(*image), fullPath);
        } else {
            texture = decodeFile(filename, fullPath);
        }
        if (texture) {
            _impl->handOver(fullPath, texture);
        }
        return texture;
    }
    return decodeFile(filename, fullPath);
}

RefPtr<Texture2D> TextureCache::decodeFile(const std::string& filename, const std::string& fullPath) {
    const FileStamp stamp = stampOf(fullPath);
    std::vector<uint8_t> bytes = FileUtils::readWholeFile(fullPath);
    Image image;
    textureAccounting::countDecode(fullPath);
    if (!image.initWithImageData(bytes.data(), bytes.size(), filename)) {
        _impl->failed[fullPath] = stamp;
        return nullptr;
    }
    return addFileImage(std::move(image), fullPath);
}

void TextureCache::Impl::handOver(const std::string& fullPath, const RefPtr<Texture2D>& texture) {
    auto node = waiting.extract(fullPath);
    if (node.empty()) {
        return;
    }
    // The waiters hold the texture themselves: the screen may let it go before the worker's own
    // delivery comes round, and that delivery then finds nobody waiting.
    Director::getInstance()->getScheduler()->performFunctionInMainThread(
        [this, texture, callbacks = std::move(node.mapped()), current = generation]() {
            if (current != generation) {
                return;  // the cache was stopped since; its waiters are gone
            }
            pending -= std::min(pending, callbacks.size());
            for (const auto& callback : callbacks) {
                if (callback) {
                    callback(texture.get());
                }
            }
        });
}

// A texture made from a file can be read back from its key, so the reloadable mark is set here and
// not in addImage, whose key need not name a file.
RefPtr<Texture2D> TextureCache::addFileImage(Image&& image, const std::string& fullPath) {
    RefPtr<Texture2D> texture = addImage(std::move(image), fullPath);
    if (texture) {
        texture->setReloadable(true);
    }
    return texture;
}

// A file is queued, being decoded or done. A queued job is withdrawn, one in progress is waited
// for, and a finished one is picked up from decoded. A failed decode leaves nothing there, so the
// caller then tries the file itself.
std::shared_ptr<Image> TextureCache::Impl::takeFromWorker(const std::string& fullPath) {
    std::unique_lock<std::mutex> lock(mutex);
    auto queued =
        std::find_if(jobs.begin(), jobs.end(), [&](const auto& job) { return job.first == fullPath; });
    if (queued != jobs.end()) {
        // Not started: the caller decodes it, and the waiting callbacks get that texture.
        jobs.erase(queued);
        const uint64_t current = generation;
        // Released before calling the scheduler, so no scheduler code runs under this mutex;
        // workerLoop does the same.
        lock.unlock();
        // With the job gone the worker will not post a delivery, so one is posted here. Its null
        // image is enough, as deliver looks in the texture map first and finds what the caller has
        // put there by then.
        Director::getInstance()->getScheduler()->performFunctionInMainThread(
            [this, fullPath, current]() { deliver(fullPath, nullptr, current); });
        return nullptr;
    }
    // The worker clears decoding and stores its result under one lock, so the result is visible as
    // soon as this wait ends. If the worker is on another file, the condition holds at once and
    // nothing is waited for.
    finished.wait(lock, [&] { return decoding != fullPath; });
    auto done = decoded.find(fullPath);
    return done != decoded.end() ? done->second : nullptr;
}

RefPtr<Texture2D> TextureCache::addImage(Image&& image, const std::string& key) {
    auto it = _impl->textures.find(key);
    if (it != _impl->textures.end()) {
        return it->second;
    }
    makeRoom(image.getData().size());
    image.premultiplyAlpha();  // once, here: every backend then blends the cache's pictures alike
    RefPtr<Texture2D> texture = Texture2D::createWithImage(std::move(image));
    if (!texture) {
        log("TextureCache: %s: no texture made", key.c_str());
        return nullptr;
    }
    texture->setPath(key);
    _impl->textures[key] = texture;
    return texture;
}

void TextureCache::addImageAsync(const std::string& filename, std::function<void(Texture2D*)> callback) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    std::string fullPath = _impl->resolve(filename);
    if (fullPath.empty()) {
        return;
    }
    if (_impl->failedBefore(fullPath)) {
        return;
    }
    auto cached = _impl->textures.find(fullPath);
    if (cached != _impl->textures.end()) {
        ++_impl->pending;
        RefPtr<Texture2D> texture = cached->second;
        scheduler->performFunctionInMainThread([this, texture, callback = std::move(callback)]() {
            --_impl->pending;
            // An evicted texture comes back from its file first.
            if (!texture->makeResident()) {
                return;
            }
            if (callback) {
                callback(texture.get());
            }
        });
        return;
    }
    ++_impl->pending;
    auto& waiters = _impl->waiting[fullPath];
    waiters.push_back(std::move(callback));
    if (waiters.size() > 1) {
        return;  // the file is already being decoded
    }
    std::lock_guard<std::mutex> lock(_impl->mutex);
    _impl->quit = false;
    _impl->jobs.emplace_back(fullPath, filename);
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    if (_impl->jobs.size() == 1) {
        scheduler->performFunctionInMainThread([impl = _impl.get()] { impl->decodeNextOnMainThread(); });
    }
    return;
#endif
    if (!_impl->worker.joinable()) {
        _impl->worker = std::thread([impl = _impl.get()] { impl->workerLoop(); });
    }
    _impl->wake.notify_one();
}

void TextureCache::Impl::workerLoop() {
    std::unique_lock<std::mutex> lock(mutex);
    uint64_t myGeneration = generation;
    while (true) {
        wake.wait(lock, [this] { return quit || !jobs.empty(); });
        if (quit) {
            return;
        }
        auto [fullPath, name] = std::move(jobs.front());
        jobs.pop_front();
        decoding = fullPath;
        lock.unlock();
        // File reading and decoding touch no shared state; only the result goes back to the main thread.
        auto image = std::make_shared<Image>();
        const FileStamp stamp = stampOf(fullPath);
        {
            std::vector<uint8_t> bytes = FileUtils::readWholeFile(fullPath);
            textureAccounting::countDecode(fullPath);
            if (!image->initWithImageData(bytes.data(), bytes.size(), name)) {
                image.reset();
            } else {
                image->premultiplyAlpha();  // here rather than on the main thread
            }
        }
        lock.lock();
        decoding.clear();
        if (image) {
            decoded[fullPath] = image;
        }
        finished.notify_all();
        lock.unlock();
        Director::getInstance()->getScheduler()->performFunctionInMainThread(
            [this, fullPath = fullPath, image, myGeneration, stamp]() {
                if (!image) {
                    failed[fullPath] = stamp;
                }
                deliver(fullPath, image, myGeneration);
            });
        lock.lock();
    }
}

void TextureCache::Impl::decodeNextOnMainThread() {
    if (jobs.empty()) {
        return;  // stopped, or taken by a synchronous load
    }
    auto [fullPath, name] = std::move(jobs.front());
    jobs.pop_front();
    auto image = std::make_shared<Image>();
    std::vector<uint8_t> bytes = FileUtils::readWholeFile(fullPath);
    if (!image->initWithImageData(bytes.data(), bytes.size(), name)) {
        image.reset();
    }
    if (!jobs.empty()) {
        // The next file waits for the next frame, so that the screen keeps moving while sheets load.
        Director::getInstance()->getScheduler()->performFunctionInMainThread(
            [this] { decodeNextOnMainThread(); });
    }
    deliver(fullPath, std::move(image), generation);
}

void TextureCache::Impl::deliver(const std::string& fullPath, std::shared_ptr<Image> image,
                                 uint64_t resultGeneration) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (resultGeneration != generation) {
            return;  // the cache was stopped since; its waiters are gone
        }
        decoded.erase(fullPath);
    }
    if (image && !image->isValid()) {
        return;  // a synchronous load took this picture and handed its waiters the texture
    }
    auto node = waiting.extract(fullPath);
    if (node.empty()) {
        return;
    }
    pending -= std::min(pending, node.mapped().size());
    RefPtr<Texture2D> texture;
    auto cached = textures.find(fullPath);
    if (cached != textures.end()) {
        texture = cached->second;  // loaded synchronously meanwhile
    } else if (image) {
        TextureCache::getInstance()->makeRoom(image->getData().size());
        image->premultiplyAlpha();
        texture = Texture2D::createWithImage(std::move(*image));
        if (texture) {
            texture->setPath(fullPath);
            texture->setReloadable(true);
            textures[fullPath] = texture;
            ahead.insert(texture.get());
        }
    }
    if (!texture) {
        log("TextureCache: %s: asynchronous load failed", fullPath.c_str());
        return;
    }
    for (auto& callback : node.mapped()) {
        if (callback) {
            callback(texture.get());
        }
    }
}

// The key is tried as given first, which finds textures added under a key of their own, and only
// then resolved as a file name.
RefPtr<Texture2D> TextureCache::getTextureForKey(const std::string& key) const {
    auto it = _impl->textures.find(key);
    if (it != _impl->textures.end()) {
        return it->second;
    }
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(key);
    it = _impl->textures.find(fullPath);
    return it != _impl->textures.end() ? it->second : nullptr;
}

void TextureCache::makeRoom(size_t bytes) {
    if (_budget == 0) {
        return;
    }
    while (textureAccounting::residentBytes() + bytes > _budget) {
        // Dropping what nothing holds costs nothing, the biggest first (fewer to bring back later),
        // and of those the one unused longest; then what was decoded ahead and never taken, the
        // oldest first (the least likely to be wanted); then the pictures cheapest to decode again.
        auto best = _impl->textures.end();
        auto rank = [this](const Texture2D* t) {
            if (t->getReferenceCount() == 1) {
                return _impl->ahead.count(t) == 0 ? 0 : 1;
            }
            return t->isCheapToReload() ? 2 : 3;
        };
        auto goesFirst = [&rank](const Texture2D* t, const Texture2D* b) {
            if (rank(t) != rank(b)) {
                return rank(t) < rank(b);
            }
            if (rank(t) != 1 && t->getPixelBytes() != b->getPixelBytes()) {
                return t->getPixelBytes() > b->getPixelBytes();
            }
            return t->getLastUse() < b->getLastUse();
        };
        for (auto it = _impl->textures.begin(); it != _impl->textures.end(); ++it) {
            const Texture2D* t = it->second.get();
            const bool dropped = t->getReferenceCount() == 1;
            const bool framesOnly = t->isReloadable() && t->isResident() &&
                                    t->getReferenceCount() == 1 + t->getFrameHolderCount();
            if (!dropped && !framesOnly) {
                continue;
            }
            if (best == _impl->textures.end() || goesFirst(t, best->second.get())) {
                best = it;
            }
        }
        if (best == _impl->textures.end()) {
            return;  // everything resident is in use
        }
        if (best->second->getReferenceCount() == 1) {
            _impl->erase(best);
        } else {
            best->second->evict();
            ++_evictions;
        }
    }
}

void TextureCache::removeUnusedTextures() {
    for (auto it = _impl->textures.begin(); it != _impl->textures.end();) {
        auto next = std::next(it);
        if (_impl->droppable(it->second.get())) {
            _impl->erase(it);
        }
        it = next;
    }
}

void TextureCache::removeTexturesIfUnusedNextFrame(const std::vector<WeakPtr<Texture2D>>& textures) {
    if (textures.empty()) {
        return;
    }
    Director::getInstance()->getScheduler()->performFunctionInMainThread([this, textures] {
        for (const WeakPtr<Texture2D>& weak : textures) {
            Texture2D* texture = weak.get();
            auto it = texture ? _impl->textures.find(texture->getPath()) : _impl->textures.end();
            if (it != _impl->textures.end() && it->second.get() == texture && _impl->droppable(texture)) {
                _impl->erase(it);
            }
        }
    });
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = _impl->textures.begin(); it != _impl->textures.end(); ++it) {
        if (it->second.get() == texture) {
            _impl->erase(it);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto it = _impl->textures.find(key);
    if (it == _impl->textures.end()) {
        it = _impl->textures.find(FileUtils::getInstance()->fullPathForFilename(key));
    }
    if (it != _impl->textures.end()) {
        _impl->erase(it);
    }
}

void TextureCache::removeAllTextures() {
    _impl->textures.clear();
    _impl->ahead.clear();
    _impl->failed.clear();
    _impl->missing.clear();
}

size_t TextureCache::getTextureCount() const {
    return _impl->textures.size();
}

size_t TextureCache::getCachedBytes() const {
    size_t bytes = 0;
    for (const auto& [key, texture] : _impl->textures) {
        bytes += texture->getPixelBytes();
    }
    return bytes;
}

// Covers live resident textures outside the map too, so it can differ from getCachedBytes, which
// walks the map.
size_t TextureCache::getResidentBytes() const {
    return textureAccounting::residentBytes();
}

size_t TextureCache::getPeakResidentBytes() const {
    return textureAccounting::peakBytes();
}

void TextureCache::resetPeakResidentBytes() {
    textureAccounting::resetPeak();
}

void TextureCache::collectTexturesToUpload(std::vector<Texture2D*>& out) const {
    out.clear();
    for (const auto& [key, texture] : _impl->textures) {
        if (texture->isResident() && !texture->getBackendHandle() && !texture->getPixels().empty()) {
            out.push_back(texture.get());
        }
    }
    // What a node holds is drawn next; what only the cache or sheets hold can wait.
    auto held = [](const Texture2D* t) { return t->getReferenceCount() > 1 + t->getFrameHolderCount(); };
    std::sort(out.begin(), out.end(), [&held](const Texture2D* a, const Texture2D* b) {
        if (held(a) != held(b)) {
            return held(a);
        }
        return a->getLastUse() > b->getLastUse();
    });
}

std::map<std::string, size_t> TextureCache::getDecodeCounts() const {
    return textureAccounting::decodeCounts();
}

size_t TextureCache::getPendingAsyncCount() const {
    return _impl->pending;
}

// The worker finishes the file it is on before it sees quit. Its result is then posted with the
// old generation, and deliver ignores it because the number was raised here.
void TextureCache::waitForQuit() {
    {
        std::lock_guard<std::mutex> lock(_impl->mutex);
        _impl->quit = true;
        _impl->jobs.clear();
        _impl->decoded.clear();
        ++_impl->generation;
        _impl->wake.notify_all();
    }
    // Joined after the lock is released: the worker needs the mutex to notice quit, so holding it
    // here would leave both waiting forever.
    if (_impl->worker.joinable()) {
        _impl->worker.join();
    }
    // The waiting callbacks are dropped without being called; finished textures stay in the cache.
    _impl->waiting.clear();
    _impl->pending = 0;
}

}  // namespace eng

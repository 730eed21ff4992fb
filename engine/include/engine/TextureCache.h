// Textures by key (the full path of their file). Every picture kept here is premultiplied (straight
// ones as they are loaded, off the main thread when asynchronous). Loads synchronously or on one
// worker thread whose results are handed to the main thread through the director's scheduler; drops
// the textures nothing else holds. Main thread only, except for the worker it runs itself. The
// worker is stopped and joined at exit (and by waitForQuit), so no thread outlives the program.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Ref.h"

namespace eng {

class Image;
class Texture2D;

class TextureCache {
public:
    // The one cache of the process.
    static TextureCache* getInstance();

    // The texture of an image file (loaded and kept on first use); empty with a log line on failure.
    // A picture that failed is not read again, here or by addImageAsync, while its file keeps its
    // identity, size and time of change: later requests are empty at once and log nothing. A name
    // not found is logged the first time only, until it is found.
    RefPtr<Texture2D> addImage(const std::string& filename);
    // Keeps a decoded image under `key` (an existing texture of that key is returned as it is).
    RefPtr<Texture2D> addImage(Image&& image, const std::string& key);
    // Loads the file on the worker thread; on a later frame, on the main thread, calls `callback` with
    // the texture, only when it loaded (a failure is logged). An already cached texture also arrives
    // on a later frame. Several requests for one file share one decode. A texture decoded so is kept
    // (through removeUnusedTextures and the frame cache's drops) until addImage first takes it, so
    // that a picture decoded ahead of need is not decoded again; only the budget lets it go first.
    void addImageAsync(const std::string& filename, std::function<void(Texture2D*)> callback);
    // The texture kept under a key (a file name as given or its full path), or empty.
    RefPtr<Texture2D> getTextureForKey(const std::string& key) const;
    // Drops every texture that nothing but the cache holds, except those kept when unused and those
    // decoded ahead and not yet taken.
    void removeUnusedTextures();
    // Drops each of these textures on the next frame if by then nothing but the cache holds it (the
    // frame cache hands over the textures of a frame list it removes, so that a sheet no screen uses
    // goes as soon as its last sprite does, not at the next screen's removeUnusedTextures).
    void removeTexturesIfUnusedNextFrame(const std::vector<WeakPtr<Texture2D>>& textures);
    // Drops one texture / the texture of one key.
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    // Drops every texture (holders keep theirs alive) and forgets the pictures that failed.
    void removeAllTextures();
    // Number of textures kept.
    size_t getTextureCount() const;
    // Bytes of pixels held by the textures kept here.
    size_t getCachedBytes() const;
    // Bytes of pixels of every texture alive in the process, kept here or not: a sprite keeps a
    // texture the cache has dropped until it lets go of it.
    size_t getResidentBytes() const;
    // The most getResidentBytes() has been since the start or the last reset.
    size_t getPeakResidentBytes() const;
    // Starts the high-water mark again from what is resident now.
    void resetPeakResidentBytes();
    // The most bytes of pixels resident at once that the cache keeps to (0: no limit): before a
    // picture becomes resident, textures nothing but the cache holds are dropped (those decoded ahead
    // and never taken last, the oldest first) and textures only sprite frames hold are evicted (PVRs
    // before PNGs, then the biggest, then the least recently used) while it would go over. Textures
    // in use are never touched, so the budget can be passed when all are in use.
    // The default holds what a game keeps at once without evicting a sheet it draws again: the shared
    // sheets (31 MiB), the selector's (32 MiB), the home screen's (19 MiB) while the selector is built
    // behind it, a toy's (up to 10 MiB) and the toys decoded ahead in the rest. A platform low on
    // memory lowers it.
    static constexpr size_t kDefaultResidentBudget = size_t(112) << 20;
    void setResidentBudget(size_t bytes) { _budget = bytes; }
    size_t getResidentBudget() const { return _budget; }
    // Makes room for `bytes` more within the budget (see above).
    void makeRoom(size_t bytes);
    // Textures evicted to keep to the budget since the start.
    size_t getEvictionCount() const { return _evictions; }
    // Fills `out` with the textures kept here whose pixels are held and which no drawing backend has
    // taken yet, those a node holds first, then the most recently made or used (what a backend may
    // upload ahead of need).
    void collectTexturesToUpload(std::vector<Texture2D*>& out) const;
    // How often each file's picture was decoded since the start (loads, the worker's and read-backs
    // of pixels let go), by full path.
    std::map<std::string, size_t> getDecodeCounts() const;
    // Number of asynchronous loads not yet delivered.
    size_t getPendingAsyncCount() const;
    // Stops the worker thread (pending loads are dropped without callbacks).
    void waitForQuit();

private:
    TextureCache();
    // Keeps a picture read from the file at `fullPath`, which it can be read back from.
    RefPtr<Texture2D> addFileImage(Image&& image, const std::string& fullPath);
    // Reads and decodes the file on this thread; a picture that fails is remembered as failed.
    RefPtr<Texture2D> decodeFile(const std::string& filename, const std::string& fullPath);
    ~TextureCache();
    struct Impl;
    std::unique_ptr<Impl> _impl;
    size_t _budget = kDefaultResidentBudget;
    size_t _evictions = 0;
    friend struct TextureCacheExitGuard;
};

}  // namespace eng

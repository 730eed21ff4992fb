// Sprite-sheet frames by name. Reads frame lists (property lists, format 2: `frame`/`offset`/
// `rotated`/`sourceColorRect`/`sourceSize`; format 3: `textureRect`/`spriteOffset`/`spriteSize`/
// `spriteSourceSize`/`textureRotated`/`aliases`) with their texture named in `metadata`
// (`textureFileName`, relative to the list; by default the list's name with ".png"). Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "engine/Ref.h"
#include "engine/Value.h"

namespace eng {

class SpriteFrame;
class Texture2D;

class SpriteFrameCache {
public:
    // The one cache of the process.
    static SpriteFrameCache* getInstance();

    // Adds the frames of a list and loads the texture it names; a list already loaded is skipped.
    // A missing or broken list or texture is logged and adds nothing.
    void addSpriteFramesWithFile(const std::string& plist);
    // Same, with the texture file given (resolved like any asset).
    void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFilename);
    // Same, with a texture already loaded (e.g. by TextureCache::addImageAsync).
    void addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    // Starts decoding the texture a list names on the texture cache's worker, so that a later
    // addSpriteFramesWithFile finds it ready; `callback` as for TextureCache::addImageAsync.
    void preloadTextureOfFile(const std::string& plist, std::function<void(Texture2D*)> callback);
    // Adds the frames described by a parsed frame list on `texture`; `sourceName` names it in log
    // lines and is remembered as loaded. Returns the number of frames added.
    size_t addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture,
                                         const std::string& sourceName);
    // Adds one frame under a name (replacing any frame of that name).
    void addSpriteFrame(RefPtr<SpriteFrame> frame, const std::string& name);
    // Whether the frames of this list were added (and not removed since).
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    // Removes the frames (and aliases) this list added, unless another list replaced them since; their
    // texture leaves the texture cache on the next frame if nothing else holds it by then.
    void removeSpriteFramesFromFile(const std::string& plist);
    // Removes one frame by name.
    void removeSpriteFrameByName(const std::string& name);
    // Removes every frame.
    void removeSpriteFrames();
    // The frame of that name, or empty with a log line naming it.
    RefPtr<SpriteFrame> getSpriteFrameByName(const std::string& name) const;
    // Like getSpriteFrameByName, without the log line.
    RefPtr<SpriteFrame> findSpriteFrame(const std::string& name) const;
    // Number of names (frames and aliases) known.
    size_t getSpriteFrameCount() const;

private:
    SpriteFrameCache();
    ~SpriteFrameCache();
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace eng

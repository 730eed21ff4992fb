/*
 * Turns parsed sprite lists into frames kept by name, and remembers what each list added so that
 * it can be taken out again. File loads pass the parsed list and its texture to
 * addSpriteFramesWithDictionary, which reads entries through FrameReader and skips the bad ones.
 * One map holds the frames strongly by name; the other records names and weak frames by list, and
 * doubles as the mark that a list is loaded. Removing a list drops the names that still lead to
 * its own frames, then asks the texture cache to drop textures left unused.
 */
#include "engine/SpriteFrameCache.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/PlistReader.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace eng {

struct SpriteFrameCache::Impl {
    std::map<std::string, RefPtr<SpriteFrame>> frames;
    // For each loaded list: the names it added and the frame each name got.
    std::map<std::string, std::vector<std::pair<std::string, WeakPtr<SpriteFrame>>>> files;
};

namespace {

// No real sheet comes near these; they keep every sum a sprite makes of them finite in float.
constexpr double kMaxFrameNumber = 1e6;  // offsets, in points
// This is the tighter of the two limits and is tested second: a width of 70000 passes numbers()
// but is refused by texel(), while 65536 itself is accepted.
constexpr double kMaxTexel = 65536;      // places and sizes in the texture or the picture, in pixels

// Reads the numbers of one frame's entries (texts such as "{{1,2},{3,4}}"). The first problem met is
// kept, so the frame can be skipped with a line saying which entry was wrong and how.
class FrameReader {
public:
    explicit FrameReader(const ValueMap& dict) : _dict(dict) {}

    Rect rect(const char* key) {
        // Starts as zeros, so a failed read still returns a harmless rect; the caller must look at
        // problem() before using it.
        double v[4] = {};
        if (numbers(key, v, 4)) {
            texel(key, v[0], "place");
            texel(key, v[1], "place");
            texel(key, v[2], "size");
            texel(key, v[3], "size");
        }
        return Rect(float(v[0]), float(v[1]), float(v[2]), float(v[3]));
    }

    // An offset may be negative, so only the kMaxFrameNumber limit of numbers() applies here, not
    // texel().
    Vec2 offset(const char* key) {
        double v[2] = {};
        numbers(key, v, 2);
        return Vec2(float(v[0]), float(v[1]));
    }

    Size size(const char* key) {
        double v[2] = {};
        if (numbers(key, v, 2)) {
            texel(key, v[0], "size");
            texel(key, v[1], "size");
        }
        return Size(float(v[0]), float(v[1]));
    }

    // A missing key means false and is no problem, unlike a missing number entry.
    bool flag(const char* key) const {
        auto it = _dict.find(key);
        return it != _dict.end() && it->second.asBool();
    }

    const std::string& problem() const { return _problem; }

private:
    void fail(std::string why) {
        if (_problem.empty()) {
            _problem = std::move(why);
        }
    }

    // Numbers are split by braces, commas and spaces; anything else between them must read whole.
    bool numbers(const char* key, double* out, size_t n) {
        auto it = _dict.find(key);
        if (it == _dict.end()) {
            fail(formatString("%s is missing", key));
            return false;
        }
        const std::string& text = it->second.asString();
        size_t found = 0;
        size_t i = 0;
        while (i < text.size()) {
            if (std::strchr("{}, \t\r\n", text[i]) != nullptr) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < text.size() && std::strchr("{}, \t\r\n", text[j]) == nullptr) {
                ++j;
            }
            std::string word = text.substr(i, j - i);
            i = j;
            char* end = nullptr;
            double v = std::strtod(word.c_str(), &end);
            // strtod stops at the first character it cannot use, so "12px" ends at the p and is
            // refused instead of being read as 12.
            if (end != word.c_str() + word.size()) {
                fail(formatString("%s: \"%.32s\" is not a number", key, word.c_str()));
                return false;
            }
            // strtod reads "nan" and "inf" as whole words and turns "1e999" into infinity. NaN has
            // to be caught here, because the range test below compares false for it.
            if (!std::isfinite(v)) {
                fail(formatString("%s: \"%.32s\" is not finite", key, word.c_str()));
                return false;
            }
            if (std::fabs(v) > kMaxFrameNumber) {
                fail(formatString("%s: %.32s is out of range, beyond %.0f", key, word.c_str(),
                                  kMaxFrameNumber));
                return false;
            }
            // Surplus numbers are counted but not stored: "{1,2,3}" read for two values never
            // writes past out, and ends as "3 numbers where 2 belong".
            if (found < n) {
                out[found] = v;
            }
            ++found;
        }
        if (found != n) {
            fail(formatString("%s: %zu numbers where %zu belong", key, found, n));
            return false;
        }
        return true;
    }

    void texel(const char* key, double v, const char* what) {
        if (v < 0) {
            fail(formatString("%s: negative %s %g", key, what, v));
        } else if (v > kMaxTexel) {
            fail(formatString("%s: %s %g is out of range, beyond %.0f", key, what, v, kMaxTexel));
        }
    }

    const ValueMap& _dict;
    std::string _problem;
};

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    static SpriteFrameCache* instance = new SpriteFrameCache();  // lives for the whole process
    return instance;
}

SpriteFrameCache::SpriteFrameCache() : _impl(std::make_unique<Impl>()) {}
SpriteFrameCache::~SpriteFrameCache() = default;

// Returns how many entries became frames, aliases not counted. A list refused as a whole gives 0
// and leaves no record, so it may be added again later.
size_t SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture,
                                                       const std::string& sourceName) {
    if (!texture) {
        log("SpriteFrameCache: %s: no texture", sourceName.c_str());
        return 0;
    }
    auto framesIt = dictionary.find("frames");
    if (framesIt == dictionary.end() || !framesIt->second.isMap()) {
        log("SpriteFrameCache: %s: no \"frames\" dictionary", sourceName.c_str());
        return 0;
    }
    int format = 0;
    auto metaIt = dictionary.find("metadata");
    if (metaIt != dictionary.end()) {
        auto f = metaIt->second.asValueMap().find("format");
        if (f != metaIt->second.asValueMap().end()) {
            format = f->second.asInt();
        }
    }
    // A list without a format entry keeps the 0 set above and is refused here too.
    if (format != 2 && format != 3) {
        log("SpriteFrameCache: %s: frame list format %d is not supported (2 or 3)", sourceName.c_str(),
            format);
        return 0;
    }

    RefPtr<Texture2D> tex(texture);
    // The record is made before any entry is read, so the list counts as loaded even if every
    // frame in it is skipped. A second call with the same sourceName appends to the same record.
    auto& added = _impl->files[sourceName];
    size_t count = 0;
    for (const auto& [name, entry] : framesIt->second.asValueMap()) {
        const ValueMap& d = entry.asValueMap();
        FrameReader read(d);
        Rect rect;
        Vec2 offset;
        Size original;
        bool rotated = false;
        std::vector<std::string> aliases;
        if (format == 2) {
            rect = read.rect("frame");
            offset = read.offset("offset");
            original = read.size("sourceSize");
            rotated = read.flag("rotated");
        } else {
            rect = read.rect("textureRect");
            offset = read.offset("spriteOffset");
            // Format 3 takes only the place from textureRect; the size comes from spriteSize. With
            // textureRect {{10,20},{30,40}} and spriteSize {28,38} the rect is 10, 20, 28, 38.
            rect.size = read.size("spriteSize");
            original = read.size("spriteSourceSize");
            rotated = read.flag("textureRotated");
            auto a = d.find("aliases");
            if (a != d.end()) {
                for (const Value& alias : a->second.asValueVector()) {
                    if (!alias.asString().empty()) {
                        aliases.push_back(alias.asString());
                    }
                }
            }
        }
        if (!read.problem().empty()) {
            log("SpriteFrameCache: %s: frame \"%s\" has bad geometry (%s); skipped", sourceName.c_str(),
                name.c_str(), read.problem().c_str());
            continue;
        }
        RefPtr<SpriteFrame> frame = SpriteFrame::create(tex, rect, rotated, offset, original);
        // Replaces a frame of the same name from an earlier list. That list's record still points
        // weakly at its old frame, which is how removal tells the two apart.
        _impl->frames[name] = frame;
        added.emplace_back(name, WeakPtr<SpriteFrame>(frame));
        // Aliases share the one frame object, and each is recorded so that removing the list drops
        // it as well.
        for (const std::string& alias : aliases) {
            _impl->frames[alias] = frame;
            added.emplace_back(alias, WeakPtr<SpriteFrame>(frame));
        }
        ++count;
    }
    return count;
}

namespace {
// The texture a parsed list at `fullPath` names (its folder's path in front); empty, logged, when
// the name would leave the list's folder.
std::string textureOfList(const ValueMap& dict, const std::string& plist, const std::string& fullPath) {
    std::string textureName;
    auto meta = dict.find("metadata");
    if (meta != dict.end()) {
        auto t = meta->second.asValueMap().find("textureFileName");
        if (t != meta->second.asValueMap().end()) {
            textureName = t->second.asString();
        }
    }
    if (textureName.empty()) {
        // Without a name in the metadata, the picture is taken to sit beside the list under the
        // same name: "ui/hero.plist" gives "hero.plist", then "hero.png". A name with no dot just
        // gets the ending added.
        std::string base = fullPath.substr(FileUtils::directoryOf(fullPath).size());
        size_t dot = base.rfind('.');
        textureName = (dot == std::string::npos ? base : base.substr(0, dot)) + ".png";
    }
    if (!FileUtils::isSafeRelativeName(textureName)) {
        log("SpriteFrameCache: %s: texture name \"%s\" refused: it leaves the list's folder", plist.c_str(),
            textureName.c_str());
        return {};
    }
    return FileUtils::directoryOf(fullPath) + textureName;
}
}  // namespace

// The loaded mark is kept under plist as the caller spelled it, not under the full path, so the
// same spelling must be used to remove the list. When the texture fails nothing is recorded, and a
// later call tries again.
void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    if (isSpriteFramesWithFileLoaded(plist)) {
        return;
    }
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plist);
    if (fullPath.empty()) {
        log("SpriteFrameCache: %s: file not found", plist.c_str());
        return;
    }
    Value root = PlistReader::readFile(fullPath);
    // This refers into root, which must therefore live until the frames have been made.
    const ValueMap& dict = root.asValueMap();
    const std::string texturePath = textureOfList(dict, plist, fullPath);
    if (texturePath.empty()) {
        return;
    }
    RefPtr<Texture2D> texture = TextureCache::getInstance()->addImage(texturePath);
    if (!texture) {
        log("SpriteFrameCache: %s: texture \"%s\" could not be loaded", plist.c_str(), texturePath.c_str());
        return;
    }
    addSpriteFramesWithDictionary(dict, texture.get(), plist);
}

// Only starts the texture load: no frame is added and the list is not marked as loaded. Sharing
// textureOfList with addSpriteFramesWithFile gives both the same path, so the later load finds the
// picture in the cache. The callback is dropped uncalled if the list is not found or its texture
// name is refused.
void SpriteFrameCache::preloadTextureOfFile(const std::string& plist,
                                            std::function<void(Texture2D*)> callback) {
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plist);
    if (fullPath.empty()) {
        log("SpriteFrameCache: %s: file not found", plist.c_str());
        return;
    }
    Value root = PlistReader::readFile(fullPath);
    const std::string texturePath = textureOfList(root.asValueMap(), plist, fullPath);
    if (!texturePath.empty()) {
        TextureCache::getInstance()->addImageAsync(texturePath, std::move(callback));
    }
}

// The caller's texture is used and any texture name in the list's metadata is ignored. The local
// reference keeps the texture alive while the overload below works with the bare pointer.
void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFilename) {
    if (isSpriteFramesWithFileLoaded(plist)) {
        return;
    }
    RefPtr<Texture2D> texture = TextureCache::getInstance()->addImage(textureFilename);
    if (!texture) {
        log("SpriteFrameCache: %s: texture \"%s\" could not be loaded", plist.c_str(),
            textureFilename.c_str());
        return;
    }
    addSpriteFramesWithFile(plist, texture.get());
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    if (isSpriteFramesWithFileLoaded(plist)) {
        return;
    }
    Value root = PlistReader::readFile(plist);
    if (root.isNull()) {
        return;  // the reader logged why
    }
    addSpriteFramesWithDictionary(root.asValueMap(), texture, plist);
}

// A null frame is ignored. The name goes into no list's record, so removeSpriteFramesFromFile
// leaves the frame alone even when it replaced one from that list.
void SpriteFrameCache::addSpriteFrame(RefPtr<SpriteFrame> frame, const std::string& name) {
    if (frame) {
        _impl->frames[name] = std::move(frame);
    }
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return _impl->files.count(plist) != 0;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    // Taking the record out also clears the loaded mark, so the list can be loaded again.
    auto node = _impl->files.extract(plist);
    if (node.empty()) {
        return;
    }
    std::vector<WeakPtr<Texture2D>> textures;
    for (const auto& [name, frame] : node.mapped()) {
        if (SpriteFrame* f = frame.get()) {
            // Each texture is noted once, and before the erase below, which may destroy the frame
            // f points to. The references are weak so that this list does not itself keep a
            // texture in use.
            if (std::none_of(textures.begin(), textures.end(),
                             [f](const WeakPtr<Texture2D>& t) { return t.get() == f->getTexture(); })) {
                textures.emplace_back(f->getTexture());
            }
        }
        auto it = _impl->frames.find(name);
        // The name goes only if it still leads to this list's frame. If lists A and B both have
        // "coin" and B was loaded last, removing A leaves B's "coin" in place.
        if (it != _impl->frames.end() && frame.get() != nullptr && it->second.get() == frame.get()) {
            _impl->frames.erase(it);
        }
    }
    // The check runs later on the main thread, and textures that something besides the cache still
    // holds then are kept.
    TextureCache::getInstance()->removeTexturesIfUnusedNextFrame(textures);
}

// The list's record stays, so the list still counts as loaded and adding it again does not bring
// the name back.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    _impl->frames.erase(name);
}

// Forgets the lists too, so that they can be loaded again. Unlike removeSpriteFramesFromFile, this
// does not ask the texture cache to drop anything.
void SpriteFrameCache::removeSpriteFrames() {
    _impl->frames.clear();
    _impl->files.clear();
}

RefPtr<SpriteFrame> SpriteFrameCache::findSpriteFrame(const std::string& name) const {
    auto it = _impl->frames.find(name);
    return it != _impl->frames.end() ? it->second : nullptr;
}

// Same lookup as findSpriteFrame, but a miss is logged; use that one where absence is normal.
RefPtr<SpriteFrame> SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    RefPtr<SpriteFrame> frame = findSpriteFrame(name);
    if (!frame) {
        log("SpriteFrameCache: frame \"%s\" is not loaded", name.c_str());
    }
    return frame;
}

// Counts names, not frames: one frame with two aliases counts as three.
size_t SpriteFrameCache::getSpriteFrameCount() const {
    return _impl->frames.size();
}

}  // namespace eng

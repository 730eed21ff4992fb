#include "engine/SpriteFrameCache.h"

#include <cstdlib>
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

// Reads every number of a text such as "{{1,2},{3,4}}" in order; false when the count is not `n`.
bool readNumbers(const std::string& text, float* out, size_t n) {
    size_t found = 0;
    const char* p = text.c_str();
    while (*p != '\0') {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            double v = std::strtod(p, &end);
            if (end == p) {
                ++p;
                continue;
            }
            if (found == n) {
                return false;
            }
            out[found++] = static_cast<float>(v);
            p = end;
        } else {
            ++p;
        }
    }
    return found == n;
}

bool readRect(const ValueMap& dict, const char* key, Rect& out) {
    auto it = dict.find(key);
    float v[4];
    if (it == dict.end() || !readNumbers(it->second.asString(), v, 4)) {
        return false;
    }
    out = Rect(v[0], v[1], v[2], v[3]);
    return true;
}

bool readVec2(const ValueMap& dict, const char* key, Vec2& out) {
    auto it = dict.find(key);
    float v[2];
    if (it == dict.end() || !readNumbers(it->second.asString(), v, 2)) {
        return false;
    }
    out = Vec2(v[0], v[1]);
    return true;
}

bool readSize(const ValueMap& dict, const char* key, Size& out) {
    Vec2 v;
    if (!readVec2(dict, key, v)) {
        return false;
    }
    out = Size(v.x, v.y);
    return true;
}

bool readFlag(const ValueMap& dict, const char* key) {
    auto it = dict.find(key);
    return it != dict.end() && it->second.asBool();
}

// Negative, non-finite or absurd sizes would turn into broken quads; the caps of Image bound real ones.
bool plausible(const Rect& r, const Size& original) {
    auto ok = [](float v) { return v >= 0.f && v <= 65536.f; };
    return ok(r.origin.x) && ok(r.origin.y) && ok(r.size.width) && ok(r.size.height) && ok(original.width) &&
           ok(original.height);
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    static SpriteFrameCache* instance = new SpriteFrameCache();  // lives for the whole process
    return instance;
}

SpriteFrameCache::SpriteFrameCache() : _impl(std::make_unique<Impl>()) {}
SpriteFrameCache::~SpriteFrameCache() = default;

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
    if (format != 2 && format != 3) {
        log("SpriteFrameCache: %s: frame list format %d is not supported (2 or 3)", sourceName.c_str(), format);
        return 0;
    }

    RefPtr<Texture2D> tex(texture);
    auto& added = _impl->files[sourceName];
    size_t count = 0;
    for (const auto& [name, entry] : framesIt->second.asValueMap()) {
        const ValueMap& d = entry.asValueMap();
        Rect rect;
        Vec2 offset;
        Size original;
        bool rotated = false;
        bool ok = false;
        std::vector<std::string> aliases;
        if (format == 2) {
            ok = readRect(d, "frame", rect) && readVec2(d, "offset", offset) && readSize(d, "sourceSize", original);
            rotated = readFlag(d, "rotated");
        } else {
            Size spriteSize;
            ok = readRect(d, "textureRect", rect) && readVec2(d, "spriteOffset", offset) &&
                 readSize(d, "spriteSize", spriteSize) && readSize(d, "spriteSourceSize", original);
            rect.size = spriteSize;
            rotated = readFlag(d, "textureRotated");
            auto a = d.find("aliases");
            if (a != d.end()) {
                for (const Value& alias : a->second.asValueVector()) {
                    if (!alias.asString().empty()) {
                        aliases.push_back(alias.asString());
                    }
                }
            }
        }
        if (!ok || !plausible(rect, original)) {
            log("SpriteFrameCache: %s: frame \"%s\" has missing or bad geometry; skipped", sourceName.c_str(),
                name.c_str());
            continue;
        }
        RefPtr<SpriteFrame> frame = SpriteFrame::create(tex, rect, rotated, offset, original);
        _impl->frames[name] = frame;
        added.emplace_back(name, WeakPtr<SpriteFrame>(frame));
        for (const std::string& alias : aliases) {
            _impl->frames[alias] = frame;
            added.emplace_back(alias, WeakPtr<SpriteFrame>(frame));
        }
        ++count;
    }
    return count;
}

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
    const ValueMap& dict = root.asValueMap();
    std::string textureName;
    auto meta = dict.find("metadata");
    if (meta != dict.end()) {
        auto t = meta->second.asValueMap().find("textureFileName");
        if (t != meta->second.asValueMap().end()) {
            textureName = t->second.asString();
        }
    }
    if (textureName.empty()) {
        std::string base = fullPath.substr(FileUtils::directoryOf(fullPath).size());
        size_t dot = base.rfind('.');
        textureName = (dot == std::string::npos ? base : base.substr(0, dot)) + ".png";
    }
    if (!FileUtils::isSafeRelativeName(textureName)) {
        log("SpriteFrameCache: %s: texture name \"%s\" refused: it leaves the list's folder", plist.c_str(),
            textureName.c_str());
        return;
    }
    RefPtr<Texture2D> texture = TextureCache::getInstance()->addImage(FileUtils::directoryOf(fullPath) + textureName);
    if (!texture) {
        log("SpriteFrameCache: %s: texture \"%s\" could not be loaded", plist.c_str(), textureName.c_str());
        return;
    }
    addSpriteFramesWithDictionary(dict, texture.get(), plist);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFilename) {
    if (isSpriteFramesWithFileLoaded(plist)) {
        return;
    }
    RefPtr<Texture2D> texture = TextureCache::getInstance()->addImage(textureFilename);
    if (!texture) {
        log("SpriteFrameCache: %s: texture \"%s\" could not be loaded", plist.c_str(), textureFilename.c_str());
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

void SpriteFrameCache::addSpriteFrame(RefPtr<SpriteFrame> frame, const std::string& name) {
    if (frame) {
        _impl->frames[name] = std::move(frame);
    }
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return _impl->files.count(plist) != 0;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto node = _impl->files.extract(plist);
    if (node.empty()) {
        return;
    }
    for (const auto& [name, frame] : node.mapped()) {
        auto it = _impl->frames.find(name);
        if (it != _impl->frames.end() && frame.get() != nullptr && it->second.get() == frame.get()) {
            _impl->frames.erase(it);
        }
    }
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) { _impl->frames.erase(name); }

void SpriteFrameCache::removeSpriteFrames() {
    _impl->frames.clear();
    _impl->files.clear();
}

RefPtr<SpriteFrame> SpriteFrameCache::findSpriteFrame(const std::string& name) const {
    auto it = _impl->frames.find(name);
    return it != _impl->frames.end() ? it->second : nullptr;
}

RefPtr<SpriteFrame> SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    RefPtr<SpriteFrame> frame = findSpriteFrame(name);
    if (!frame) {
        log("SpriteFrameCache: frame \"%s\" is not loaded", name.c_str());
    }
    return frame;
}

size_t SpriteFrameCache::getSpriteFrameCount() const { return _impl->frames.size(); }

}  // namespace eng

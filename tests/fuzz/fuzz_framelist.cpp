// The sprite-sheet frame-list reader: a property list read from the bytes, its frames added to the
// cache on a small texture, then a sprite of every frame drawn into a queue that checks the quads.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/Log.h"
#include "engine/PlistReader.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"

namespace {
struct CheckingQueue : eng::RenderQueue {
    void submitQuads(const eng::Texture2D*, eng::BlendMode, const eng::Vertex* v, int quads) override {
        for (int i = 0; i < quads * 4; ++i) {
            if (std::isnan(v[i].x) || std::isnan(v[i].y)) {
                std::abort();
            }
        }
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::setLogToStderr(false);
    static eng::RefPtr<eng::Texture2D> texture =
        eng::Texture2D::createWithRGBA(std::vector<uint8_t>(8 * 8 * 4, 255), 8, 8, false);
    eng::Value root = eng::PlistReader::readMemory(reinterpret_cast<const char*>(data), size, "fuzz.plist");
    eng::SpriteFrameCache* cache = eng::SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithDictionary(root.asValueMap(), texture.get(), "fuzz.plist");
    CheckingQueue queue;
    for (const auto& [name, entry] : root.asValueMap().find("frames") != root.asValueMap().end()
                                         ? root.asValueMap().at("frames").asValueMap()
                                         : eng::ValueMap{}) {
        (void)entry;
        eng::RefPtr<eng::SpriteFrame> frame = cache->findSpriteFrame(name);
        if (frame) {
            eng::RefPtr<eng::Sprite> sprite = eng::Sprite::createWithSpriteFrame(frame);
            sprite->setFlippedX(true);
            sprite->draw(queue, eng::AffineTransform::IDENTITY, 255, eng::Color3B::WHITE);
        }
    }
    cache->removeSpriteFramesFromFile("fuzz.plist");
    return 0;
}

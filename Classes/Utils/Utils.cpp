/*
 * Small helpers shared across the game: random picks, sprite and node handling, the message
 * picture's address, lookups in loaded dictionaries and analytics parameters. Most keep no state;
 * the exception is the message host, which setMessageHost() checks and stores and messageURL()
 * joins to a fixed path.
 */
#include "Utils/Utils.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "Utils/AudioEngine.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/Log.h"
#include "engine/Random.h"

using namespace eng;

Size Utils::designResolution;
bool Utils::isSmallScreen = false;
// The conversions must stay string, int, string, in step with the snprintf arguments in
// messageURL().
const char* const Utils::kLoadingURL = "/web/msg/kelvo/%smsg%d%s.png";
std::string Utils::_messageHost;

namespace {

// An empty list gives T{}, which for int is a 0 that looks like a picked 0, so callers that care
// check the list first. With `remove`, repeated calls use up the list without drawing the same
// entry twice; the others keep their order.
template <typename T>
T pick(std::vector<T>& items, bool remove) {
    if (items.empty()) {
        return T{};
    }
    const size_t i = random32() % items.size();
    T item = items[i];
    if (remove) {
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return item;
}

// The pointer leads into `dict` itself and is good only while that entry exists.
const Value* find(const ValueMap& dict, const std::string& key) {
    auto it = dict.find(key);
    return it == dict.end() ? nullptr : &it->second;
}

}  // namespace

int Utils::randomItem(std::vector<int>& items, bool remove) {
    return pick(items, remove);
}
Vec2 Utils::randomItem(std::vector<Vec2>& items, bool remove) {
    return pick(items, remove);
}

// One round is the pause, then the two frames. Restoring the original frame makes the sprite show
// its own picture during the pause instead of staying on `second`. The loop has no end of its own,
// and a second call adds another loop beside the first.
void Utils::alternateSprite(Sprite* sprite, const std::string& first, const std::string& second, float pause,
                            float frameDuration) {
    if (!sprite) {
        return;
    }
    auto animation = Animation::create(frameDuration);
    animation->addSpriteFrameWithName(first);
    animation->addSpriteFrameWithName(second);
    animation->setRestoreOriginalFrame(true);
    sprite->runAction(
        RepeatForever::create(Sequence::create(DelayTime::create(pause), Animate::create(animation))));
}

bool Utils::setMessageHost(const std::string& host) {
    // Cleared before any check, so a refused host leaves none set rather than the previous one. An
    // empty host is accepted and means no message picture.
    _messageHost.clear();
    if (host.empty()) {
        return true;
    }
    size_t start = 0;
    if (host.rfind("https://", 0) == 0) {
        start = 8;
    } else if (host.rfind("http://", 0) == 0) {
        start = 7;
    } else {
        log("Utils: message host '%s' refused: it must start with http:// or https://", host.c_str());
        return false;
    }
    std::string rest = host.substr(start);
    // Trailing slashes go because the path added later begins with one. Any slash left after this
    // fails the character check, so a host with a path is refused.
    while (!rest.empty() && rest.back() == '/') {
        rest.pop_back();
    }
    bool ok = !rest.empty();
    for (char c : rest) {
        // Brackets and colons let a port or an IPv6 address through. The cast matters: isalnum()
        // is undefined for the negative values a plain char can hold.
        const bool hostChar = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' ||
                              c == ':' || c == '[' || c == ']';
        ok = ok && hostChar;
    }
    if (!ok) {
        log("Utils: message host '%s' refused: only a scheme, a host name and a port may be given",
            host.c_str());
        return false;
    }
    _messageHost = host.substr(0, start) + rest;
    return true;
}

const std::string& Utils::getMessageHost() {
    return _messageHost;
}

std::string Utils::messageURL(int n) {
    if (_messageHost.empty()) {
        return "";
    }
    // The path alone goes through the format, so nothing in the host can be read as a conversion.
    char path[128];
    // For n = 3 the path ends in and/msg3s.png.
    std::snprintf(path, sizeof path, kLoadingURL, "and/", n, "s");
    return _messageHost + path;
}

std::string Utils::gameInfoPath(const std::string& name) {
    return std::string("game_config") + "/game_" + name + ".plist";
}

std::string Utils::safelyStringForKey(const ValueMap& dict, const std::string& key, const std::string& def) {
    const Value* v = find(dict, key);
    return v ? v->asString() : def;
}

// `def` stands in only for a missing key. A value that is present is parsed from its start, so
// "1.5x" gives 1.5 and text without a leading number gives 0; the integer version likewise reads
// "3.7" as 3.
float Utils::safelyFloatForKey(const ValueMap& dict, const std::string& key, float def) {
    const Value* v = find(dict, key);
    return v ? static_cast<float>(std::strtod(v->asString().c_str(), nullptr)) : def;
}

int Utils::safelyIntegerForKey(const ValueMap& dict, const std::string& key, int def) {
    const Value* v = find(dict, key);
    return v ? std::atoi(v->asString().c_str()) : def;
}

// Changes the anchor without moving the picture: a 100 x 50 node at (10, 10) going from anchor (0,
// 0) to (0.5, 0.5) lands at (60, 35). Scale and rotation do not enter the sum, so it holds for a
// node that has neither.
void Utils::setAnchor(Node* node, const Vec2& anchor) {
    const Size& s = node->getContentSize();
    const Vec2& p = node->getPosition();
    const Vec2& a = node->getAnchorPoint();
    node->setPosition(p.x + s.width * (anchor.x - a.x), p.y + s.height * (anchor.y - a.y));
    node->setAnchorPoint(anchor);
}

// An unknown name gives 0, the same answer as the first toy.
int Utils::getLevelIndex(const std::string& name) {
    for (size_t i = 0; i < kLevelNames.size(); ++i) {
        if (kLevelNames[i] == name) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

namespace {
// The world position is taken while the old parent still holds the node, and `keep` holds a
// reference so that the removal cannot free it. Only the position is converted; scale and rotation
// are left as they were and now apply under the new parent.
void moveToParent(Node* node, Node* newParent, int z, bool cleanup) {
    Node* parent = node->getParent();
    assert(parent && "a node moved to another parent needs a parent");
    RefPtr<Node> keep(node);
    const Vec2 world = parent->convertToWorldSpace(node->getPosition());
    node->removeFromParentAndCleanup(cleanup);
    node->setPosition(newParent->convertToNodeSpace(world));
    newParent->addChild(keep, z);
}
}  // namespace

void Utils::removeFromParentToChild(Node* node, Node* newParent, int z) {
    moveToParent(node, newParent, z, true);
}

void Utils::reparentKeepingPlace(Node* node, Node* newParent, int z) {
    moveToParent(node, newParent, z, false);
}

// When the name yields no sprite, an empty one is returned, so callers can place and add the
// result without a null check.
RefPtr<Sprite> Utils::frameSprite(const std::string& frameName) {
    RefPtr<Sprite> sprite = Sprite::createWithSpriteFrameName(frameName);
    return sprite ? sprite : Sprite::create();
}

std::string Utils::to_string(int value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

AnalyticsParams Utils::logParamsWithNumberValue(const std::string& name, int value) {
    return {{name, to_string(value)}};
}

// Level 3 becomes the single pair "Level": "3", with the number passed on exactly as given.
AnalyticsParams Utils::logParamsWithLevelNumber(int n) {
    return logParamsWithNumberValue("Level", n);
}

// Small helpers shared by the screens, and the screen-adaptation values start-up decides.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/Types.h"
#include "engine/Value.h"

// An analytics event's parameters: text keys to text values, kept in order.
using AnalyticsParams = std::map<std::string, std::string>;

class Utils {
public:
    Utils() = delete;

    // The design resolution chosen at start-up (960 by 1280); zero until then.
    static eng::Size designResolution;
    // Whether the device has a phone-class screen; screens enlarge their back buttons then.
    static bool isSmallScreen;

    // The address template of the loading screen's message picture, after the host.
    static const char* const kLoadingURL;

    // One element drawn at random (r mod size), erased when `remove`; the zero value for an empty list.
    static int randomItem(std::vector<int>& items, bool remove);
    static eng::Vec2 randomItem(std::vector<eng::Vec2>& items, bool remove);

    // Forever: wait `pause`, then show `first` and `second` for `frameDuration` each, then the
    // sprite's own frame again.
    static void alternateSprite(eng::Sprite* sprite, const std::string& first, const std::string& second,
                                float pause, float frameDuration);

    // The web host put in front of the message path ("" means none). Checked: http(s) and host
    // characters only; anything else is refused with a log line and leaves no host.
    static bool setMessageHost(const std::string& host);
    static const std::string& getMessageHost();
    // The full address of message picture `n` ("" when no host is set).
    static std::string messageURL(int n);
    // "game_config/game_" + name + ".plist".
    static std::string gameInfoPath(const std::string& name);

    // The entry's text, or `def` when the key is absent.
    static std::string safelyStringForKey(const eng::ValueMap& dict, const std::string& key,
                                          const std::string& def);
    // The entry read as by strtod (0 for text that is no number), or `def` when absent.
    static float safelyFloatForKey(const eng::ValueMap& dict, const std::string& key, float def);
    // The entry read as by atoi (0 for text that is no number), or `def` when absent.
    static int safelyIntegerForKey(const eng::ValueMap& dict, const std::string& key, int def);

    // Changes the anchor point without moving the node on screen (unscaled content size).
    static void setAnchor(eng::Node* node, const eng::Vec2& anchor);
    // The index of the toy name in kLevelNames; 0 for a name that is not a level.
    static int getLevelIndex(const std::string& name);
    // Moves a node to another parent at z-order `z`, keeping it where it is on screen; its actions
    // and timers stop (clean-up). The node must have a parent.
    static void removeFromParentToChild(eng::Node* node, eng::Node* newParent, int z);
    // The same, but the node's actions and timers go on with it (a part caught in flight, a hat
    // that flies off while it spins).
    static void reparentKeepingPlace(eng::Node* node, eng::Node* newParent, int z);
    // A sprite of a loaded sheet frame, or an empty sprite (the engine logs the missing frame), so a
    // screen can always place it.
    static eng::RefPtr<eng::Sprite> frameSprite(const std::string& frameName);
    // Decimal text of an integer.
    static std::string to_string(int value);
    // { name: value as text }.
    static AnalyticsParams logParamsWithNumberValue(const std::string& name, int value);
    // { "Level": n as text }.
    static AnalyticsParams logParamsWithLevelNumber(int n);

private:
    static std::string _messageHost;
};

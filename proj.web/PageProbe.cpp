// What the page's checks read of the running screen: its name and, in task 1, whether it takes a
// drag and which drag places a part (from the part to a free landing point that wants it), in the
// page's CSS pixels. The checks play with real touch events from these answers.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "Config/DropRule.h"
#include "Scenes/GameAScene.h"
#include "Scenes/GameBScene.h"
#include "Scenes/GameDScene.h"
#include "Scenes/Home.h"
#include "Scenes/Loading.h"
#include "Scenes/Selector.h"
#include "ScreenReading.h"
#include "WebHost.h"

namespace {

std::string point(const eng::Vec2& p) {
    char text[64];
    std::snprintf(text, sizeof text, "[%.1f,%.1f]", p.x, p.y);
    return text;
}

// The running screen by its class ("" during a cross-fade or on another screen).
const char* screenName() {
    using play::running;
    return running<Loading>()      ? "Loading"
           : running<Home>()       ? "Home"
           : running<Selector>()   ? "Selector"
           : running<GameAScene>() ? "GameAScene"
           : running<GameBScene>() ? "GameBScene"
           : running<GameDScene>() ? "GameDScene"
                                   : "";
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* web_probe() {
    static std::string json;
    using namespace eng;
    Director* d = Director::getInstance();
    json = std::string("{\"scene\":\"") + screenName() +
           "\",\"animating\":" + (d->isAnimating() ? "true" : "false") +
           ",\"transition\":" + (d->isInTransition() ? "true" : "false") +
           ",\"time\":" + std::to_string(d->getTotalTime());
    if (GameAScene* s = play::running<GameAScene>()) {
        const bool open = !s->isInputLocked() && !s->isCompleted() && !s->getSanta();
        json += ",\"step\":" + std::to_string(s->getCurrentStep()) + ",\"open\":" + (open ? "true" : "false");
        for (const RefPtr<GameObject>& part : s->getLooseParts()) {
            const std::optional<Drop> place = placeFor(s->getSuccessAreas(), part->getNumber());
            if (!place) {
                continue;
            }
            Sprite* background = s->getBackground();
            const Vec2 from = web::pointsToPage(background->convertToWorldSpace(part->getPosition()));
            const Vec2 to = web::pointsToPage(background->convertToWorldSpace(
                s->getSuccessAreas()[place->area].targetPositions[place->landing]));
            json += ",\"from\":" + point(from) + ",\"to\":" + point(to);
            break;
        }
    }
    json += "}";
    return json.c_str();
}

// The main thread's time of the latest frames, as a JSON list of milliseconds.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_frame_times() {
    static std::string json;
    json = "[";
    for (float ms : eng::web::recentFrameMilliseconds()) {
        char text[32];
        std::snprintf(text, sizeof text, "%s%.3f", json.size() > 1 ? "," : "", ms);
        json += text;
    }
    json += "]";
    return json.c_str();
}

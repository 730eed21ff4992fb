// The desktop and browser host of the game: platform answers from the program's start, analytics
// that stay on the machine, and the game's application object.
#include <memory>

#include "AppDelegate.h"
#include "GameStart.h"
#include "Utils/FlurryWrapper.h"
#include "Utils/LocalAnalytics.h"
#include "engine/Application.h"
#include "engine/FileUtils.h"

std::unique_ptr<eng::ApplicationDelegate> eng::createApplicationDelegate() {
    static PlatformUtilsDesktop platform(getGameStart().smallScreen);
    FlurryWrapper::setClient(
        std::make_unique<LocalAnalytics>(FileUtils::getInstance()->getWritablePath() + "analytics.jsonl"));
    return std::make_unique<AppDelegate>(&platform);
}

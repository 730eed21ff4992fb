// The desktop and headless host of the game: platform answers from the command line, analytics that
// stay on the machine, and the game's application object.
#include <memory>

#include "AppDelegate.h"
#include "DesktopAnalytics.h"
#include "Utils/FlurryWrapper.h"
#include "Utils/Utils.h"
#include "engine/FileUtils.h"
#include "engine/platform/PlatformWindow.h"

std::unique_ptr<eng::ApplicationDelegate> eng::createApplicationDelegate() {
    const LaunchOptions& launch = getLaunchOptions();
    static PlatformUtilsDesktop platform(launch.smallScreen);
    FlurryWrapper::setClient(
        std::make_unique<DesktopAnalytics>(FileUtils::getInstance()->getWritablePath() + "analytics.jsonl"));
    Utils::setMessageHost(launch.messageHost);
    auto app = std::make_unique<AppDelegate>(&platform);
    if (!launch.level.empty()) {
        app->setStartLevel(launch.level);
    }
    app->setStartTask(launch.task);
    return app;
}

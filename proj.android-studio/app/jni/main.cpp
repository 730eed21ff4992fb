// The game library's start on Android. The platform services exist from the moment the library is
// loaded; when the activity starts the native side, the engine asks for the application object
// once and keeps it for the life of the process. Analytics stay on the device, as on the desktop: the
// same JSON lines, appended to analytics.jsonl in the app's files folder; nothing is sent anywhere.
#include <memory>

#include "AndroidLog.h"
#include "AppDelegate.h"
#include "GameStart.h"
#include "PlatformUtilsAndroid.h"
#include "StartHook.h"
#include "Utils/FlurryWrapper.h"
#include "Utils/LocalAnalytics.h"
#include "engine/platform/PlatformWindow.h"

namespace {
PlatformUtilsAndroid platformUtils;
}  // namespace

std::unique_ptr<eng::ApplicationDelegate> eng::createApplicationDelegate() {
    android::logPrint(android::LogPriority::Debug, "main",
                      "starting the game: making the application object");
    const LaunchOptions& launch = getLaunchOptions();
    FlurryWrapper::setClient(
        std::make_unique<LocalAnalytics>(launch.dataDir.empty() ? "" : launch.dataDir + "/analytics.jsonl"));
    // A device says itself whether its screen is small, and starts at the loading screen.
    GameStart start;
    start.messageHost = android::getStartMessageHost();
    setGameStart(start);
    return std::make_unique<AppDelegate>(&platformUtils);
}

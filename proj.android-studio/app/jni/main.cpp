// The game library's start on Android. The platform services exist from the moment the library is
// loaded; when the activity starts the native side, the engine asks for the application object
// once and keeps it for the life of the process.
#include <memory>

#include "AndroidLog.h"
#include "AppDelegate.h"
#include "PlatformUtilsAndroid.h"
#include "PlatformWindow.h"
#include "Utils/Utils.h"

namespace {
PlatformUtilsAndroid platformUtils;
}  // namespace

std::unique_ptr<eng::ApplicationDelegate> eng::createApplicationDelegate() {
    android::logPrint(android::LogPriority::Debug, "main",
                      "starting the game: making the application object");
    Utils::setMessageHost(getLaunchOptions().messageHost);
    return std::make_unique<AppDelegate>(&platformUtils);
}

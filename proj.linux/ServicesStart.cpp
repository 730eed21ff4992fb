#include "ServicesStart.h"

#include <filesystem>
#include <system_error>

#include "engine/FileUtils.h"
#include "engine/Random.h"
#include "engine/Settings.h"

namespace eng {

void startProgramServices(LaunchOptions& launch) {
    std::error_code ec;
    const std::filesystem::path resources = std::filesystem::absolute(launch.resourceDir, ec);
    if (!ec) {
        launch.resourceDir = resources.string();
    }
    const std::filesystem::path data = std::filesystem::absolute(launch.dataDir, ec);
    if (!ec) {
        launch.dataDir = data.string();
    }
    if (launch.seeded) {
        seedRandom(launch.seed);
    }
    FileUtils::getInstance()->setResourceRoot(launch.resourceDir);
    FileUtils::getInstance()->setWritablePath(launch.dataDir);
    Settings::getInstance()->openInFolder(FileUtils::getInstance()->getWritablePath());
    Settings::getInstance()->setWritesInBackground(true);  // the flush to disk can take several frames
    setLaunchOptions(launch);
}

}  // namespace eng

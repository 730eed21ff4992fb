#include "ServicesStart.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <filesystem>
#include <system_error>

#include "engine/FileUtils.h"
#include "engine/Random.h"
#include "engine/Settings.h"

namespace eng {

void useProgramMemoryPolicy() {
#if defined(__GLIBC__)
    // Pixel buffers (megabytes each) are mapped and handed back to the system when freed. glibc
    // would otherwise raise the mapping threshold after the first one is freed and carve later ones
    // out of the heap, whose holes a long run never gives back: a million-event monkey round held
    // 30 MB more than a whole game for no reason.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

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

#include "ServicesStart.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <filesystem>
#include <system_error>

#include "engine/FileUtils.h"
#include "engine/Random.h"
#include "engine/Settings.h"
#include "engine/platform/TexturePieces.h"

namespace eng {

void useProgramMemoryPolicy() {
#if defined(__GLIBC__)
    // Decoded pictures (up to 16 MB each) are mapped and handed back to the system when freed.
    // glibc would otherwise raise the mapping threshold after the first one is freed and carve later
    // ones out of the heap, whose holes a long run never gives back: a million-event monkey round
    // held 30 MB more than a whole game. The renderer's texture pieces (4 MB at most, plus the
    // allocator's and SDL's headers) stay below the threshold: mapping each fresh and handing it
    // back cost 1-2 ms of a frame per piece, while the heap hands a freed piece's warm memory to the
    // next (2 MB more at the peak).
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kTexturePieceBytes + (256 << 10)));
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

// The program's services as its main() sets them up for a headless run: a seeded random source, the
// resource root, a fresh writable folder with its settings, the launch options the game reads, and
// its allocator policy.
// For benchmarks that start the game in-process the way the program does.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "ServicesStart.h"
#include "engine/Settings.h"

namespace bench {

// `data` is emptied first, so that every start is a first launch.
inline void startServicesLikeTheProgram(const std::string& resources, const std::filesystem::path& data,
                                        uint32_t seed) {
    eng::useProgramMemoryPolicy();
    eng::Settings::getInstance()->flush();  // a write for an earlier start must not land in the new folder
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    eng::LaunchOptions launch;
    launch.headless = true;
    launch.seeded = true;
    launch.seed = seed;
    launch.resourceDir = resources;
    launch.dataDir = data.string();
    eng::startProgramServices(launch);
}

}  // namespace bench

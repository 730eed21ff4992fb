// The program's command line (see USAGE.md).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "GameStart.h"
#include "engine/platform/PlatformWindow.h"

namespace eng {

struct ScreenshotRequest {
    double time = 0.0;  // simulated seconds
    std::string file;
};

struct ProgramOptions {
    LaunchOptions launch;  // the engine's start
    GameStart game;        // the game's start
    int width = 0;         // 0: the default for the mode (600x800 windowed, 960x1280 headless)
    int height = 0;
    std::string touchScript;
    std::string eventLog;
    std::vector<ScreenshotRequest> screenshots;
    double quitAt = -1.0;   // < 0: not given
    bool autoplay = false;  // the program plays the game itself
    long monkeyEvents = 0;  // random events before the autoplay (0: none)
    bool help = false;
};

// One option of the command line: its name, the value it takes ("" for none) and its --help text.
struct ProgramOption {
    const char* name;
    const char* value;
    const char* help;
};
// Every option, in the order --help, USAGE.md and the README list them.
std::span<const ProgramOption> programOptionTable();

// Parses the arguments after the program name. False with `error` set to a message for the user.
bool parseProgramOptions(const std::vector<std::string>& args, ProgramOptions& out, std::string& error);
// The --help text.
std::string programUsage();

}  // namespace eng

// The services every start of the game on the desktop sets up alike: the program's own, the
// end-to-end player's and the benchmarks' in-process starts.
#pragma once

#include "engine/platform/PlatformWindow.h"

namespace eng {

// Makes the resource and data folders absolute (asset names resolve against the root and are then
// read by their full path), seeds the random source when the options ask for it, points the files at
// both folders, opens the settings in the data folder (written on a thread of their own) and keeps the
// options for the game to read.
void startProgramServices(LaunchOptions& launch);

// How the program has big blocks allocated; called first thing in main(), and by benchmarks that
// start the game as the program does, so that they pay for fresh memory where the program does.
void useProgramMemoryPolicy();

}  // namespace eng

// How this run of the game starts, as its program was asked: the desktop's command line, the web
// page's address, the Android app's start. The engine's own start (folders, seed, margins) is the
// engine's LaunchOptions; this is what only the game reads.
#pragma once

#include <string>

struct GameStart {
    std::string level;         // start task `task` of this toy at once when not empty
    int task = 1;              // ... or its task 2 or 4 (development and reviews)
    std::string messageHost;   // web host in front of the message picture's path
    bool smallScreen = false;  // the desktop's stand-in for a small device
};

// Kept for the game, before the program makes the application object: the first screen reads the
// level and task, the message picture its host. Every program calls it once.
void setGameStart(const GameStart& start);
// The start of this run (defaults until a program has set it).
const GameStart& getGameStart();

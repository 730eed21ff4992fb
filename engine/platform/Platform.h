// The platform seam: everything a backend must provide so the engine and the game run on it.
// The engine outside engine/platform/ never includes a platform header; a backend implements these
// interfaces and the program installs it at start-up. A backend that cannot do a thing logs it and
// returns a neutral value (see template/ for the smallest such backend).
//
// | seam                | header            | what it does                                   | backends |
// |---------------------|-------------------|------------------------------------------------|------------------------------|
// | window and frames   | PlatformWindow.h  | frame layout, events into the input queue,     | sdl2 (window,
// HeadlessFrame) | |                     |                   | drawing and presenting, the game delegate | |
// | input               | engine/InputQueue.h | touches pushed as engine events (any thread) | sdl2, headless
// touch scripts | | clock               | Director::tick(dt) | the backend's loop decides dt: real time in a
// | sdl2 window loop, headless   | |                     |                   | window, a fixed step headless
// | fixed step                   | | sound output        | PlatformSound.h   | music channel and effect
// voices                | sdl2 (SDL_mixer), recording  | | HTTP transport      | PlatformHttp.h    | one
// blocking GET with limits, on the worker    | curl                         | | files               |
// engine/FileUtils.h | resource root and writable folder, set by the | plain files on Linux         | | | |
// program (--resources, --data-dir)              |                              |
#pragma once

#include "PlatformHttp.h"
#include "PlatformSound.h"
#include "PlatformWindow.h"

// The platform seam: everything a backend must provide so the engine and the game run on it. The
// engine's core and the game include only these headers; a backend (engine/platform/<name>/)
// implements them and the program installs it at start-up. A backend that cannot do a thing logs it
// and returns a neutral value (see engine/platform/template/ for the smallest such backend).
//
// - window and frames (PlatformWindow.h): the frame layout, events into the input queue, drawing and
//   presenting, the game delegate. Backends: sdl2 (a window), headless (an offscreen frame), android,
//   web.
// - input (engine/InputQueue.h): touches pushed as engine events, from any thread.
// - clock: the backend's loop decides the step of Director::stepFrame: real time in a window, a
//   fixed step headless.
// - sound output (PlatformSound.h): the music channel and effect voices. Backends: sdl2 (SDL_mixer),
//   android (OpenSL ES), web (Web Audio), the recording sound of the tests.
// - HTTP transport (PlatformHttp.h): one blocking GET with limits, on the worker. Backends: curl,
//   android (Java), web (fetch).
// - files (engine/FileUtils.h): the resource root and the writable folder, set by the program.
#pragma once

#include "engine/platform/PlatformHttp.h"
#include "engine/platform/PlatformSound.h"
#include "engine/platform/PlatformWindow.h"

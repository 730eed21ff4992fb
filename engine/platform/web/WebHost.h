// The browser backend's frame: a WebGL 1 context on the page's canvas, which fills the page and
// follows its size and the device pixel ratio; every finger and the mouse into the input queue; the
// page hidden or shown as background and foreground; the GLES renderer drawing each frame. The browser
// owns the loop: frames come from its animation frames, or from a caller that drives them itself (the
// autoplay).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/platform/PlatformWindow.h"

namespace eng::web {

// How game time follows the browser's frames.
enum class Pace {
    RealTime,  // each frame advances by the time since the last (at most 0.1 s)
    Fixed,     // each frame advances by one fixed step, whatever the browser's rate
    Fast,      // as many fixed steps as fit in a frame's budget, then one picture
};

// Makes the GL context on `canvasSelector` (a CSS selector) and installs the input, visibility and
// context-loss handlers. False when the browser gives no WebGL (logged).
bool startHost(const char* canvasSelector, ApplicationDelegate& app);

// How game time follows frames from now on. `shotTimes` (simulated seconds; Fixed and Fast, and
// the autoplay's stepped frames) are moments whose picture is kept for the page (see captureFrame).
void setPace(Pace pace, std::vector<double> shotTimes);

// Frames driven by the browser's animation frames from now on; the page keeps running after main
// returns.
void runBrowserLoop();

// For a caller that owns the loop (the autoplay): follows the canvas's size, keeps the pictures due,
// feeds one fixed step to the game and draws when `draw` says so.
void stepFrame(bool draw);

// Waits (without blocking the page) for the browser's next animation frame. Needs the build's
// asynchronous calls (Asyncify); only the autoplay's loop uses it.
void waitForAnimationFrame();

// The fixed step in seconds (the director's animation interval).
double fixedStep();

// Draws the running scene now and hands the picture to the page, tagged with `seconds` (the page
// keeps it as a PNG in toyworkshop.shots).
void captureFrame(double seconds);

// The time the game has advanced while animating, in seconds of the fixed step's count (Fixed,
// Fast and the autoplay) or of real time.
double simulatedSeconds();

// The frame's layout now (the canvas's size in device pixels).
const FrameLayout& currentLayout();

// The main thread's time in each of the latest browser frames (up to 240, oldest first), in ms.
std::vector<float> recentFrameMilliseconds();

// Where screen points (y up, origin at the visible area's bottom-left) are on the page, in CSS
// pixels from the canvas's top-left.
Vec2 pointsToPage(const Vec2& points);

}  // namespace eng::web

namespace eng::web {

// Engine log lines go to the browser's console (as information, never as errors) instead of stderr.
void routeLogToConsole();

}  // namespace eng::web

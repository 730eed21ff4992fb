// The window seam: what the program's frame loop needs from a desktop backend (a window or a headless
// offscreen surface), the engine's launch options and the frame layout every backend uses.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Application.h"
#include "engine/Types.h"

namespace eng {

// What the command line told the program about the engine's own start (the game keeps its own).
struct LaunchOptions {
    bool headless = false;
    bool seeded = false;
    uint32_t seed = 0;
    std::string dataDir;          // writable folder (settings, analytics log)
    std::string resourceDir;      // root the assets are looked up under
    bool allowPlainHttp = false;  // only when the game's message host is plain http:// (tests on loopback)
    Insets safeInsets;            // unsafe margins to pretend, in points (a desktop has none)
};

// The options of this run (defaults until the program has parsed its command line).
const LaunchOptions& getLaunchOptions();
// Set once by the program before the delegate is created.
void setLaunchOptions(const LaunchOptions& options);

// Where a frame is drawn: the whole frame in pixels, and the viewport inside it that shows the
// visible area (narrower than the frame when the window is wider than the picture, with bars beside).
struct FrameLayout {
    int frameWidth = 0;  // drawable pixels
    int frameHeight = 0;
    int viewportX = 0;      // left edge of the picture in the frame, pixels
    int viewportWidth = 0;  // width of the picture, pixels (height is the frame's)
    float scale = 1.f;      // pixels per point
    Size visibleSize;       // points shown in the viewport
};

// Lays the design picture into a frame of `frameWidth` x `frameHeight` pixels with the director's
// rule (Director::fitView, by the design resolution the game set): at most the design's width,
// centred, with bars beside. With the frame's unsafe margins in pixels the height the design box
// must fit is the frame height less twice the larger of the top and bottom margins (the box stays
// centred), so a frame with bars shows the box a little smaller and more scenery beside it.
FrameLayout computeFrameLayout(int frameWidth, int frameHeight);
FrameLayout computeFrameLayout(int frameWidth, int frameHeight, const Insets& safePixels);

// Maps a window position (pixels, y down, frame origin top-left) to screen points (y up, origin at the
// bottom-left of the visible area).
Vec2 frameToPoints(const FrameLayout& layout, float px, float py);

// A desktop frame surface: a window, or a headless offscreen surface.
class PlatformWindow {
public:
    virtual ~PlatformWindow() = default;
    // The current frame layout (changes when a window is resized).
    virtual const FrameLayout& getLayout() const = 0;
    // Handles pending window and input events; false once the user asked to quit.
    virtual bool processEvents() = 0;
    // Draws the running scene and shows it.
    virtual void drawFrame() = 0;
};

}  // namespace eng

// The window seam: what the program's frame loop needs from a desktop backend (a window or a headless
// offscreen surface), and the game side the program starts, chosen at link time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Types.h"

namespace eng {

// The game side of the program. The engine calls it once at launch and each time the application
// goes to the background or comes back.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    // Launching has finished: set up the screens and run the first scene. False ends the program.
    virtual bool applicationDidFinishLaunching() = 0;
    // The window was minimised or lost: stop the frame loop and pause sound.
    virtual void applicationDidEnterBackground() = 0;
    // The window came back: restart the frame loop and sound.
    virtual void applicationWillEnterForeground() = 0;
};

// What the command line told the program, for the game side to read.
struct LaunchOptions {
    bool headless = false;
    bool smallScreen = false;
    bool seeded = false;
    uint32_t seed = 0;
    std::string dataDir;          // writable folder (settings, analytics log)
    std::string resourceDir;      // root the assets are looked up under
    std::string messageHost;      // web host in front of the message picture's path
    bool allowPlainHttp = false;  // only when the message host given is plain http:// (tests on loopback)
    std::string level;            // start task 1 of this toy at once when not empty
    int task = 1;                 // ... or its task 2 or 4 (development and reviews)
    Insets safeInsets;            // unsafe margins to pretend, in points (a desktop has none)
};

// The options of this run (defaults until the program has parsed its command line).
const LaunchOptions& getLaunchOptions();
// Set once by the program before the delegate is created.
void setLaunchOptions(const LaunchOptions& options);

// Made by whichever game side the program was linked with (the game, or the engine demo).
std::unique_ptr<ApplicationDelegate> createApplicationDelegate();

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

// Lays a design picture of `designWidth` x `designHeight` points into a frame with the fixed-height
// policy: scale = frame height / design height; at most `designWidth` points wide, centred. Narrower
// than 9:16 the view keeps the 9:16 width and grows taller (scale = frame width / that width).
FrameLayout computeFrameLayout(int frameWidth, int frameHeight, float designWidth = 960.f,
                               float designHeight = 1280.f);
// The same with the frame's unsafe margins in pixels: the height the design box must fit is the frame
// height less twice the larger of the top and bottom margins (the box stays centred), so a frame
// with bars shows the box a little smaller and more scenery beside it.
FrameLayout computeFrameLayout(int frameWidth, int frameHeight, const Insets& safePixels,
                               float designWidth = 960.f, float designHeight = 1280.f);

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

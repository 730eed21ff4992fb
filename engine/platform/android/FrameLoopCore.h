// The frame loop's rules, apart from EGL and the loop thread (FrameLoop.cpp) so that a desktop test
// can drive them with a fixed step. Commands from the UI thread (a surface, its end, pause, resume)
// are handled in the order they were posted; the game launches on the first frame that has both a
// surface and a resumed activity; background and foreground reach the application object once per
// change; touches are mapped into screen points with the layout of the newest surface. The system's
// back presses the screen's back button, its safe insets reach the director, and a request for memory
// shrinks the texture budget until the activity is resumed again.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "engine/platform/PlatformWindow.h"

namespace eng::android {

// Where frames are drawn: an EGL surface on the activity's window on the device, a fake in tests.
class FrameSurface {
public:
    virtual ~FrameSurface() = default;
    // Draws on `window` from now on (the same window again only keeps it); false when no surface
    // could be made on it.
    virtual bool attach(void* window) = 0;
    // Lets go of the window and its surface (what was uploaded stays for the next one).
    virtual void detach() = 0;
    // Draws the running scene with `layout` and shows it; false when the surface is lost for good.
    virtual bool drawAndPresent(const FrameLayout& layout) = 0;
};

struct FrameCommand {
    enum class Kind { Surface, SurfaceGone, Pause, Resume, Back, SafeInsets, TrimMemory } kind = Kind::Pause;
    void* window = nullptr;  // Surface: the window, one reference handed to the loop
    int width = 0;           // Surface: its size in pixels
    int height = 0;
    Insets insets;  // SafeInsets: what the cutout and system bars cover, surface pixels
    int level = 0;  // TrimMemory: the system's TRIM_MEMORY_ level
};

// The unsafe margins of the surface as margins of the picture the director draws: the picture is
// the viewport of `layout`, so a margin that falls in the bars beside it covers nothing of it.
Insets viewportInsets(const FrameLayout& layout, const Insets& surfacePixels);

// The texture budget after the system asked for memory back at `level` (the TRIM_MEMORY_ levels),
// from the budget before any such request: less the more the system needs, never below a floor
// that holds one screen's sheets.
size_t trimmedTextureBudget(size_t untrimmed, int level);

// The longest the loop sleeps after a frame that drew nothing. The loop caps a frame's time at a
// little more (FrameLoop.cpp), so a sleep never costs the game any of its time.
inline constexpr double kMaxIdleWait = 0.08;

class FrameLoopCore {
public:
    using AppSource = std::function<ApplicationDelegate*()>;
    // `app` gives the application object once the activity has started the native side.
    FrameLoopCore(FrameSurface& surface, AppSource app);

    // --- any thread --------------------------------------------------------------------------------
    // Queues a command; returns its number for waitUntilHandled.
    uint64_t post(const FrameCommand& command);
    // Returns once the command with that number was handled (or at once when `stopped` says so).
    void waitUntilHandled(uint64_t number, const std::function<bool()>& stopped);
    // Pushes a finger event (frame pixels, y down; `action` 0 down, 1 move, 2 up, 3 cancel) into the
    // engine's input queue; dropped before the first surface or with an unknown action.
    void touch(int action, int pointerId, float x, float y);

    // --- the loop thread ---------------------------------------------------------------------------
    // Waits until a command is queued or a frame can be drawn.
    void waitForWork();
    // Handles every queued command, in order.
    void handleCommands();
    // Whether a frame can be drawn now (a surface, the activity resumed).
    bool canDraw() const { return _hasSurface && !_paused; }
    // Launches the game if it has not yet, then ticks the director by `dt` and draws. False when no
    // frame was drawn (nothing to draw on, the director is stopped, or the scene was still).
    bool frame(float dt);
    bool isLaunched() const { return _launched; }
    // After a frame that drew nothing: how long the loop may sleep before the next one, in seconds.
    // Until one animation interval before the next timer is due (so that the frame it wakes for
    // draws what the timer does), at most kMaxIdleWait; none while something moves.
    double idleWait() const;
    // Sleeps up to `seconds`, waking as soon as a command or a touch comes; true when one did.
    bool waitIdle(double seconds);

private:
    void handle(const FrameCommand& c);
    void relayout(int width, int height);
    void applySafeInsets();
    void trimMemory(int level);

    FrameSurface& _surface;
    AppSource _app;

    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _handled;
    std::deque<FrameCommand> _queue;
    uint64_t _posted = 0;
    uint64_t _handledUpTo = 0;
    bool _touched = false;     // a touch came since the loop last slept
    FrameLayout _touchLayout;  // guarded by _mutex: touches come on the UI thread
    bool _hasLayout = false;

    // The loop thread's own.
    FrameLayout _layout;
    Insets _surfaceInsets;
    size_t _untrimmedBudget = 0;  // the texture budget before the system asked for memory; 0: not asked
    bool _hasSurface = false;
    bool _paused = true;  // until the activity's first resume
    bool _launched = false;
};

}  // namespace eng::android

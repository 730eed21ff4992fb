// The director owns the running scene, the scheduler, the action manager, the event dispatcher and the
// input queue, and steps one whole frame per tick(dt): the queued touches are dispatched, then actions,
// per-frame updates, timers, and last a pending scene change. When a scene becomes the running one the
// event log gets a "scene" event named after it (its name if set, else the class of its child with
// tag 100, else its own class).
// Screen adaptation: design resolution with the fixed-height policy (scale = frame height / design
// height, visible width = ceil(frame width / scale), visible origin (0, 0), window size = visible size)
// from 3:4 down to 9:16 (a 960 x 1280 design shows 960..720 by 1280 points; the platform draws wider
// frames pillarboxed). A frame narrower than 9:16 keeps the 9:16 width (720 points) and shows more
// height: scale = frame width / 720, visible height = ceil(frame height / scale). With top or bottom
// safe margins the height to fit is the frame height less twice the larger of them, so the centred
// design box stays in the safe area. Screens centre the design box in the view and fill the extra
// height with their own scenery.
#pragma once

#include <memory>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {

class ActionManager;
class EventDispatcher;
class InputQueue;
class RenderQueue;
class Scene;
class Scheduler;

enum class ResolutionPolicy : int {
    ExactFit = 0,
    NoBorder = 1,
    ShowAll = 2,
    FixedHeight = 3,
    FixedWidth = 4
};

class Director {
public:
    // The one director of the process.
    static Director* getInstance();

    Scheduler* getScheduler() const;
    ActionManager* getActionManager() const;
    EventDispatcher* getEventDispatcher() const;
    // Where the platform and tests push finger events; drained at the start of each tick.
    InputQueue* getInputQueue() const;

    // Makes `scene` the first running scene at once (enter, entrance finished).
    void runWithScene(RefPtr<Scene> scene);
    // Replaces the running scene at the end of the current (or next) frame: the old scene leaves
    // (exit, clean-up), the new one enters. A TransitionScene runs its transition first; asked during
    // one, the running transition is finished at once and the new scene replaces its incoming one.
    void replaceScene(RefPtr<Scene> scene);
    // The running scene (a TransitionScene while one runs).
    Scene* getRunningScene() const;
    // Whether a transition is running (touches are off meanwhile).
    bool isInTransition() const;

    // One whole frame of dt seconds (callable from tests with any fixed dt).
    void tick(float dt);
    // Whether the next tick would change nothing that shows: no queued touch, no unpaused action, no
    // per-frame update, no timer due within one animation interval, no function queued for the main
    // thread, no scene change or transition (true while the loop is stopped). A frame loop asks it
    // before ticking and, when still, ticks without drawing and may wait for input or the next timer;
    // the platform redraws on its own after a resize, an exposure or a return from the background.
    bool isStill() const;
    // Seconds until the next unpaused timer fires (infinity when none; 0 for every-frame timers).
    double getTimeToNextTimer() const;
    // One frame as a platform loop runs it: ticks by dt and says whether the frame must be drawn
    // (false when the scene was still before the tick and no redraw was asked for since).
    bool stepFrame(float dt);
    // The next stepFrame draws whatever happens (a new surface, an exposed window). A new frame size,
    // a first scene and a restart of the loop ask for it on their own.
    void requestRedraw();
    // Draws the running scene into the queue.
    void drawScene(RenderQueue& queue);
    // Simulated seconds since start (sum of ticked dts while animating).
    double getTotalTime() const;
    // Frames ticked so far.
    uint64_t getTotalFrames() const;

    // Posted (no object) at the start of the first frame after the view or its safe area changed,
    // once the running scene has the new visible size: screens lay themselves out again. Platforms
    // only report the new frame (a window resized, an Android surface changed, a canvas resized).
    static constexpr const char* kViewResizedNotification = "view_resized";
    // Frame size in pixels, as the platform reports it.
    void setFrameSize(const Size& pixels);
    Size getFrameSize() const;
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const;
    // Pixels per point and the visible size in points that the adaptation above gives a frame of
    // `framePixels` with `safePixels` margins, by this director's design resolution: the one rule
    // the director and every backend's frame layout use.
    struct ViewFit {
        float scale = 1.f;
        Size visible;
    };
    ViewFit fitView(const Size& framePixels, const Insets& safePixels) const;
    // Visible area in points (the window size), as the adaptation above says.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    Size getWinSize() const;
    // Pixels per point.
    float getContentScale() const;
    // The frame's unsafe margins (display cutout, system bars) in frame pixels of the frame given to
    // setFrameSize, as a window reports them; negative or not-a-number margins count as 0.
    void setFrameSafeInsets(const Insets& framePixels);
    // The visible area less the unsafe margins, in points (y up): where what a child presses belongs.
    // The whole visible area when the platform reports no margins.
    Rect getSafeArea() const;
    // A frame pixel (origin top-left, y down, as windows report them) as screen points (y up).
    Vec2 convertFramePixelToPoint(const Vec2& pixel) const;

    // Seconds between frames the platform loop aims for (1/60 by default; not positive is refused).
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const;
    // Stops / restarts the frame loop (the application went to the background / came back); while
    // stopped, tick does nothing and queued touches wait.
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const;

    // Drops every scene, action, timer, touch listener, notification observer and queued touch, and
    // restores time, frame size (960 x 1280), no safe insets and design resolution (tests start from a clean
    // director).
    void reset();

private:
    void applyPendingScene();
    void announceViewChange();
    void finishTransition();
    void enterScene(RefPtr<Scene> scene);
    static void recordScene(Scene* scene);

    Director();
    ~Director();
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace eng

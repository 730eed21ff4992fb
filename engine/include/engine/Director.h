// The director owns the running scene, the scheduler, the action manager and the event dispatcher,
// and steps one whole frame per tick(dt): input queue, actions, updates, timers, scene changes.
// Screen adaptation: design resolution with the fixed-height policy (scale = frame height / design
// height, visible width = ceil(frame width / scale), visible origin (0, 0), window size = visible size).
#pragma once

#include <memory>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {

class ActionManager;
class EventDispatcher;
class RenderQueue;
class Scene;
class Scheduler;

enum class ResolutionPolicy : int { ExactFit = 0, NoBorder = 1, ShowAll = 2, FixedHeight = 3, FixedWidth = 4 };

class Director {
public:
    // The one director of the process.
    static Director* getInstance();

    Scheduler* getScheduler() const;
    ActionManager* getActionManager() const;
    EventDispatcher* getEventDispatcher() const;

    // Makes `scene` the first running scene.
    void runWithScene(RefPtr<Scene> scene);
    // Replaces the running scene at the next frame (a transition scene cross-fades).
    void replaceScene(RefPtr<Scene> scene);
    Scene* getRunningScene() const;

    // One whole frame of dt seconds (callable from tests with any fixed dt).
    void tick(float dt);
    // Draws the running scene into the queue.
    void drawScene(RenderQueue& queue);
    // Simulated seconds since start (sum of ticked dts while animating).
    double getTotalTime() const;
    // Frames ticked so far.
    uint64_t getTotalFrames() const;

    // Frame size in pixels, as the platform reports it.
    void setFrameSize(const Size& pixels);
    Size getFrameSize() const;
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const;
    // Visible area in points (the window size under the fixed-height policy).
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    Size getWinSize() const;
    // Pixels per point.
    float getContentScale() const;

    void setAnimationInterval(double seconds);
    double getAnimationInterval() const;
    // Stops / restarts the frame loop (the application went to the background / came back).
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const;

    // Drops every scene, action, timer and listener (tests start from a clean director).
    void reset();

private:
    Director();
    ~Director();
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace eng

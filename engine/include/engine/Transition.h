// Scene changes that take time. Hand a transition to Director::replaceScene: at the start the new
// scene enters the stage (onEnter) and the old one is told it starts leaving; while it runs both are
// drawn and touches are off; at the end the old scene leaves (onExit, cleanup), the new one is told
// its entrance finished and becomes the running scene.
#pragma once

#include "engine/Scene.h"

namespace eng {

class TransitionScene : public Scene {
public:
    // The scene that is coming in.
    Scene* getInScene() const { return _inScene.get(); }
    // The scene that is going out (nullptr before the start, or when there was none).
    Scene* getOutScene() const { return _outScene.get(); }
    float getDuration() const { return _duration; }
    // Share of the duration gone by, 0 at the start to 1 at the end.
    float getProgress() const;
    // Whether the whole duration has gone by.
    bool isDone() const;

protected:
    TransitionScene() = default;
    // Sets the duration (negative counts as 0) and the incoming scene; false without a scene.
    bool initWithDuration(float duration, RefPtr<Scene> scene);

private:
    friend class Director;
    void begin(RefPtr<Scene> outScene) { _outScene = std::move(outScene); }
    void advance(float dt) { _elapsed += dt; }
    RefPtr<Scene> takeOutScene() { return std::move(_outScene); }
    RefPtr<Scene> takeInScene() { return std::move(_inScene); }

    RefPtr<Scene> _inScene;
    RefPtr<Scene> _outScene;
    float _duration = 0.f;
    float _elapsed = 0.f;
};

// Both scenes blend: the old one is drawn, then the new one over it with an opacity rising from 0 to
// 255 over the duration.
class TransitionCrossFade : public TransitionScene {
public:
    // A cross-fade of `duration` seconds to `scene`; empty without a scene.
    static RefPtr<TransitionCrossFade> create(float duration, RefPtr<Scene> scene);

    void visit(RenderQueue& queue, const AffineTransform& parentTransform, uint8_t parentOpacity,
               const Color3B& parentColor) override;

protected:
    TransitionCrossFade() = default;
};

}  // namespace eng

// Sprite-frame animations: an Animation is a list of frames shown for a delay each (loops times);
// Animate plays one on a Sprite, frame i showing from i x delay to (i + 1) x delay, and puts the
// sprite's own frame back when it ends if the animation asks for that.
#pragma once

#include <string>
#include <vector>

#include "engine/ActionInterval.h"
#include "engine/Ref.h"
#include "engine/SpriteFrame.h"

namespace eng {

class Animation : public Ref {
public:
    // An empty animation with `delayPerUnit` seconds per frame.
    static RefPtr<Animation> create(float delayPerUnit = 0.f);
    // An animation of these frames (empty entries are skipped), `loops` times over.
    static RefPtr<Animation> createWithSpriteFrames(const std::vector<RefPtr<SpriteFrame>>& frames,
                                                    float delayPerUnit, unsigned loops = 1);

    // Appends a frame.
    void addSpriteFrame(RefPtr<SpriteFrame> frame);
    // Appends the cached frame of that name; a missing one is logged and skipped.
    void addSpriteFrameWithName(const std::string& frameName);
    const std::vector<RefPtr<SpriteFrame>>& getFrames() const { return _frames; }

    // Seconds each frame shows.
    void setDelayPerUnit(float seconds) { _delayPerUnit = seconds; }
    float getDelayPerUnit() const { return _delayPerUnit; }
    // How many times the frames play (at least 1).
    void setLoops(unsigned loops) { _loops = loops == 0 ? 1 : loops; }
    unsigned getLoops() const { return _loops; }
    // Whether the sprite gets its own frame back at the end.
    void setRestoreOriginalFrame(bool restore) { _restoreOriginalFrame = restore; }
    bool getRestoreOriginalFrame() const { return _restoreOriginalFrame; }
    // Frames x delay x loops.
    float getDuration() const {
        return static_cast<float>(_frames.size()) * _delayPerUnit * static_cast<float>(_loops);
    }
    // A copy with the same frames and settings.
    RefPtr<Animation> clone() const;

private:
    Animation() = default;
    std::vector<RefPtr<SpriteFrame>> _frames;
    float _delayPerUnit = 0.f;
    unsigned _loops = 1;
    bool _restoreOriginalFrame = false;
};

// Plays an Animation on a Sprite (on other nodes it does nothing). Its duration is the animation's.
class Animate : public ActionInterval {
public:
    // An action playing `animation`; empty (logged) without one.
    static RefPtr<Animate> create(RefPtr<Animation> animation);
    RefPtr<Action> clone() const override;
    // The frames played backwards.
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    // Shows the frame due at progress t.
    void update(float t) override;
    // Puts the sprite's own frame back when the animation asks for that.
    void stop() override;
    Animation* getAnimation() const { return _animation.get(); }

private:
    Animate() = default;
    RefPtr<Animation> _animation;
    RefPtr<SpriteFrame> _originalFrame;
    long _shownIndex = -1;
};

}  // namespace eng

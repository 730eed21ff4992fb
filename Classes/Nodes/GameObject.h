// A toy part the child can pick up and drag: it remembers its home and its place in the toy,
// wobbles while it waits, casts a soft shadow while held, flies home after a wrong drop (spinning
// once when it was carried far) and into place after a right one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/Action.h"
#include "engine/Sprite.h"

class GameObject : public eng::Sprite {
public:
    using Callback = std::function<void(GameObject*)>;

    static constexpr float kMoveDurationFactor =
        0.0017f;  // s per point: drags, and x1.5 the flight into place
    static constexpr float kEasedMoveDurationFactor = 0.0012f;  // s per point: the flight home
    static constexpr uint8_t kShadowOpacity = 83;
    static constexpr int kRotationActionTag = 111;

    // A part of a loaded sprite-sheet frame; empty when the frame cannot be used.
    static eng::RefPtr<GameObject> create(const std::string& frameName);

    // A new part of the same frame at this part's target position, with its anchor and target z,
    // rotation 0 and scale 1 (its number is not copied).
    eng::RefPtr<GameObject> clone(bool unused = false) const;
    // The child takes hold: everything stops, the shadow fades in, the part straightens and grows.
    void pick();
    // Drags by `delta` (parent space) with a short linear move; moves under way keep running.
    void pan(const eng::Vec2& delta);
    // Flies home; returns whether the part was farther from home than its own larger side.
    bool moveToInitPosition(bool animated, Callback callback, bool alongCurve);
    // Flies into its target position and calls back on arrival.
    void moveToTargetPosition(bool animated, Callback callback);
    // The endless gentle wobble (tagged kRotationActionTag).
    void startRotation();
    void stopRotation();
    // Shows or hides the shadow (83 or 0), faded over 0.1 s when animated.
    void setShadowVisible(bool visible, bool animated);
    // Shows the frame named like frameName with `suffix` before the last dot.
    void setSpriteFrameNameSuffix(const std::string& suffix);

    const std::string& getFrameName() const { return _frameName; }
    const eng::Vec2& getInitPosition() const { return _initPosition; }
    void setInitPosition(const eng::Vec2& p) { _initPosition = p; }
    const eng::Vec2& getTargetPosition() const { return _targetPosition; }
    void setTargetPosition(const eng::Vec2& p) { _targetPosition = p; }
    int getTargetZ() const { return _targetZ; }
    void setTargetZ(int z) { _targetZ = z; }
    // Which part of the toy it is (task 1 numbers its parts from 1; 0 is none).
    int32_t getNumber() const { return _number; }
    void setNumber(int32_t number) { _number = number; }
    // Task 4's choices: their kind (paper, ribbon, ornament), which picture of it and the slot they
    // hang at; 0 each for any other part.
    int32_t getKind() const { return _kind; }
    int32_t getIndex() const { return _index; }
    int32_t getSlot() const { return _slot; }
    void setChoice(int32_t kind, int32_t index, int32_t slot) {
        _kind = kind;
        _index = index;
        _slot = slot;
    }
    bool getAutoStartRotation() const { return _autoStartRotation; }
    void setAutoStartRotation(bool on) { _autoStartRotation = on; }
    // The shadow, or nullptr before its first use.
    eng::Sprite* getShadow() const { return _shadow; }

protected:
    GameObject() = default;
    bool initWithFrameName(const std::string& frameName);

private:
    eng::RefPtr<eng::FiniteTimeAction> moveToFunc(const eng::Vec2& target, bool eased, float* duration) const;
    bool unpick(Callback callback, bool eased);
    void ensureShadow();

    std::string _frameName;
    eng::Vec2 _initPosition;
    eng::Vec2 _targetPosition;
    int _targetZ = 0;
    int32_t _number = 0;
    int32_t _kind = 0;
    int32_t _index = 0;
    int32_t _slot = 0;
    bool _autoStartRotation = false;
    eng::Sprite* _shadow = nullptr;  // a child: the part owns it through the scene graph
};

// Santa as the task screens show him: the builder (tasks 1 and 2, his arms behind his body) or
// holding the gift (task 4). A body picture with his eyes and his hat on it; the hat jumps off his
// head and spins, or tips as he sinks away, and the eyes blink.
#pragma once

#include <string>

#include "engine/Action.h"
#include "engine/Sprite.h"

class SantaNode : public eng::Sprite {
public:
    enum Look { kBuilder, kHoldingGift };
    // The hat's tag among his children.
    static constexpr int kHatTag = 1;

    // Santa in that look; empty (the frame cache logs it) without his body's picture. Each other
    // picture that is missing is left out.
    static eng::RefPtr<SantaNode> create(Look look);

    Look getLook() const { return _look; }
    eng::Sprite* getEyes() const { return _eyes; }
    eng::Sprite* getHat() const { return _hat; }

    // The hat's jump: up by 0.7 of its height and down again in 0.7 s, spinning once round and a
    // little more (370 degrees) from 0.13 s on. For the caller to run on the hat.
    eng::RefPtr<eng::FiniteTimeAction> hatJump() const;
    // The hat tips 25 degrees as he sinks, so that it leaves the screen on his head.
    void tipHat();
    // The builder's arms swing out and back once, elastic, after `delay`.
    void waveArms(float delay);
    // The eyes close for 0.2 s once, after `delay`.
    void blinkOnce(float delay);
    // The eyes close for `closed` seconds after every `pause`, for ever.
    void keepBlinking(float pause, float closed);

private:
    SantaNode() = default;
    // The picture of `part` ("eyes", "hat"...) in this look.
    std::string frame(const char* part) const;
    eng::Sprite* addPart(const char* part, const eng::Vec2& at, int z);

    Look _look = kBuilder;
    eng::Sprite* _arms[2] = {nullptr, nullptr};  // children: the node owns them
    eng::Sprite* _eyes = nullptr;
    eng::Sprite* _hat = nullptr;
};

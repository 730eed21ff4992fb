// Seeded random play over whatever screen runs: taps, drags, flicks, cancels, several fingers at once,
// a lost lift, presses on the screen's buttons (during cross-fades too), and trips to the background
// and back. It spends its events in bursts when the player offers an interlude, so that it reaches
// every screen the player walks through; after each burst the game is handed back with at most the
// first finger still down and the game in the foreground.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "FrameClock.h"
#include "TouchWriter.h"
#include "engine/Types.h"

namespace play {

class Monkey {
public:
    // `events` input events in all (touches and switches to the background and back); `toBackground`
    // sends the application to the background (true) or brings it back (false).
    Monkey(FrameClock& clock, TouchWriter& touches, uint32_t seed, long events,
           std::function<void(bool)> toBackground);

    // One burst at `where`: what is left of the place's share of the events (all that are left at the
    // end of the game), until the game moves to another screen. True when it did anything.
    bool burst(const std::string& where);
    long spent() const { return _spent; }
    long left() const { return _total > _spent ? _total - _spent : 0; }
    // Whether enough is left for the player to walk the toys once more: more than one place's share
    // (less is spent at the end).
    bool wantsAnotherLap() const { return left() > _share; }

    // What the screen offers: the centres of its nodes, its buttons, its switches, and its draggable
    // parts with the places they go.
    struct Targets {
        std::vector<eng::Vec2> nodes;
        std::vector<eng::Vec2> buttons;
        std::vector<eng::Vec2> switches;
        std::vector<std::pair<eng::Vec2, eng::Vec2>> parts;
    };

private:
    struct Finger {
        bool down = false;
        eng::Vec2 at;
    };

    void gesture();
    void look();
    eng::Vec2 anyPoint();
    eng::Vec2 interestingPoint();
    eng::Vec2 clampToView(const eng::Vec2& at) const;
    int frames(int lo, int hi);
    bool chance(double p);

    void tap(const eng::Vec2& at);
    void drag(const eng::Vec2& from, const eng::Vec2& to, int steps, bool cancel);
    void manyFingers();
    void lostLift();
    void backgroundTrip();
    void idle();
    void pressButton();

    void down(int finger, const eng::Vec2& at);
    void move(int finger, const eng::Vec2& at);
    void up(int finger, bool cancel = false);
    void frame();
    void handBack();

    FrameClock& _clock;
    TouchWriter& _touches;
    std::mt19937 _rng;
    long _total;
    long _spent = 0;
    long _share;                           // the most spent at one place
    std::map<std::string, long> _spentAt;  // by place
    int _leaves = 1;                       // presses allowed that may leave a settled screen
    std::function<void(bool)> _toBackground;
    std::array<Finger, 3> _fingers{};
    Targets _targets;
    Targets _lastSettled;  // what the screen offered before a cross-fade began
};

}  // namespace play

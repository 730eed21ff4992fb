// The level selector: a row of eight toy signs hangs on a rope in the workshop, a sign board names
// the centred toy, and a tap on that toy starts its task 1. Toys finished during this run of the
// program wear a "done" sticker; the one just finished is celebrated and the row steps on past it.
#pragma once

#include <array>

#include "Scenes/BaseScene.h"
#include "engine/Scene.h"

class Selector : public BaseScene {
public:
    // The tag under which createScene() puts the selector into its scene.
    static constexpr int kLayerTag = 100;
    static constexpr int kLevelCount = 8;

    // A new scene holding a selector (tag 100); the scene is empty when the selector cannot be made.
    static eng::RefPtr<eng::Scene> createScene();
    // A new selector; empty when it cannot be made.
    static eng::RefPtr<Selector> create();
    ~Selector() override;

    // Marks the toy finished and to be celebrated by the next selector.
    static void levelDone(int level);
    // Asks for the entrance animation (the row swings in) and opens the row on the first toy.
    void setShouldRunEntranceAnimation(bool run);

    // Finished toys of this run, by level index (memory only: every launch starts with none).
    static std::array<bool, kLevelCount> _doneLevels;
    // The toy finished most recently and not yet celebrated, or -1.
    static int _lastCompletedLevel;

protected:
    Selector() = default;

private:
    bool _shouldRunEntranceAnimation = false;
};

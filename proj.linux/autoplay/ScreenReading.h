// Reading the live screen: the running screen of a class, where nodes lie on screen, and the names
// the event log uses. Every decision of the player and the monkey starts here.
#pragma once

#include <string>
#include <vector>

#include "Config/DropRule.h"
#include "Nodes/GameObject.h"
#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"

class GameAScene;

namespace play {

// Touches stay this far inside the visible area, as a child's finger would.
constexpr float kEdge = 10.f;

// The first child of class T of `parent`, or nullptr (also without a parent).
template <typename T>
T* childOf(const eng::Node* parent) {
    if (!parent) {
        return nullptr;
    }
    for (const eng::RefPtr<eng::Node>& child : parent->getChildren()) {
        if (auto* found = dynamic_cast<T*>(child.get())) {
            return found;
        }
    }
    return nullptr;
}

// The running screen of class T, or nullptr (another screen, or a cross-fade under way).
template <typename T>
T* running() {
    return childOf<T>(eng::Director::getInstance()->getRunningScene());
}

eng::Size viewSize();
// The visible area in `node`'s space (the screens never rotate or scale their background).
eng::Rect viewIn(const eng::Node* node);
// A node's bounding box on screen.
eng::Rect screenBox(const eng::Node* node);
eng::Vec2 screenPoint(const eng::Node* node);
eng::Vec2 centreOf(const eng::Rect& r);
float largerSide(const eng::Node* node);
bool contains(const std::vector<eng::RefPtr<GameObject>>& parts, const GameObject* part);
// Whether `node` and every parent up to the running scene are visible.
bool shownOnScreen(const eng::Node* node);
// What letting go of `part` resting at `at` (the task-1 background's space), grown to `scale`, would
// do there: the screen's own drop rule, asked without consuming anything.
Drop plannedDrop(const GameAScene* screen, const GameObject* part, const eng::Vec2& at, float scale);
// The running scene as the event log names it: its name, else the class of its screen.
std::string sceneName(const eng::Scene* scene);

}  // namespace play

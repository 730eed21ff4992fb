/*
 * Turns node positions and boxes into screen coordinates and answers what is visible, for code
 * that aims touches or names scenes. Positions and bounding boxes are kept in the parent's space,
 * so the conversions go through the parent; a node without one is taken to be in screen space
 * already. Nothing is stored between calls.
 */
#include "ScreenReading.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

namespace play {

using namespace eng;

Size viewSize() {
    return Director::getInstance()->getWinSize();
}

Rect viewIn(const Node* node) {
    const Vec2 lo = node->convertToNodeSpace(Vec2::ZERO);
    const Vec2 hi = node->convertToNodeSpace(viewSize().asVec2());
    return Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
}

Rect screenBox(const Node* node) {
    if (!node->getParent()) {
        return node->getBoundingBox();
    }
    return node->getParent()->getNodeToWorldTransform().applyRect(node->getBoundingBox());
}

Vec2 screenPoint(const Node* node) {
    if (!node->getParent()) {
        return node->getPosition();
    }
    return node->getParent()->convertToWorldSpace(node->getPosition());
}

Vec2 centreOf(const Rect& r) {
    return Vec2(r.getMidX(), r.getMidY());
}

float largerSide(const Node* node) {
    return std::max(node->getContentSize().width, node->getContentSize().height);
}

bool contains(const std::vector<RefPtr<GameObject>>& parts, const GameObject* part) {
    return std::any_of(parts.begin(), parts.end(),
                       [part](const RefPtr<GameObject>& p) { return p.get() == part; });
}

bool shownOnScreen(const Node* node) {
    const Scene* scene = Director::getInstance()->getRunningScene();
    // Climbs to the running scene, and one hidden ancestor is enough for false. Reaching the top
    // without meeting that scene also gives false, as for a detached node.
    for (const Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) {
            return false;
        }
        if (n == scene) {
            return true;
        }
    }
    return false;
}

std::string sceneName(const Scene* scene) {
    if (!scene) {
        return "no scene";
    }
    std::string name = scene->getName();
    if (name.empty() && !scene->getChildren().empty()) {
        const Node& screen = *scene->getChildren().front();
        int status = 0;
        // The demangled name is allocated with malloc, so it is copied into the string and then
        // freed; if demangling fails, the raw type name is used and freeing null does nothing.
        char* plain = abi::__cxa_demangle(typeid(screen).name(), nullptr, nullptr, &status);
        name = status == 0 && plain ? plain : typeid(screen).name();
        std::free(plain);
    }
    return name;
}

}  // namespace play

// Shared fixture of the task screens' tests: a task of a toy opened as the game reaches it,
// touches through the input queue, and waiting on the screen's state frame by frame.
#pragma once

#include <functional>
#include <string>
#include <type_traits>

#include "GameTest.h"
#include "Scenes/GameAScene.h"
#include "Scenes/Selector.h"
#include "engine/InputQueue.h"

class TaskScreenTest : public GameTest {
protected:
    // Loads the toy's two sheets, as task 1 does before it hands over.
    static void loadToy(const std::string& level) {
        eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(level + "0.plist");
        eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(level + "1.plist");
    }
    // Opens task T (GameAScene, GameBScene, GameDScene) of the toy, replacing whatever runs, and
    // keeps the screen. What runs makes way first, so that an earlier screen drops its sheets before
    // the next ones load; the later tasks find the sheets task 1 leaves loaded. The caller lets go of
    // an earlier screen it holds before calling. Null when the screen cannot be made.
    template <typename T>
    static eng::RefPtr<T> openTask(const std::string& level) {
        if (eng::Director::getInstance()->getRunningScene()) {
            eng::Director::getInstance()->replaceScene(eng::Scene::create());
            ticks(1);
        }
        if constexpr (!std::is_same_v<T, GameAScene>) {
            loadToy(level);
        }
        eng::RefPtr<eng::Scene> scene = T::createScene(level);
        if (!scene) {
            return nullptr;
        }
        present(scene);
        return eng::RefPtr<T>(screen<T>());
    }
    // Whether the level selector is the running screen.
    static bool selectorRunning() {
        eng::Scene* s = eng::Director::getInstance()->getRunningScene();
        return s && dynamic_cast<Selector*>(s->getChildByTag(Selector::kLayerTag)) != nullptr;
    }
    static bool frameLoaded(const std::string& name) {
        return eng::SpriteFrameCache::getInstance()->findSpriteFrame(name) != nullptr;
    }
    // Steps frames until `done` holds or `seconds` have passed; whether it held.
    static bool waitFor(const std::function<bool()>& done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) {
                return true;
            }
            ticks(1);
        }
        return done();
    }
    static eng::InputQueue* input() { return eng::Director::getInstance()->getInputQueue(); }
    // A finger down on `from`, moved to `to` over `frames` frames and held there `settle` frames more
    // (for the last pan to land); it stays down.
    static void press(const eng::Vec2& from, const eng::Vec2& to, int frames = 20, int settle = 0) {
        input()->pushDown(from);
        ticks(1);
        for (int i = 1; i <= frames; ++i) {
            input()->pushMove(from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)));
            ticks(1);
        }
        ticks(settle);
    }
    // press(), then the finger lifts at `to`.
    static void drag(const eng::Vec2& from, const eng::Vec2& to, int frames = 20, int settle = 0) {
        press(from, to, frames, settle);
        input()->pushUp(to);
        ticks(1);
    }
    // Makes `scene` the running one, replacing whatever runs.
    static void present(eng::RefPtr<eng::Scene> scene) {
        if (eng::Director::getInstance()->getRunningScene()) {
            eng::Director::getInstance()->replaceScene(std::move(scene));
            ticks(1);
        } else {
            eng::Director::getInstance()->runWithScene(std::move(scene));
        }
    }
    // A tap on a menu item (down and up at its centre in one frame).
    static void tap(const eng::Node* button) {
        const eng::Vec2 p = world(button);
        input()->pushDown(p);
        input()->pushUp(p);
        ticks(1);
    }
    // Where a node's anchor point is on screen.
    static eng::Vec2 world(const eng::Node* node) {
        return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                                 : node->getPosition();
    }
    // A node's bounding box on screen (the nodes here are never rotated by a parent).
    static eng::Rect worldBox(const eng::Node* node) {
        return node->getParent()->getNodeToWorldTransform().applyRect(node->getBoundingBox());
    }
    // The screen of class T in the running scene, or nullptr.
    template <typename T>
    static T* screen() {
        eng::Scene* s = eng::Director::getInstance()->getRunningScene();
        return s && !s->getChildren().empty() ? dynamic_cast<T*>(s->getChildren().front().get()) : nullptr;
    }
    // The analytics calls as "op name" lines, in order.
    std::vector<std::string> analyticsLines() const {
        std::vector<std::string> out;
        for (const RecordingAnalytics::Call& c : analytics->calls) {
            out.push_back(c.op + (c.timed ? " timed " : " ") + c.name);
        }
        return out;
    }
};

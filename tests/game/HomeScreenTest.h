// Shared fixture of the home screen's tests: a home screen running on the director (with or without
// its entrance), touches through the input queue, and screen positions of its nodes.
#pragma once

#include <string>

#include "Nodes/SoundMenu.h"
#include "Scenes/Home.h"
#include "TaskScreenTest.h"

class HomeScreenTest : public TaskScreenTest {
protected:
    // Frames of the entrance before the factory is shown: 1.0 + 0.8 + 3.0 s.
    static constexpr int kEntranceFrames = 288;

    // Runs a new home screen (as the first scene, or replacing the running one at once); with
    // `entrance` it starts on the village.
    void startHome(bool entrance) {
        eng::Director* d = eng::Director::getInstance();
        if (d->getRunningScene()) {
            // An earlier home screen drops the home sheets as it leaves, so it leaves first: the new
            // one builds its play button and decorations on entering, from those sheets.
            d->replaceScene(eng::Scene::create());
            ticks(1);
        }
        eng::RefPtr<eng::Scene> made = Home::createScene();
        ASSERT_TRUE(made);
        home = dynamic_cast<Home*>(made->getChildByTag(Home::kLayerTag));
        ASSERT_NE(home.get(), nullptr);
        home->setShouldRunEntranceAnimation(entrance);
        scene = made.get();
        if (d->getRunningScene()) {
            d->replaceScene(made);
            ticks(1);
        } else {
            d->runWithScene(made);
        }
    }
    // A home screen that is waiting for touches (its entrance done when it has one).
    void startInteractiveHome(bool entrance = false) {
        startHome(entrance);
        ASSERT_TRUE(waitFor([this] { return !home->isPlayLocked(); }, 6.f));
    }
    using TaskScreenTest::tap;
    // A touch down and up at a screen point within one frame.
    static void tap(const eng::Vec2& p) {
        input()->pushDown(p);
        input()->pushUp(p);
        ticks(1);
    }
    using TaskScreenTest::world;
    // Where a point of a node's own space is on screen.
    static eng::Vec2 world(const eng::Node* node, const eng::Vec2& local) {
        return node->convertToWorldSpace(local);
    }
    // Where the centre of a node's content is on screen.
    static eng::Vec2 centre(const eng::Node* node) {
        const eng::Size& s = node->getContentSize();
        return node->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
    }
    // How many effects whose file contains `part` were played.
    static int effectsLike(const std::string& part) {
        int n = 0;
        for (const auto& c : sound()->callsOf("playEffect")) {
            n += c.path.find(part) != std::string::npos;
        }
        return n;
    }
    // An empty scene to leave the home screen for.
    static eng::RefPtr<eng::Scene> otherScene() {
        eng::RefPtr<eng::Scene> s = eng::Scene::create();
        s->setName("Other");
        return s;
    }

    // Held by the director only, so that a test sees the screen go.
    eng::WeakPtr<eng::Scene> scene;
    eng::WeakPtr<Home> home;
};

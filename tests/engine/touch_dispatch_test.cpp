/*
 * Checks how touches travel from the input queue to listeners. Tests push downs, moves, lifts and
 * cancels, and a frame() then makes the director deliver them. Listeners made by the fixture
 * append their name and the callback to the shared `calls`, so one comparison covers who heard a
 * touch, in what order and who was left out. A listener's answer to the down decides whether it
 * hears the rest of that touch. The later tests change nodes, listeners or the dispatcher between
 * or during deliveries.
 */
#include <gtest/gtest.h>

#include "StageTest.h"

#include <array>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/InputQueue.h"
#include "engine/Layer.h"
#include "engine/Scene.h"

using namespace eng;

namespace {

class TouchDispatch : public StageTest {
protected:
    // Asked of the director on each use and not stored, because one test resets the director
    // midway.
    EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }
    InputQueue* input() { return Director::getInstance()->getInputQueue(); }
    void frame() { Director::getInstance()->tick(1.f / 60); }
    // Down and lift are queued together and delivered in one frame, so a claiming listener logs
    // both began and ended from a single tap.
    void tap(Vec2 at = {10, 10}) {
        input()->pushDown(at);
        input()->pushUp(at);
        frame();
    }

    // A listener that logs every call under `name` and claims when `claims` is set.
    RefPtr<EventListenerTouchOneByOne> listener(const std::string& name, bool claims = false,
                                                bool swallows = false) {
        auto l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallows);
        // Name and claim are copied into the lambda because it outlives this call. The log is
        // reached through `this`, so the fixture has to outlive any dispatch.
        l->onTouchBegan = [this, name, claims](Touch*, Event*) {
            calls.push_back(name + " began");
            return claims;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { calls.push_back(name + " moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { calls.push_back(name + " ended"); };
        l->onTouchCancelled = [this, name](Touch*, Event*) { calls.push_back(name + " cancelled"); };
        return l;
    }
    // The returned reference keeps the node alive besides its parent's. A test that wants the node
    // destroyed has to let go of both.
    RefPtr<Node> child(Node* parent, int z) {
        auto n = Node::create();
        parent->addChild(n, z);
        return n;
    }

    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

TEST_F(TouchDispatch, OrderIsFixedBelowZeroThenTopmostNodeFirstThenFixedAboveZero) {
    // Drawing order of the nodes: a, bBehind (z -1 under b), b, bFront.
    auto a = child(scene.get(), 0);
    auto b = child(scene.get(), 2);
    auto bBehind = child(b.get(), -1);
    auto bFront = child(b.get(), 1);
    // Registered in mixed order on purpose, so the result cannot come from the order of
    // registration. That order matters just for the two listeners at 3, where the earlier one goes
    // first.
    dispatcher()->addEventListenerWithFixedPriority(listener("+10"), 10);
    dispatcher()->addEventListenerWithSceneGraphPriority(listener("a"), a.get());
    dispatcher()->addEventListenerWithFixedPriority(listener("+3"), 3);
    dispatcher()->addEventListenerWithSceneGraphPriority(listener("bBehind"), bBehind.get());
    dispatcher()->addEventListenerWithFixedPriority(listener("-1"), -1);
    dispatcher()->addEventListenerWithSceneGraphPriority(listener("b"), b.get());
    dispatcher()->addEventListenerWithFixedPriority(listener("-5"), -5);
    dispatcher()->addEventListenerWithSceneGraphPriority(listener("bFront"), bFront.get());
    dispatcher()->addEventListenerWithFixedPriority(listener("+3 later"), 3);

    tap();
    // Nobody claims, so there is one began per listener and no ended. The nodes come in reverse
    // drawing order: bFront, b, bBehind, then a.
    EXPECT_EQ(calls, (Calls{"-5 began", "-1 began", "bFront began", "b began", "bBehind began", "a began",
                            "+3 began", "+3 later began", "+10 began"}));

    // Reordering the scene graph changes the order at once.
    calls.clear();
    // At 5, a now lies above b at 2 and everything under b. Index 2 is the first place after the
    // fixed listeners -5 and -1, so it belongs to the topmost node.
    a->setLocalZOrder(5);
    tap();
    EXPECT_EQ(calls[2], "a began");
}

TEST_F(TouchDispatch, ClaimedTouchesGetTheirMovesAndSwallowingHidesThemFromLaterListeners) {
    auto top = child(scene.get(), 2);
    auto mid = child(scene.get(), 1);
    auto low = child(scene.get(), 0);
    // Claiming and swallowing are separate: top claims without swallowing, so mid and low are
    // still asked. Low does both, which ends the round before the fixed listener at 1.
    dispatcher()->addEventListenerWithSceneGraphPriority(listener("top", true, false), top.get());
    dispatcher()->addEventListenerWithSceneGraphPriority(listener("mid", false, false), mid.get());
    dispatcher()->addEventListenerWithSceneGraphPriority(listener("low", true, true), low.get());
    dispatcher()->addEventListenerWithFixedPriority(listener("after", true), 1);

    input()->pushDown({1, 1});
    input()->pushMove({2, 2});
    input()->pushUp({3, 3});
    frame();
    // mid declined, so it hears no moves; low swallowed, so "after" never heard of the touch.
    EXPECT_EQ(calls, (Calls{"top began", "mid began", "low began", "top moved", "low moved", "top ended",
                            "low ended"}));

    calls.clear();
    input()->pushDown({1, 1});
    input()->pushCancel({1, 1});
    frame();
    // A cancel takes the place of the lift and goes to the same two claimers. Mid, which declined,
    // does not hear it either.
    EXPECT_EQ(calls, (Calls{"top began", "mid began", "low began", "top cancelled", "low cancelled"}));
}

TEST_F(TouchDispatch, TouchCarriesCurrentPreviousAndStartLocations) {
    // Each entry holds the current, previous and start location, in that order. They are copied
    // during the callback, since the same touch moves on with the next event.
    std::vector<std::array<Vec2, 3>> seen;
    auto l = EventListenerTouchOneByOne::create();
    auto record = [&seen](Touch* t) {
        seen.push_back({t->getLocation(), t->getPreviousLocation(), t->getStartLocation()});
    };
    l->onTouchBegan = [&](Touch* t, Event*) {
        record(t);
        return true;
    };
    l->onTouchMoved = [&](Touch* t, Event*) { record(t); };
    l->onTouchEnded = [&](Touch* t, Event*) { record(t); };
    dispatcher()->addEventListenerWithFixedPriority(l, -1);

    input()->pushDown({10, 20});
    input()->pushMove({15, 22});
    input()->pushUp({30, 40});
    frame();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0][0], Vec2(10, 20));
    // A new touch has no earlier point, so its previous location equals the current one.
    EXPECT_EQ(seen[0][1], Vec2(10, 20));
    EXPECT_EQ(seen[1][0], Vec2(15, 22));
    EXPECT_EQ(seen[1][1], Vec2(10, 20));
    EXPECT_EQ(seen[2][0], Vec2(30, 40));
    // The previous location is that of the last event, here the move to (15, 22), while the start
    // stays at the down.
    EXPECT_EQ(seen[2][1], Vec2(15, 22));
    EXPECT_EQ(seen[2][2], Vec2(10, 20));
}

TEST_F(TouchDispatch, ListenersOfNodesOffTheRunningSceneGetNothing) {
    // Four ways to be out of sight: no parent at all, under a scene that is not running, removed
    // after registering, and under a hidden parent. The last one is still on the running scene.
    auto loose = Node::create();  // never added anywhere
    auto otherScene = Scene::create();
    auto inOther = child(otherScene.get(), 0);
    auto removed = child(scene.get(), 0);
    auto hiddenParent = child(scene.get(), 0);
    auto inHidden = child(hiddenParent.get(), 0);
    hiddenParent->setVisible(false);
    dispatcher()->addEventListenerWithSceneGraphPriority(listener("loose"), loose.get());
    dispatcher()->addEventListenerWithSceneGraphPriority(listener("other"), inOther.get());
    dispatcher()->addEventListenerWithSceneGraphPriority(listener("removed"), removed.get());
    dispatcher()->addEventListenerWithSceneGraphPriority(listener("hidden"), inHidden.get());
    removed->removeFromParent();

    tap();
    // Only being on the running scene counts; a hidden node's listener still hears and decides itself.
    EXPECT_EQ(calls, (Calls{"hidden began"}));
}

TEST_F(TouchDispatch, ANodeTakenOffTheStageMidTouchHearsNoMore) {
    auto a = child(scene.get(), 0);
    dispatcher()->addEventListenerWithSceneGraphPriority(listener("a", true), a.get());
    input()->pushDown({1, 1});
    frame();
    // `a` still holds the node, so it is alive and has claimed the touch. Being off the stage is
    // by itself enough to keep the lift from it.
    a->removeFromParentAndCleanup(false);
    input()->pushUp({1, 1});
    frame();
    EXPECT_EQ(calls, (Calls{"a began"}));
}

TEST_F(TouchDispatch, ListenersOfDestroyedNodesAreDroppedSafely) {
    auto l = listener("gone", true);
    {
        auto doomed = child(scene.get(), 0);
        dispatcher()->addEventListenerWithSceneGraphPriority(l, doomed.get());
        input()->pushDown({1, 1});
        frame();
        // This drops the parent's reference and the end of the block drops the local one, so the
        // node dies while its listener has a claimed touch open.
        doomed->removeFromParent();
    }
    // A new node may be given the dead one's address; the listener must not take it for its own.
    auto newcomer = child(scene.get(), 0);
    // The lift ends the touch the dead node's listener had claimed, and the tap then starts a new
    // one. Neither may add a call, so the log stays at the single began.
    input()->pushUp({1, 1});
    tap();
    EXPECT_EQ(calls, (Calls{"gone began"}));
    // The test's own reference keeps the listener object alive after the dispatcher has let go of
    // it, so it can still be asked.
    EXPECT_FALSE(l->isRegistered());
    EXPECT_EQ(dispatcher()->getListenerCount(), 0u);
}

TEST_F(TouchDispatch, AddAndRemoveDuringADispatchTakeEffectAfterIt) {
    auto late = listener("late");
    auto victim = listener("victim", true);
    auto first = EventListenerTouchOneByOne::create();
    int firstCalls = 0;
    first->onTouchBegan = [&](Touch*, Event*) {
        // Changes the list on the first call alone. The second tap then shows the settled result.
        if (++firstCalls == 1) {
            dispatcher()->addEventListenerWithFixedPriority(late, -10);  // before us, but only next time
            // The victim comes after this listener in the same round, at 2, and must already be
            // skipped although it was in the list when the round began.
            dispatcher()->removeEventListener(victim.get());
            dispatcher()->removeEventListener(first.get());  // removing itself mid-call is safe
            // Back in at 5, further along in the round now running. It must wait for the next
            // touch, or firstCalls would reach 2 within the first tap.
            dispatcher()->addEventListenerWithFixedPriority(first, 5);
        }
        return false;
    };
    dispatcher()->addEventListenerWithFixedPriority(first, 1);
    dispatcher()->addEventListenerWithFixedPriority(victim, 2);

    tap();
    EXPECT_TRUE(calls.empty());  // late not yet, victim no longer, first not twice
    EXPECT_EQ(firstCalls, 1);
    tap();
    EXPECT_EQ(calls, (Calls{"late began"}));
    EXPECT_EQ(firstCalls, 2);
    // The two left are late at -10 and first at 5.
    EXPECT_EQ(dispatcher()->getListenerCount(), 2u);
}

TEST_F(TouchDispatch, DisabledListenersAndADisabledDispatcherHearNothing) {
    auto l = listener("l", true);
    dispatcher()->addEventListenerWithFixedPriority(l, 1);
    l->setEnabled(false);
    // The tap is used up while the listener is off. Had it been held back, the last check would
    // find more than one began and ended.
    tap();
    EXPECT_TRUE(calls.empty());
    l->setEnabled(true);
    dispatcher()->setEnabled(false);
    tap();
    EXPECT_TRUE(calls.empty());
    dispatcher()->setEnabled(true);
    tap();
    EXPECT_EQ(calls, (Calls{"l began", "l ended"}));
    // Registering twice is refused.
    dispatcher()->addEventListenerWithFixedPriority(l, 3);
    // The refused call leaves the existing registration in place, so the count stays at 1.
    EXPECT_EQ(dispatcher()->getListenerCount(), 1u);
}

TEST_F(TouchDispatch, OnlyTheFirstFingerIsATouch) {
    dispatcher()->addEventListenerWithFixedPriority(listener("l", true), 1);
    // The second argument tells fingers apart. Finger 1 goes down, moves and lifts while finger 0
    // holds the touch, and none of that may show up or end it.
    input()->pushDown({1, 1}, 0);
    input()->pushDown({5, 5}, 1);  // second finger: ignored, and so are its moves and lift
    input()->pushMove({6, 6}, 1);
    input()->pushUp({6, 6}, 1);
    input()->pushMove({2, 2}, 0);
    input()->pushUp({2, 2}, 0);
    input()->pushDown({5, 5}, 1);  // now it is the first finger
    input()->pushUp({5, 5}, 1);
    frame();
    // The first three calls belong to finger 0. The last two are finger 1's second press, accepted
    // because no touch was open by then.
    EXPECT_EQ(calls, (Calls{"l began", "l moved", "l ended", "l began", "l ended"}));
}

TEST_F(TouchDispatch, StrayEventsWithoutADownAreIgnored) {
    dispatcher()->addEventListenerWithFixedPriority(listener("l", true), 1);
    // The listener would claim any touch, so an empty log means these events were dropped before
    // reaching it.
    input()->pushMove({2, 2});
    input()->pushUp({2, 2});
    input()->pushCancel({2, 2});
    frame();
    EXPECT_TRUE(calls.empty());
    // A second down of the same finger (its lift was lost) cancels the old touch first.
    input()->pushDown({1, 1});
    // The listener must see the old touch closed before the new one opens, so began and its
    // closing call stay paired.
    input()->pushDown({3, 3});
    frame();
    EXPECT_EQ(calls, (Calls{"l began", "l cancelled", "l began"}));
}

// Records the two handlers it overrides in a list owned by the test, which must outlive the layer.
// Moves and cancels are left to Layer.
class LoggingLayer : public Layer {
public:
    static RefPtr<LoggingLayer> create(std::vector<std::string>* calls) {
        RefPtr<LoggingLayer> layer(new LoggingLayer());
        // Set before init() so the list is already there for anything that runs from it. If init()
        // fails, the reference drops the half-built layer and the caller gets null.
        layer->_calls = calls;
        return layer->init() ? layer : nullptr;
    }
    bool onTouchBegan(Touch*, Event*) override {
        _calls->push_back("layer began");
        return true;
    }
    void onTouchEnded(Touch*, Event*) override { _calls->push_back("layer ended"); }

private:
    std::vector<std::string>* _calls = nullptr;
};

TEST_F(TouchDispatch, LayerRoutesItsListenerToItsHandlers) {
    Director::getInstance()->reset();
    // Set before the layer is made, because the layer takes its size on creation, before it is in
    // a scene. 1080 x 1920 divided by 1.5 gives the 720 x 1280 expected below.
    Director::getInstance()->setFrameSize({1080, 1920});
    auto layer = LoggingLayer::create(&calls);
    EXPECT_EQ(layer->getContentSize(), Size(720, 1280));
    auto s = Scene::create();
    s->addChild(layer);
    Director::getInstance()->runWithScene(s);
    auto behind = listener("behind");
    // Fixed priority 1 puts it after the layer's listener, so it hears a touch just when the layer
    // lets it through. It declines, hence no ended from it.
    dispatcher()->addEventListenerWithFixedPriority(behind, 1);

    layer->setTouchEnabled(true);
    // A second registration would show as a second `layer began`.
    layer->setTouchEnabled(true);  // once only
    tap();
    EXPECT_EQ(calls, (Calls{"layer began", "behind began", "layer ended"}));

    calls.clear();
    // Changed while touch is already enabled, so the setting has to reach the listener in use and
    // not just the next one created.
    layer->setSwallowsTouches(true);
    tap();
    EXPECT_EQ(calls, (Calls{"layer began", "layer ended"}));

    calls.clear();
    // Takes the swallowing listener out as well, so the one behind it hears the tap again.
    layer->setTouchEnabled(false);
    tap();
    EXPECT_EQ(calls, (Calls{"behind began"}));
}

}  // namespace

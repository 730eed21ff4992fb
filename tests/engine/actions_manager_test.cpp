// The action manager: who holds what, tags, and changes made from inside an action's call-back.
#include <gtest/gtest.h>

#include "StageTest.h"

#include <string>
#include <vector>

#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/Scene.h"

using namespace eng;

namespace {

class ActionManagerTest : public StageTest {
protected:
    RefPtr<Node> addNode() {
        auto n = Node::create();
        scene->addChild(n);
        return n;
    }
};

}  // namespace

TEST_F(ActionManagerTest, ARunningActionHoldsItsTarget) {
    WeakPtr<Node> weak;
    {
        auto node = Node::create();
        weak = node.get();
        auto move = MoveBy::create(0.1f, Vec2(1.f, 0.f));
        Director::getInstance()->getActionManager()->addAction(move.get(), node.get(), false);
    }
    EXPECT_FALSE(weak.expired());  // nobody but the action holds it
    ticks(6);
    EXPECT_TRUE(weak.expired());  // finished: let go
}

TEST_F(ActionManagerTest, CallbackRemovingItsOwnNodeIsSafe) {
    auto other = addNode();
    other->runAction(MoveBy::create(0.5f, Vec2(30.f, 0.f)));
    WeakPtr<Node> weak;
    int after = 0;
    {
        auto node = addNode();
        weak = node.get();
        Node* raw = node.get();
        node->runAction(MoveBy::create(1.f, Vec2(0.f, 10.f)));  // a sibling action stopped by the cleanup
        node->runAction(Sequence::create(DelayTime::create(0.1f),
                                         CallFunc::create([raw] { raw->removeFromParent(); }),
                                         CallFunc::create([&after] { ++after; })));
    }
    ticks(6);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(after, 0);  // the rest of the sequence was stopped with its node
    ticks(24);
    EXPECT_FLOAT_EQ(other->getPositionX(), 30.f);  // others go on undisturbed
}

TEST_F(ActionManagerTest, RemoveSelfWithAndWithoutCleanup) {
    // With cleanup: removed, stopped, gone.
    WeakPtr<Node> weak;
    int ran = 0;
    {
        auto node = addNode();
        weak = node.get();
        node->runAction(Sequence::create(RemoveSelf::create(), CallFunc::create([&] { ++ran; })));
    }
    ticks(2);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(ran, 0);

    // Without cleanup: the rest waits, paused off the stage, and goes on once the node is back.
    auto kept = addNode();
    kept->runAction(Sequence::create(RemoveSelf::create(false), DelayTime::create(0.1f),
                                     CallFunc::create([&] { ++ran; })));
    ticks(10);
    EXPECT_EQ(kept->getParent(), nullptr);
    EXPECT_EQ(ran, 0);
    scene->addChild(kept);
    ticks(4);  // the frame that removed it counted 1/60 s of the delay already
    EXPECT_EQ(ran, 0);
    ticks(1);
    EXPECT_EQ(ran, 1);
}

TEST_F(ActionManagerTest, StoppingActionsFromInsideACallback) {
    auto a = addNode();
    auto b = addNode();
    int bCalls = 0;
    Action* bAction = nullptr;
    Action* self = nullptr;
    int selfCalls = 0;
    // a is stepped first; its repeating call-back stops b's action (due later in the same frame),
    // then itself.
    self = a->runAction(RepeatForever::create(CallFunc::create([&] {
        ++selfCalls;
        b->stopAction(bAction);
        a->stopAction(self);
    })));
    a->runAction(MoveBy::create(0.1f, Vec2(10.f, 0.f)));
    bAction = b->runAction(CallFunc::create([&] { ++bCalls; }));
    ticks(10);
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(bCalls, 0);
    EXPECT_EQ(b->getNumberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(a->getPositionX(), 10.f);  // its other action was untouched
}

TEST_F(ActionManagerTest, StopAllAndRestartFromACallback) {
    auto node = addNode();
    int calls = 0;
    RefPtr<Action> again;
    again = Sequence::create(CallFunc::create([&] {
                                 ++calls;
                                 node->stopAllActions();
                                 if (calls < 3) {
                                     node->runAction(again->clone());
                                 }
                             }),
                             MoveBy::create(1.f, Vec2(100.f, 0.f)));
    node->runAction(again->clone());
    ticks(10);
    // One call a frame (each new copy counts from the next step), and the moves never ran.
    EXPECT_EQ(calls, 3);
    EXPECT_FLOAT_EQ(node->getPositionX(), 0.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    again = nullptr;
}

TEST_F(ActionManagerTest, TagsFindStopAndCount) {
    auto node = addNode();
    auto wobble = RepeatForever::create(RotateBy::create(1.f, 10.f));
    wobble->setTag(111);
    node->runAction(wobble);
    auto m1 = MoveBy::create(1.f, Vec2(1.f, 0.f));
    m1->setTag(7);
    auto m2 = MoveBy::create(1.f, Vec2(1.f, 0.f));
    m2->setTag(7);
    node->runAction(m1);
    node->runAction(m2);
    EXPECT_EQ(node->getActionByTag(111), wobble.get());
    EXPECT_EQ(node->getNumberOfRunningActionsByTag(7), 2u);
    EXPECT_EQ(node->getNumberOfRunningActions(), 3u);
    node->stopActionByTag(7);
    EXPECT_EQ(node->getNumberOfRunningActionsByTag(7), 1u);
    node->stopAllActionsByTag(7);
    EXPECT_EQ(node->getNumberOfRunningActionsByTag(7), 0u);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    node->stopActionByTag(111);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(wobble->getTarget(), nullptr);
    // A stopped action can run again.
    node->runAction(wobble);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionManagerTest, PausedTargetsHoldStill) {
    auto node = addNode();
    node->runAction(MoveBy::create(0.5f, Vec2(30.f, 0.f)));
    ticks(10);
    node->pause();
    ticks(10);
    EXPECT_NEAR(node->getPositionX(), 10.f, 1e-3f);
    node->resume();
    ticks(20);
    EXPECT_FLOAT_EQ(node->getPositionX(), 30.f);
}

TEST_F(ActionManagerTest, CustomIntervalActionByDerivation) {
    // What a game-side action looks like: start, update(t), clone, reverse.
    class Grow : public ActionInterval {
    public:
        static RefPtr<Grow> create(float d) {
            RefPtr<Grow> g(new Grow());
            g->initWithDuration(d);
            return g;
        }
        RefPtr<Action> clone() const override { return create(_duration); }
        RefPtr<Action> reverse() const override { return nullptr; }
        void startWithTarget(Node* target) override {
            ActionInterval::startWithTarget(target);
            _from = target->getContentSize().width;
        }
        void update(float t) override { _target->setContentSize(Size(_from + 100.f * t, 1.f)); }

    private:
        float _from = 0.f;
    };
    auto node = addNode();
    node->runAction(Sequence::create(Grow::create(0.5f), Grow::create(0.5f)->clone()));
    ticks(45);
    EXPECT_NEAR(node->getContentSize().width, 150.f, 1e-3f);
    ticks(15);
    EXPECT_FLOAT_EQ(node->getContentSize().width, 200.f);
}

TEST_F(ActionManagerTest, DirectorResetDropsEveryAction) {
    WeakPtr<Node> weak;
    {
        auto node = Node::create();
        weak = node.get();
        node->runAction(RepeatForever::create(RotateBy::create(1.f, 90.f)));
    }
    Director::getInstance()->reset();
    EXPECT_TRUE(weak.expired());
}

TEST_F(ActionManagerTest, ListsKeepTheirOrderThroughRemovalsAndAdditionsInAFrame) {
    auto node = addNode();
    std::vector<char> steps;
    auto tracer = [&](char name) {
        return RepeatForever::create(CallFunc::create([&steps, name] { steps.push_back(name); }));
    };
    RefPtr<Action> late = tracer('d');
    Action* first = nullptr;
    // The first action takes itself out and starts another one; the others keep their turn, and the
    // new one goes last, from the next frame.
    first = node->runAction(RepeatForever::create(CallFunc::create([&] {
        steps.push_back('a');
        node->stopAction(first);
        node->runAction(late);
    })));
    node->runAction(tracer('b'));
    Action* c = node->runAction(tracer('c'));
    ticks(1);
    EXPECT_EQ(std::string(steps.begin(), steps.end()), "abc");
    EXPECT_EQ(node->getNumberOfRunningActions(), 3u);
    node->stopAction(c);  // from the middle, outside a frame
    steps.clear();
    ticks(2);
    EXPECT_EQ(std::string(steps.begin(), steps.end()), "bdbd");
}

TEST_F(ActionManagerTest, AnActionStoppedAndRunAgainFromItsOwnStepKeepsRunning) {
    auto node = addNode();
    int calls = 0;
    Action* self = nullptr;
    // The manager is the only owner: stopping lets go of it while its own step is still running,
    // and running it again must leave it in place, not forget it after the step.
    self = node->runAction(RepeatForever::create(CallFunc::create([&] {
        ++calls;
        node->stopAction(self);
        if (calls < 3) {
            node->runAction(self);
        }
    })));
    ticks(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    ticks(5);
    EXPECT_EQ(calls, 3);  // once a frame, from the frame after each new start
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, StoppingAndRestartingManyNodesOutsideAFrameKeepsOrderAndCounts) {
    std::vector<RefPtr<Node>> nodes;
    std::vector<int> steps;
    for (int i = 0; i < 10; ++i) {
        nodes.push_back(addNode());
        nodes.back()->runAction(RepeatForever::create(CallFunc::create([&steps, i] { steps.push_back(i); })));
    }
    // Stop most of them between frames (past half, so the manager tidies up on the way), then start
    // two again: they go last, in the order they were started, and each runs once a frame.
    for (int i = 0; i < 8; ++i) {
        nodes[i]->stopAllActions();
    }
    EXPECT_EQ(nodes[3]->getNumberOfRunningActions(), 0u);
    nodes[5]->runAction(RepeatForever::create(CallFunc::create([&steps] { steps.push_back(5); })));
    nodes[1]->runAction(RepeatForever::create(CallFunc::create([&steps] { steps.push_back(1); })));
    EXPECT_EQ(nodes[5]->getNumberOfRunningActions(), 1u);
    ticks(2);
    EXPECT_EQ(steps, (std::vector<int>{8, 9, 5, 1, 8, 9, 5, 1}));
    nodes[9]->stopAllActions();
    steps.clear();
    ticks(1);
    EXPECT_EQ(steps, (std::vector<int>{8, 5, 1}));
    EXPECT_TRUE(Director::getInstance()->getActionManager()->hasUnpausedActions());
}

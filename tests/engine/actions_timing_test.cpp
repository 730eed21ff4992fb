// Timing of actions stepped like frames: where leftover time goes, when zero-length actions run.
#include <gtest/gtest.h>

#include "StageTest.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Scene.h"

using namespace eng;

namespace {

// One node on the stage that StageTest sets up. Tests here move time through tick and ticks, since
// a step taken straight on the director would leave frame behind.
class ActionTiming : public StageTest {
protected:
    // The base runs first, because the node joins the scene it provides. Two tests call this again
    // for each case to get a fresh node; frame is not reset then and counts on.
    void SetUp() override {
        StageTest::SetUp();
        node = Node::create();
        scene->addChild(node);
    }
    void tick(float dt = 1.f / 60) {
        Director::getInstance()->tick(dt);
        ++frame;
    }
    void ticks(int n, float dt = 1.f / 60) {
        for (int i = 0; i < n; ++i) {
            tick(dt);
        }
    }
    // A call-back that records the frame it ran in.
    RefPtr<CallFunc> mark(std::vector<int>& frames) {
        // The call-back runs inside the director's step, before tick raises frame, hence the + 1:
        // in the 18th step frame is 17 and 18 is recorded. The list is held by reference and must
        // outlive the action.
        return CallFunc::create([this, &frames] { frames.push_back(frame + 1); });
    }

    RefPtr<Node> node;
    int frame = 0;  // frames ticked so far
};

using ProgressLog = std::vector<std::pair<int, float>>;

// Records every progress value it is given, with its id.
class Probe : public ActionInterval {
public:
    // The log is a plain pointer that the probe does not own, so it must outlive the probe and the
    // clones that share it.
    static RefPtr<Probe> create(float duration, ProgressLog* log, int id) {
        RefPtr<Probe> p(new Probe());
        p->initWithDuration(duration);
        p->_log = log;
        p->_id = id;
        return p;
    }
    RefPtr<Action> clone() const override { return create(_duration, _log, _id); }
    RefPtr<Action> reverse() const override { return clone(); }
    void update(float t) override { _log->push_back({_id, t}); }

private:
    ProgressLog* _log = nullptr;
    int _id = 0;
};

// A move of a derived class with its own update, which must be called whatever path steps it.
class LoggedMove : public MoveBy {
public:
    static RefPtr<LoggedMove> create(float duration, const Vec2& delta, ProgressLog* log, int id) {
        RefPtr<LoggedMove> m(new LoggedMove());
        m->initWithDuration(duration);
        m->_positionDelta = delta;
        m->_log = log;
        m->_id = id;
        return m;
    }
    RefPtr<Action> clone() const override { return create(_duration, _positionDelta, _log, _id); }
    // MoveBy still does the moving. A path that called the base class directly would move the node
    // just the same but leave no entry in the log.
    void update(float t) override {
        _log->push_back({_id, t});
        MoveBy::update(t);
    }

private:
    ProgressLog* _log = nullptr;
    int _id = 0;
};

// A sequence of a derived class: a repeat cannot take its short cut and steps it in full.
class FullSequence : public Sequence {
public:
    static RefPtr<FullSequence> create(const std::vector<RefPtr<FiniteTimeAction>>& actions) {
        RefPtr<FullSequence> s(new FullSequence());
        s->initWithActions(actions);
        return s;
    }
};

}  // namespace

TEST_F(ActionTiming, CallbackAfterAMoveFiresOnTheFrameTheMoveEnds) {
    std::vector<int> frames;
    node->runAction(Sequence::create(MoveBy::create(0.3f, Vec2(30.f, 0.f)), mark(frames)));
    // 0.3 s is 18 steps of 1/60 s. After 17 about 0.283 s have passed, so the move is unfinished
    // and the call-back has to wait.
    ticks(17);
    EXPECT_TRUE(frames.empty());
    tick();
    EXPECT_EQ(frames, std::vector<int>{18});
    EXPECT_FLOAT_EQ(node->getPositionX(), 30.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTiming, ZeroLengthActionsCompleteInTheStepThatReachesThem) {
    std::vector<int> a, b, c;
    node->runAction(Sequence::create({DelayTime::create(0.1f), mark(a), Place::create(Vec2(5.f, 5.f)),
                                      mark(b), DelayTime::create(0.1f), mark(c)}));
    // The first delay is 6 steps long. Step 6 ends it and also runs mark, Place and mark; the
    // second delay then ends at step 12 together with the last call-back.
    ticks(5);
    EXPECT_TRUE(a.empty());
    tick();
    EXPECT_EQ(a, std::vector<int>{6});
    EXPECT_EQ(b, std::vector<int>{6});
    EXPECT_EQ(node->getPosition(), Vec2(5.f, 5.f));
    ticks(6);
    EXPECT_EQ(c, std::vector<int>{12});
    // Each ran exactly once.
    EXPECT_EQ(a.size() + b.size() + c.size(), 3u);
}

TEST_F(ActionTiming, LeadingCallbacksRunOnTheFirstStep) {
    std::vector<int> frames;
    node->runAction(Sequence::create(mark(frames), mark(frames), DelayTime::create(1.f)));
    EXPECT_TRUE(frames.empty());  // nothing runs when the action is started
    tick();
    EXPECT_EQ(frames, (std::vector<int>{1, 1}));
}

TEST_F(ActionTiming, LeftoverTimeCarriesIntoTheNextActionAtUnevenSteps) {
    node->runAction(
        Sequence::create(MoveBy::create(0.3f, Vec2(300.f, 0.f)), MoveBy::create(0.3f, Vec2(300.f, 0.f))));
    struct Step {
        float dt;
        float x;
    };
    // Both moves go at 1000 units a second. The second step goes from 0.25 to 0.35 s: 0.05 s
    // finish the first move and the other 0.05 s take the second one to 350. If the leftover were
    // dropped, x would stand at 300 there.
    const Step kSteps[] = {{0.25f, 250.f}, {0.1f, 350.f}, {0.2f, 550.f}, {0.05f, 600.f}};
    for (const auto& s : kSteps) {
        tick(s.dt);
        EXPECT_NEAR(node->getPositionX(), s.x, 1e-3f) << "after a step of " << s.dt;
    }
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTiming, OneLongStepRunsAWholeSequence) {
    std::vector<int> frames;
    node->runAction(Sequence::create(MoveBy::create(0.2f, Vec2(10.f, 0.f)), mark(frames),
                                     MoveBy::create(0.2f, Vec2(0.f, 10.f)), mark(frames)));
    // The sequence needs 0.4 s, so this one step passes both moves and both call-backs with 0.6 s
    // to spare.
    tick(1.f);
    EXPECT_EQ(frames, (std::vector<int>{1, 1}));
    EXPECT_EQ(node->getPosition(), Vec2(10.f, 10.f));
}

TEST_F(ActionTiming, SpawnEndsWithItsLongestAction) {
    node->setOpacity(255);
    node->runAction(Spawn::create(MoveBy::create(0.5f, Vec2(50.f, 0.f)), FadeTo::create(0.25f, 0)));
    ticks(15);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_NEAR(node->getPositionX(), 25.f, 1e-3f);
    // After 29 steps the spawn is still running, although its fade ended at step 15. Step 30
    // completes the move and the spawn with it.
    ticks(14);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    tick();
    EXPECT_FLOAT_EQ(node->getPositionX(), 50.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTiming, RepeatRunsItsRoundsBackToBack) {
    struct Case {
        const char* name;
        std::vector<float> dts;
    };
    const Case kCases[] = {
        {"60 fps", std::vector<float>(18, 1.f / 60)},
        {"uneven", {0.05f, 0.12f, 0.01f, 0.07f, 0.05f}},
        {"one step", {0.3f}},
    };
    for (const auto& c : kCases) {
        SetUp();
        int calls = 0;
        node->runAction(Repeat::create(
            Sequence::create(MoveBy::create(0.1f, Vec2(10.f, 0.f)), CallFunc::create([&] { ++calls; })), 3));
        // The float sum can land a hair under a multiple of 0.1, so the check adds 1e-4 before
        // cutting to whole rounds. In the uneven case the totals 0.05, 0.17, 0.18, 0.25 and 0.3
        // call for 0, 1, 1, 2 and 3 calls.
        float total = 0.f;
        for (float dt : c.dts) {
            tick(dt);
            total += dt;
            // Each round's call-back has run once its 0.1 s are reached, not later.
            EXPECT_EQ(calls, std::min(3, static_cast<int>(total / 0.1f + 1e-4f)))
                << c.name << " at " << total;
        }
        EXPECT_EQ(calls, 3) << c.name;
        EXPECT_NEAR(node->getPositionX(), 30.f, 1e-3f) << c.name;
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << c.name;
    }
}

TEST_F(ActionTiming, RepeatForeverKeepsItsPhase) {
    // With steps of 0.1 s a 0.25 s round must still fire at 0.3, 0.5, 0.8, 1.0 s (4 times in 1 s);
    // dropping the leftover would give 0.3, 0.6, 0.9 (3 times).
    int calls = 0;
    node->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(0.25f), CallFunc::create([&] { ++calls; }))));
    ticks(10, 0.1f);
    EXPECT_EQ(calls, 4);
    // 20 steps make 2 s, which is eight rounds of 0.25 s, so the phase has not drifted.
    ticks(10, 0.1f);
    EXPECT_EQ(calls, 8);
}

// Two nodes repeat equal parts, one in a plain Sequence and one in a FullSequence. Their states
// are compared after each step and their logs at the end of the case.
TEST_F(ActionTiming, RepeatedSequenceStepsAlikeOnTheShortCutAndInFull) {
    struct Case {
        const char* name;
        std::vector<float> dts;
    };
    std::vector<float> uneven;
    for (int i = 0; i < 6; ++i) {
        uneven.insert(uneven.end(), {0.013f, 0.05f, 0.2f, 0.f, 0.031f, 0.29f, 0.001f, 0.7f, 0.017f});
    }
    const Case kCases[] = {
        {"60 fps", std::vector<float>(330, 1.f / 60)},
        {"uneven", uneven},
        {"a round and more a step", std::vector<float>(6, 2.9f)},
    };
    for (const auto& c : kCases) {
        SetUp();
        auto full = Node::create();
        scene->addChild(full);
        ProgressLog shortLog, fullLog;
        // Builds new action objects at each call, so the two nodes share none. Id 2 is the
        // call-back, 6 the logged move and the others are probes. A round lasts 2.2 s, with the
        // spawn counting as 0.15 s.
        auto parts = [](ProgressLog& log) {
            return std::vector<RefPtr<FiniteTimeAction>>{
                Probe::create(0.3f, &log, 1),
                MoveBy::create(0.25f, Vec2(10.f, 3.f)),
                CallFunc::create([&log] {
                    log.push_back({2, 1.f});
                }),
                Probe::create(0.f, &log, 3),
                Spawn::create(Probe::create(0.15f, &log, 4), MoveBy::create(0.1f, Vec2(0.f, 7.f))),
                DelayTime::create(0.1f),
                Probe::create(0.2f, &log, 5),
                RotateBy::create(0.2f, 75.f),
                RotateTo::create(0.15f, 300.f),
                ScaleTo::create(0.2f, 1.7f, 0.6f),
                ScaleBy::create(0.1f, 0.8f),
                FadeTo::create(0.25f, 40),
                FadeIn::create(0.1f),
                LoggedMove::create(0.2f, Vec2(-4.f, 9.f), &log, 6),
            };
        };
        // These repeats have no end and refer to the two logs, so they must not be stepped once
        // the case is over and the logs are gone.
        node->runAction(RepeatForever::create(Sequence::create(parts(shortLog))));
        full->runAction(RepeatForever::create(FullSequence::create(parts(fullLog))));
        for (float dt : c.dts) {
            tick(dt);
            // Compared without a tolerance: both paths must give the same values, not just close
            // ones. The assert stops at the first frame that differs.
            ASSERT_EQ(node->getPosition(), full->getPosition()) << c.name << " frame " << frame;
            ASSERT_EQ(node->getRotation(), full->getRotation()) << c.name << " frame " << frame;
            ASSERT_EQ(node->getScaleX(), full->getScaleX()) << c.name << " frame " << frame;
            ASSERT_EQ(node->getScaleY(), full->getScaleY()) << c.name << " frame " << frame;
            ASSERT_EQ(node->getOpacity(), full->getOpacity()) << c.name << " frame " << frame;
        }
        EXPECT_EQ(shortLog, fullLog) << c.name;
        // The logs would also agree if both lacked the logged move, so its entries are looked for
        // separately.
        EXPECT_NE(std::find_if(shortLog.begin(), shortLog.end(), [](const auto& e) { return e.first == 6; }),
                  shortLog.end())
            << c.name;
        // The call-back logs this pair once a round, so the count shows that the repeat went past
        // the end of a round. At 60 fps the 5.5 s reach it at 0.55, 2.75 and 4.95 s.
        const auto rounds = std::count(shortLog.begin(), shortLog.end(), std::pair<int, float>(2, 1.f));
        EXPECT_GE(rounds, 2) << c.name;
    }
}

TEST_F(ActionTiming, ActionStartedDuringAFrameCountsFromTheNextStep) {
    auto other = Node::create();
    scene->addChild(other);
    node->runAction(Sequence::create(DelayTime::create(0.05f), CallFunc::create([&] {
                                         other->runAction(MoveBy::create(0.1f, Vec2(60.f, 0.f)));
                                     })));
    ticks(3);  // the call-back ran in frame 3
    EXPECT_FLOAT_EQ(other->getPositionX(), 0.f);
    tick();
    // The move lasts 6 steps, so frame 4 gives a sixth of 60. Had frame 3 counted as well, x would
    // be 20.
    EXPECT_NEAR(other->getPositionX(), 10.f, 1e-3f);
    ticks(5);
    EXPECT_FLOAT_EQ(other->getPositionX(), 60.f);
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTiming, MovesRunningTogetherAddUp) {
    node->setPosition(10.f, 10.f);
    node->runAction(MoveBy::create(1.f, Vec2(100.f, 0.f)));
    node->runAction(MoveBy::create(0.5f, Vec2(0.f, 50.f)));
    node->runAction(MoveBy::create(1.f, Vec2(100.f, 0.f)));
    // After 0.5 s both sideways moves have added 50 to the 10. If they set the position from their
    // own start instead, one would wipe out the other's share and x would be 60.
    ticks(30);
    EXPECT_NEAR(node->getPositionX(), 110.f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 60.f, 1e-3f);
    // Moving the node by hand meanwhile is kept too.
    node->setPosition(node->getPosition() + Vec2(0.f, 5.f));
    ticks(30);
    EXPECT_NEAR(node->getPositionX(), 210.f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 65.f, 1e-3f);
}

TEST_F(ActionTiming, MoveToLandsExactlyOnItsPoint) {
    node->setPosition(0.1f, 0.7f);
    // These decimals have no exact float form, so start plus difference may miss the target by a
    // rounding error. The end must be the given point itself.
    node->runAction(MoveTo::create(0.3f, Vec2(0.3f, 0.1f)));
    ticks(18);
    EXPECT_EQ(node->getPosition(), Vec2(0.3f, 0.1f));
}

TEST_F(ActionTiming, RotateToTakesTheShortWay) {
    struct Case {
        float from, to, halfway;
    };
    // From 350 to 10 the turn is +20, so halfway is 360 and is not wrapped to 0. 750 is 30 after
    // two full turns, so going to 60 is +30 and halfway is 765. At the end the angle reads as the
    // given target: 60, not 780.
    const Case kCases[] = {
        {350.f, 10.f, 360.f},    {10.f, 350.f, 0.f},   {0.f, 270.f, -45.f},
        {-170.f, 170.f, -180.f}, {750.f, 60.f, 765.f}, {0.f, -2.f, -1.f},
    };
    for (const auto& c : kCases) {
        node->stopAllActions();
        node->setRotation(c.from);
        node->runAction(RotateTo::create(1.f, c.to));
        ticks(30);
        EXPECT_NEAR(node->getRotation(), c.halfway, 1e-3f) << c.from << " -> " << c.to;
        ticks(30);
        EXPECT_FLOAT_EQ(node->getRotation(), c.to) << c.from << " -> " << c.to;
    }
}

TEST_F(ActionTiming, FadesTruncateToWholeOpacities) {
    struct Case {
        uint8_t from, to;
        float duration;
        int steps;
        uint8_t expected;
    };
    // The third case does 6 of 18 steps, a third of the way from 100 to 200. The last runs to its
    // end and must hit 83, not 82.
    const Case kCases[] = {
        {255, 0, 0.5f, 15, 127},   // 127.5
        {0, 255, 1.f, 1, 4},       // 4.25
        {100, 200, 0.3f, 6, 133},  // 133.3
        {200, 100, 0.3f, 6, 166},  // 166.7, not rounded up
        {0, 83, 0.1f, 6, 83},
    };
    for (const auto& c : kCases) {
        // Some cases stop before their fade is over, and the old fade would go on into the next
        // case.
        node->stopAllActions();
        node->setOpacity(c.from);
        node->runAction(FadeTo::create(c.duration, c.to));
        ticks(c.steps);
        EXPECT_EQ(node->getOpacity(), c.expected) << int(c.from) << " -> " << int(c.to);
    }
    node->stopAllActions();
    node->setOpacity(0);
    // The middle part is a fade-out turned round, so it ends at 255 too; the last is a fade-in
    // turned round and brings the opacity to 0 at step 18.
    node->runAction(Sequence::create(FadeIn::create(0.1f), FadeOut::create(0.1f)->reverse()->clone(),
                                     dynamicRefCast<FiniteTimeAction>(FadeIn::create(0.1f)->reverse())));
    ticks(6);
    EXPECT_EQ(node->getOpacity(), 255);
    ticks(12);
    EXPECT_EQ(node->getOpacity(), 0);
}

TEST_F(ActionTiming, TintsMixEachChannel) {
    node->setColor(Color3B(0, 100, 255));
    node->runAction(TintTo::create(1.f, Color3B(255, 0, 255)));
    ticks(30);
    EXPECT_EQ(node->getColor(), Color3B(127, 50, 255));
    ticks(30);
    node->runAction(TintBy::create(1.f, -255, 300, 0));  // kept within 0..255
    ticks(60);
    EXPECT_EQ(node->getColor(), Color3B(0, 255, 255));
}

TEST_F(ActionTiming, ReversedSequenceUndoesIt) {
    node->setPosition(0.f, 0.f);
    auto seq = Sequence::create(MoveBy::create(0.2f, Vec2(20.f, 0.f)), RotateBy::create(0.2f, 90.f),
                                ScaleBy::create(0.2f, 2.f), JumpBy::create(0.2f, Vec2(0.f, 10.f), 30.f, 2));
    auto back = dynamicRefCast<FiniteTimeAction>(seq->reverse());
    ASSERT_TRUE(back);
    node->runAction(Sequence::create(seq, back));
    // Four parts of 0.2 s make 48 steps. x is 20 from the move, and y is 10 from where the jump
    // lands.
    ticks(48);
    EXPECT_NEAR(node->getPositionX(), 20.f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 10.f, 1e-3f);
    EXPECT_FLOAT_EQ(node->getScale(), 2.f);
    ticks(48);
    EXPECT_NEAR(node->getPositionX(), 0.f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 0.f, 1e-3f);
    EXPECT_NEAR(node->getRotation(), 0.f, 1e-3f);
    EXPECT_FLOAT_EQ(node->getScale(), 1.f);
    // Something "to" inside makes the whole thing irreversible.
    EXPECT_FALSE(
        Sequence::create(MoveBy::create(1.f, Vec2(1.f, 0.f)), MoveTo::create(1.f, Vec2::ZERO))->reverse());
}

TEST_F(ActionTiming, JumpHopsAndLands) {
    node->setPosition(0.f, 0.f);
    // Two hops in 1 s take 30 steps each, which puts the first top at step 15 and the ground at
    // 30.
    node->runAction(JumpBy::create(1.f, Vec2(100.f, 0.f), 40.f, 2));
    ticks(15);  // top of the first hop
    EXPECT_NEAR(node->getPositionY(), 40.f, 1e-3f);
    ticks(15);  // between hops: on the ground
    EXPECT_NEAR(node->getPositionY(), 0.f, 1e-3f);
    EXPECT_NEAR(node->getPositionX(), 50.f, 1e-3f);
    ticks(30);
    EXPECT_EQ(node->getPosition(), Vec2(100.f, 0.f));
}

TEST_F(ActionTiming, VisibilityActions) {
    // The last part is turned round twice, so it hides again. The delays end at steps 6 and 12;
    // the checks come one step later, at 7 and 13.
    node->runAction(Sequence::create(Hide::create(), DelayTime::create(0.1f), ToggleVisibility::create(),
                                     DelayTime::create(0.1f), Hide::create()->reverse()->clone()->reverse()));
    tick();
    EXPECT_FALSE(node->isVisible());
    ticks(6);
    EXPECT_TRUE(node->isVisible());
    ticks(6);
    EXPECT_FALSE(node->isVisible());
}

TEST_F(ActionTiming, MissingPartsGiveNoAction) {
    // One null part is enough to get null for the whole action, not a shorter one.
    EXPECT_FALSE(Sequence::create(MoveBy::create(1.f, Vec2::ZERO), RefPtr<FiniteTimeAction>()));
    EXPECT_FALSE(Spawn::create({nullptr}));
    EXPECT_FALSE(Repeat::create(nullptr, 2));
    EXPECT_FALSE(RepeatForever::create(nullptr));
    EXPECT_EQ(node->runAction(nullptr), nullptr);
    // An empty sequence is harmless: done at once.
    node->runAction(Sequence::create(std::vector<RefPtr<FiniteTimeAction>>{}));
    tick();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

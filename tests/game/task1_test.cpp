// Task 1 on real toys, touched through the director's input queue: numbering and placing the parts,
// picking, the drop test and its sounds, ordered and unordered areas, base changes, the hint, the back
// button, completion and analytics.
#include <algorithm>
#include <cmath>

#include "Config/DropRule.h"
#include "Scenes/GameAScene.h"
#include "TaskScreenTest.h"

using namespace eng;

namespace {

const char* const kWrong = "sounds/wrong.ogg";
const char* const kVeryWrong = "sounds/very_wrong.ogg";

class Task1Test : public TaskScreenTest {
protected:
    // Runs task 1 of `level`.
    void start(const std::string& level) {
        screen = openTask<GameAScene>(level).get();
        ASSERT_NE(screen, nullptr);
    }
    // A clean director and fresh records, then task 1 of `level` (the next case of a table).
    void restart(const std::string& level) {
        Director::getInstance()->reset();
        sound()->clearCalls();
        analytics->calls.clear();
        start(level);
    }
    // Parts landed so far (each landing plays the sparkle sound).
    static int landings() { return effectsPlayed("sounds/home_particles.ogg"); }
    // Steps until more than `before` parts have landed, at most 3 s.
    static void untilLanded(int before) {
        for (int f = 0; f < 180 && landings() == before; ++f) {
            ticks(1);
        }
        ASSERT_GT(landings(), before);
    }
    // Steps until the parts can be taken (the base has ridden in and the parts have faded in).
    void waitForInput() {
        for (int i = 0; i < 60 * 20 && screen->isInputLocked(); ++i) {
            ticks(1);
        }
        ASSERT_FALSE(screen->isInputLocked()) << "step " << screen->getCurrentStep();
    }
    Vec2 toScreen(const Vec2& inBackground) const {
        return screen->getBackground()->convertToWorldSpace(inBackground);
    }
    void down(const Vec2& p) {
        input()->pushDown(toScreen(p));
        ticks(1);
    }
    void move(const Vec2& p) {
        input()->pushMove(toScreen(p));
        ticks(1);
    }
    void up(const Vec2& p) {
        input()->pushUp(toScreen(p));
        ticks(1);
    }
    // Takes `part` at its anchor and carries it in small moves until it stands at `to`.
    void carry(GameObject* part, const Vec2& to) {
        const Vec2 from = part->getPosition();
        down(from);
        ASSERT_EQ(screen->getSelectedPart(), part);
        const int n = std::max(1, static_cast<int>(std::ceil(from.distance(to) / 20.f)));
        for (int i = 1; i <= n; ++i) {
            move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(n)));
        }
        tickSeconds(0.2f);
        ASSERT_LT(part->getPosition().distance(to), 0.5f);
    }
    // Carries `part` to `to` and lifts the finger there.
    void drop(GameObject* part, const Vec2& to) {
        carry(part, to);
        up(to);
    }
    GameObject* part(size_t i) const { return screen->getLooseParts().at(i).get(); }
    std::vector<int> numbers() const {
        std::vector<int> n;
        for (const auto& p : screen->getLooseParts()) {
            n.push_back(p->getNumber());
        }
        return n;
    }
    // Drops every part that belongs somewhere on its area's first free landing point until the step
    // is over, or until only `leave` landing points are left free.
    void solveStep(int leave = 0) {
        const int step = screen->getCurrentStep();
        waitForInput();
        for (int guard = 0; guard < 20 && screen->getCurrentStep() == step && freePoints() > leave; ++guard) {
            GameObject* chosen = nullptr;
            Vec2 to;
            const auto& areas = screen->getSuccessAreas();
            for (const auto& p : screen->getLooseParts()) {
                const std::optional<Drop> place = placeFor(areas, p->getNumber());
                if (!chosen && place) {
                    chosen = p.get();
                    to = areas[place->area].targetPositions[place->landing];
                }
            }
            ASSERT_NE(chosen, nullptr) << "step " << step << " has landing points no part can take";
            const int before = landings();
            drop(chosen, to);
            untilLanded(before);
        }
        if (leave == 0) {
            ASSERT_NE(screen->getCurrentStep(), step);
        }
    }
    int freePoints() const {
        int n = 0;
        for (const auto& area : screen->getSuccessAreas()) {
            n += static_cast<int>(area.targetPositions.size());
        }
        return n;
    }
    void solveToy() {
        while (screen->getCurrentStep() < screen->getNumberOfSteps()) {
            solveStep();
            if (HasFatalFailure()) {
                return;
            }
        }
    }
    void pressBack() {
        ASSERT_NE(screen->getBackButton(), nullptr);
        tap(screen->getBackButton());
    }
    static AnalyticsParams level(int index) { return Utils::logParamsWithLevelNumber(index); }

    GameAScene* screen = nullptr;
};

// Parts take their numbers from the areas (the accepted list when it has one number per landing
// point, else the area's place from 1); spots left over get further numbers.
TEST_F(Task1Test, PartsAreNumberedFromTheAreas) {
    struct Case {
        const char* level;
        int step;
        std::vector<int> numbers;
        bool randomSpots;
    };
    const std::vector<Case> cases = {
        {"balloon", 0, {1, 2, 3}, false},    // one point per area, one spot over
        {"castle", 0, {1, 2, 1, 2}, false},  // ordered areas listing 1, 2 for their two points
        {"boat", 0, {1, 1, 2}, false},       // two points but one accepted number: the area's place
        {"balloon", 1, {1, 1, 2}, true},     // the same, on spots drawn at random
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.level) + " step " + std::to_string(c.step));
        restart(c.level);
        for (int s = 0; s < c.step; ++s) {
            solveStep();
        }
        waitForInput();
        EXPECT_EQ(numbers(), c.numbers);
        RefPtr<GameConfig> config = GameConfig::createTask1Config(c.level);
        std::vector<Vec2> spots = config->positionsForStep(c.step, screen->getBackground(),
                                                           Conveyor::verticalOffsetOf(screen->getConveyor()));
        std::vector<Vec2> placed;
        for (size_t i = 0; i < screen->getLooseParts().size(); ++i) {
            GameObject* p = part(i);
            placed.push_back(p->getInitPosition());
            EXPECT_EQ(p->getPosition(), p->getInitPosition());
            EXPECT_EQ(p->getFrameName(), std::string(c.level) + "_" + std::to_string(c.step + 1) + "_" +
                                             std::to_string(c.numbers[i]) + ".png");
            EXPECT_EQ(p->getTargetZ(), screen->getSuccessAreas().front().z);
            EXPECT_EQ(p->getParent(), screen->getBackground());
        }
        if (c.randomSpots) {
            auto byXY = [](const Vec2& a, const Vec2& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; };
            std::sort(spots.begin(), spots.end(), byXY);
            std::sort(placed.begin(), placed.end(), byXY);
        }
        EXPECT_EQ(placed, spots);
    }
}

// No part can be taken while the base rides in, nor while the parts fade in (their first 0.3 s).
TEST_F(Task1Test, PartsAreLockedWhileTheBaseRidesInAndWhileTheyFadeIn) {
    start("balloon");
    const Vec2 firstSpot = GameConfig::createTask1Config("balloon")->positionsForStep(
        0, screen->getBackground(), Conveyor::verticalOffsetOf(screen->getConveyor()))[0];
    tickSeconds(1.f);
    EXPECT_TRUE(screen->isInputLocked());
    down(firstSpot);
    up(firstSpot);
    int frames = 0;
    while (screen->getLooseParts().empty() && frames++ < 60 * 10) {
        ticks(1);
    }
    ASSERT_FALSE(screen->getLooseParts().empty());
    EXPECT_LT(part(0)->getOpacity(), 255);
    for (int wait : {0, 10}) {
        ticks(wait);
        down(part(0)->getPosition());
        EXPECT_EQ(screen->getSelectedPart(), nullptr) << wait;
        up(part(0)->getPosition());
    }
    EXPECT_EQ(effectsPlayed("sounds/pick.ogg"), 0);
    waitForInput();
    EXPECT_EQ(part(0)->getOpacity(), 255);
    down(part(0)->getPosition());
    EXPECT_EQ(screen->getSelectedPart(), part(0));
    EXPECT_EQ(part(0)->getLocalZOrder(), GameAScene::kHeldZOrder);
    const auto picks = sound()->callsOf("playEffect");
    ASSERT_EQ(effectsPlayed("sounds/pick.ogg"), 1);
    EXPECT_FLOAT_EQ(picks.back().gain, 0.5f);
}

TEST_F(Task1Test, TouchingEmptySpaceThenSlidingOntoAPartPicksIt) {
    start("balloon");
    waitForInput();
    const Vec2 empty(800.f, 250.f);
    down(empty);
    EXPECT_EQ(screen->getSelectedPart(), nullptr);
    move(Vec2(500.f, 700.f));
    EXPECT_EQ(screen->getSelectedPart(), nullptr);
    move(part(0)->getPosition() + Vec2(30.f, 10.f));
    EXPECT_EQ(screen->getSelectedPart(), part(0));
    EXPECT_EQ(effectsPlayed("sounds/pick.ogg"), 1);
    up(part(0)->getPosition());
    EXPECT_EQ(screen->getSelectedPart(), nullptr);
}

// Two parts under the finger: the one whose anchor is nearer wins; on a tie the earlier one.
TEST_F(Task1Test, OfTwoOverlappingPartsTheNearerAnchorWins) {
    start("balloon");
    waitForInput();
    GameObject* first = part(0);  // 180 x 120
    GameObject* third = part(2);  // 150 x 150, later in the list
    const Vec2 p(450.f, 1150.f);  // on no area
    struct Case {
        float touchX;
        GameObject* expected;
    };
    for (const Case c : {Case{10.f, first}, Case{50.f, third}, Case{30.f, first}}) {
        SCOPED_TRACE(c.touchX);
        first->setPosition(p);
        third->setPosition(p + Vec2(60.f, 0.f));
        down(p + Vec2(c.touchX, 0.f));
        EXPECT_EQ(screen->getSelectedPart(), c.expected);
        up(p + Vec2(c.touchX, 0.f));
        tickSeconds(1.f);
    }
}

// A touch takes a part within its box grown by 23 % of its size on every side (the first part is
// 180 x 120; its wobble tilts the box by up to 2 degrees).
TEST_F(Task1Test, TouchWithinTheGrownBoxPicksThePart) {
    start("balloon");
    waitForInput();
    GameObject* p = part(0);
    const Vec2 home = p->getPosition();
    struct Case {
        Vec2 offset;
        bool picked;
    };
    for (const Case c : {Case{Vec2(90.f + 30.f, 0.f), true}, Case{Vec2(90.f + 55.f, 0.f), false},
                         Case{Vec2(0.f, -60.f - 20.f), true}, Case{Vec2(0.f, -60.f - 36.f), false}}) {
        SCOPED_TRACE(c.offset.x + c.offset.y);
        down(home + c.offset);
        EXPECT_EQ(screen->getSelectedPart() == p, c.picked);
        up(home + c.offset);
        tickSeconds(0.5f);
    }
}

// 1: the part belongs to an area with a free landing point, which it takes; -1: on an area that does
// not want it (or is full); 0: on no area. On an area means the part's box meets the area or the
// point lies in it.
TEST_F(Task1Test, DropTestAnswersByBoxOrPoint) {
    start("balloon");
    waitForInput();
    // Area 1: x 380..580, y 292..432, accepts 1; area 2: x 260..700, y 410..846, accepts 2.
    const SuccessArea* area1 = &screen->getSuccessAreas()[0];
    const SuccessArea* area2 = &screen->getSuccessAreas()[1];
    const Vec2 point1 = area1->targetPositions[0];
    const Vec2 point2 = area2->targetPositions[0];
    const Vec2 away(850.f, 1150.f);
    struct Case {
        const char* name;
        size_t part;
        Vec2 at;     // where the part stands
        Vec2 point;  // the drop point
        int expected;
    };
    const std::vector<Case> cases = {
        {"box and point away", 2, away, away, 0},
        {"point on an area that does not want the part", 2, away, Vec2(480.f, 362.f), -1},
        {"box on an area that does not want the part", 2, Vec2(480.f, 300.f), away, -1},
        {"point on its area", 0, away, Vec2(480.f, 362.f), 1},
        {"point on its area, now full", 0, away, Vec2(480.f, 362.f), -1},
        {"box on its area, point away", 1, Vec2(480.f, 1050.f), away, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* p = part(c.part);
        p->setPosition(c.at);
        EXPECT_EQ(screen->check(p, c.point, true), c.expected);
    }
    EXPECT_EQ(part(0)->getTargetPosition(), point1);
    EXPECT_EQ(part(1)->getTargetPosition(), point2);
    EXPECT_TRUE(area1->targetPositions.empty());
    EXPECT_TRUE(area2->targetPositions.empty());
}

// An ordered area listing 1, 2 sends part 2 back with the wrong sound until part 1 is in; then both
// take the landing points in order.
TEST_F(Task1Test, OrderedAreaTakesItsPartsInOrder) {
    start("castle");
    waitForInput();
    ASSERT_EQ(numbers(), (std::vector<int>{1, 2, 1, 2}));
    GameObject* one = part(0);
    GameObject* two = part(1);
    const SuccessArea* area = &screen->getSuccessAreas()[0];  // x 200..324, y 182..740
    const std::vector<Vec2> points = area->targetPositions;
    // Part 2's home moves next to the area so that the wrong drop is a near one (its larger side is
    // 150 points).
    const Vec2 home(262.f, 820.f);
    two->setPosition(home);
    two->setInitPosition(home);
    drop(two, Vec2(262.f, 700.f));
    EXPECT_EQ(effectsPlayed(kWrong), 1);
    EXPECT_EQ(effectsPlayed(kVeryWrong), 0);
    EXPECT_EQ(analytics->count("event", "GAME_TASK1_OBJECT_WRONG_DRAG"), 1);
    tickSeconds(1.f);
    EXPECT_LT(two->getPosition().distance(home), 0.5f);
    EXPECT_EQ(area->targetPositions.size(), 2u);

    drop(one, Vec2(262.f, 500.f));
    EXPECT_EQ(one->getTargetPosition(), points[0]);
    tickSeconds(1.5f);
    drop(two, Vec2(262.f, 700.f));
    EXPECT_EQ(two->getTargetPosition(), points[1]);
    EXPECT_EQ(analytics->count("event", "GAME_TASK1_OBJECT_RIGHT_DRAG"), 2);
    EXPECT_EQ(effectsPlayed(kWrong), 1);
    tickSeconds(1.5f);
    EXPECT_LT(one->getParent()->convertToWorldSpace(one->getPosition()).distance(toScreen(points[0])), 0.5f);
    EXPECT_LT(two->getParent()->convertToWorldSpace(two->getPosition()).distance(toScreen(points[1])), 0.5f);
}

// On no area: carried farther from home than its larger side, the part spins home with the very
// wrong sound; nearer it returns in silence. Both count as wrong drags.
TEST_F(Task1Test, DropOnNoAreaSpinsHomeOnlyWhenFar) {
    struct Case {
        const char* name;
        Vec2 to;  // from the first part's home (222, 1000); it is 180 wide
        bool far;
    };
    for (const Case c : {Case{"far", Vec2(520.f, 1160.f), true}, Case{"near", Vec2(320.f, 1060.f), false}}) {
        SCOPED_TRACE(c.name);
        restart("balloon");
        waitForInput();
        sound()->clearCalls();
        analytics->calls.clear();
        GameObject* p = part(0);
        const Vec2 home = p->getInitPosition();
        drop(p, c.to);
        EXPECT_EQ(screen->getSelectedPart(), nullptr);
        EXPECT_EQ(effectsPlayed(kVeryWrong), c.far ? 1 : 0);
        EXPECT_EQ(effectsPlayed(kWrong), 0);
        if (c.far) {
            EXPECT_FLOAT_EQ(sound()->callsOf("playEffect").back().gain, 0.5f);
        }
        float turned = 0.f;
        for (int f = 0; f < 60; ++f) {
            ticks(1);
            turned = std::max(turned, std::fabs(p->getRotation()));
        }
        EXPECT_EQ(turned > 30.f, c.far) << turned;
        EXPECT_LT(p->getPosition().distance(home), 0.5f);
        EXPECT_NEAR(p->getScale(), 1.f, 1e-3);
        ASSERT_EQ(analytics->count("event", "GAME_TASK1_OBJECT_WRONG_DRAG"), 1);
        EXPECT_EQ(analytics->calls.back().params, level(0));
    }
}

// An unordered area with two landing points gives the first part the one nearer to where it was
// dropped, and the next part the other.
TEST_F(Task1Test, UnorderedAreaGivesTheNearerLandingPoint) {
    struct Case {
        float dropX;
        size_t nearer;
    };
    for (const Case c : {Case{635.f, 1}, Case{325.f, 0}, Case{500.f, 1}}) {
        SCOPED_TRACE(c.dropX);
        restart("boat");
        waitForInput();
        ASSERT_EQ(numbers(), (std::vector<int>{1, 1, 2}));
        const SuccessArea* area = &screen->getSuccessAreas()[0];  // x 280..680, points (325|635, 259)
        const std::vector<Vec2> points = area->targetPositions;
        ASSERT_EQ(points.size(), 2u);
        GameObject* first = part(0);
        GameObject* second = part(1);
        drop(first, Vec2(c.dropX, 259.f));
        EXPECT_EQ(first->getTargetPosition(), points[c.nearer]);
        tickSeconds(1.5f);
        drop(second, Vec2(c.dropX, 259.f));
        EXPECT_EQ(second->getTargetPosition(), points[1 - c.nearer]);
    }
}

// Where a landed part goes: into the base picture (switched to its final picture with
// "change_items"), or, with "change_target" alone, it stays on the background.
TEST_F(Task1Test, LandedPartJoinsTheBaseUnlessTheBaseChanges) {
    struct Case {
        const char* level;
        int step;
        bool intoBase;
        bool finalPicture;
    };
    const std::vector<Case> cases = {
        {"balloon", 0, true, false},  // neither flag
        {"space", 0, true, true},     // change_items
        {"castle", 0, false, false},  // change_target without change_items
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        restart(c.level);
        for (int s = 0; s < c.step; ++s) {
            solveStep();
        }
        waitForInput();
        GameObject* p = part(0);
        const SuccessArea* area = &screen->getSuccessAreas()[0];
        const Vec2 landing = area->targetPositions.front();
        const std::string frameName = p->getFrameName();
        const int before = landings();
        drop(p, landing + Vec2(0.f, 30.f));
        untilLanded(before);
        EXPECT_EQ(p->getParent(),
                  c.intoBase ? static_cast<Node*>(screen->getBasePicture()) : screen->getBackground());
        if (c.intoBase) {
            EXPECT_EQ(p->getLocalZOrder(), p->getTargetZ());
        }
        // In place on screen either way.
        EXPECT_LT(p->getParent()->convertToWorldSpace(p->getPosition()).distance(toScreen(landing)), 0.5f);
        std::string shown = frameName;
        if (c.finalPicture) {
            shown.insert(shown.rfind('.'), "f");
        }
        RefPtr<SpriteFrame> expected = SpriteFrameCache::getInstance()->getSpriteFrameByName(shown);
        ASSERT_TRUE(expected) << shown;
        EXPECT_TRUE(p->isFrameDisplayed(expected.get())) << shown;
    }
}

// The base change: the changed base takes the old one's place on the belt and fades in while the
// old base and the part left on the background fade out on their own; the next base carries the
// changed one away.
TEST_F(Task1Test, ChangeTargetFadesTheOldBaseAndThePartsSeparately) {
    start("castle");  // its first step changes the base when it is done
    solveStep(1);
    ASSERT_EQ(screen->getCurrentStep(), 0);
    Sprite* oldBase = screen->getBasePicture();
    RefPtr<Sprite> keepBase(oldBase);
    RefPtr<GameObject> p;
    Vec2 landing;
    const auto& areas = screen->getSuccessAreas();
    for (const auto& candidate : screen->getLooseParts()) {
        const std::optional<Drop> place = placeFor(areas, candidate->getNumber());
        if (!p && place) {
            p = candidate;
            landing = areas[place->area].targetPositions[place->landing];
        }
    }
    ASSERT_TRUE(p);
    drop(p.get(), landing);
    // Until it lands.
    for (int f = 0; f < 120 && screen->getCurrentStep() == 0; ++f) {
        ticks(1);
    }
    ASSERT_EQ(screen->getCurrentStep(), 1);
    Node* changed = screen->getConveyor()->getCurrentNode();
    ASSERT_NE(changed, oldBase);
    RefPtr<Node> keepChanged(changed);
    RefPtr<SpriteFrame> target2 =
        SpriteFrameCache::getInstance()->getSpriteFrameByName("castle_1_target2.png");
    ASSERT_TRUE(target2);
    EXPECT_TRUE(static_cast<Sprite*>(changed)->isFrameDisplayed(target2.get()));
    EXPECT_EQ(changed->getPosition(), oldBase->getPosition());
    EXPECT_EQ(changed->getParent(), oldBase->getParent());
    EXPECT_EQ(p->getParent(), screen->getBackground());
    EXPECT_EQ(screen->getBasePicture(), oldBase);
    ticks(15);  // a quarter second into the half-second fades
    EXPECT_NEAR(changed->getOpacity(), 127, 5);
    EXPECT_NEAR(oldBase->getOpacity(), 127, 5);
    EXPECT_NEAR(p->getOpacity(), 127, 5);
    ticks(15);
    EXPECT_EQ(changed->getOpacity(), 255);
    EXPECT_EQ(oldBase->getOpacity(), 0);
    EXPECT_EQ(p->getOpacity(), 0);
    // 1.25 s after the step ended the next base rides in; the changed one leaves with that ride.
    waitForInput();
    EXPECT_NE(screen->getBasePicture(), oldBase);
    EXPECT_EQ(changed->getParent(), nullptr);
}

// A cancelled touch is judged like a lift: the part is let go where it stands.
TEST_F(Task1Test, CancelledTouchBehavesLikeALift) {
    struct Case {
        const char* name;
        bool onItsArea;
    };
    for (const Case c : {Case{"far on no area", false}, Case{"on its area", true}}) {
        SCOPED_TRACE(c.name);
        restart("balloon");
        waitForInput();
        GameObject* p = part(0);
        const Vec2 home = p->getInitPosition();
        const Vec2 to = c.onItsArea ? screen->getSuccessAreas()[0].targetPositions[0] : Vec2(520.f, 1160.f);
        carry(p, to);
        input()->pushCancel(toScreen(to));
        ticks(1);
        EXPECT_EQ(screen->getSelectedPart(), nullptr);
        // The gone finger's moves change nothing.
        move(to + Vec2(100.f, -100.f));
        tickSeconds(1.5f);
        if (c.onItsArea) {
            EXPECT_EQ(analytics->count("event", "GAME_TASK1_OBJECT_RIGHT_DRAG"), 1);
            EXPECT_EQ(p->getParent(), screen->getBasePicture());
        } else {
            EXPECT_EQ(analytics->count("event", "GAME_TASK1_OBJECT_WRONG_DRAG"), 1);
            EXPECT_EQ(effectsPlayed(kVeryWrong), 1);
            EXPECT_LT(p->getPosition().distance(home), 0.5f);
        }
        EXPECT_NEAR(p->getScale(), 1.f, 1e-3);
    }
}

// The step's last part lands while the child holds the part that belongs nowhere: the held part
// is let go and flies home, not left enlarged where the finger was.
TEST_F(Task1Test, PartHeldWhenTheStepEndsFliesHome) {
    start("balloon");
    waitForInput();
    GameObject* one = part(0);
    GameObject* two = part(1);
    RefPtr<GameObject> leftover(part(2));
    const Vec2 home = leftover->getInitPosition();
    drop(one, screen->getSuccessAreas()[0].targetPositions[0]);
    tickSeconds(1.5f);
    // Part 2 lands at the far corner of its big area: a flight of about 0.7 s.
    drop(two, Vec2(300.f, 830.f));
    const Vec2 held = home + Vec2(0.f, 250.f);
    carry(leftover.get(), held);
    ASSERT_EQ(screen->getSelectedPart(), leftover.get());
    ASSERT_EQ(screen->getCurrentStep(), 0) << "part 2 landed before the leftover was taken";
    for (int f = 0; f < 120 && screen->getCurrentStep() == 0; ++f) {
        ticks(1);
    }
    ASSERT_EQ(screen->getCurrentStep(), 1);
    EXPECT_EQ(screen->getSelectedPart(), nullptr);
    EXPECT_EQ(leftover->getShadow()->getOpacity(), 0);
    tickSeconds(0.5f);
    EXPECT_LT(leftover->getPosition().distance(home), 0.5f);
    EXPECT_NEAR(leftover->getScale(), 1.f, 1e-3);
    // The finger lifting afterwards changes nothing.
    up(held);
    EXPECT_EQ(analytics->count("event", "GAME_TASK1_OBJECT_WRONG_DRAG"), 0);
    EXPECT_EQ(screen->getSelectedPart(), nullptr);
}

// An idle child sees the hand 10 s after the step started; it walks to a part that belongs on an
// area. A right drop stops it and starts the 10 s again.
TEST_F(Task1Test, HintShowsTenSecondsAfterTheStepStartsAndAfterEachLanding) {
    start("balloon");
    ticks(599);
    EXPECT_EQ(screen->getHint()->getHand(), nullptr);
    ticks(1);
    Sprite* hand = screen->getHint()->getHand();
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->getParent(), screen->getBackground());
    const Vec2 example = part(0)->getInitPosition();
    tickSeconds(2.f);
    EXPECT_LT(hand->getPosition().distance(example), 0.5f);
    tickSeconds(0.5f);
    Node* copy = hand->getChildByTag(Hint::kExampleTag);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<GameObject*>(copy)->getFrameName(), part(0)->getFrameName());

    // Dropped on the area's corner, the part flies for a quarter second before it lands.
    const int before = landings();
    drop(part(0), Vec2(560.f, 420.f));
    EXPECT_EQ(screen->getHint()->getHand(), nullptr);
    ASSERT_EQ(landings(), before) << "landed at once: the 10 s below would count from the lift";
    untilLanded(before);
    // Landed: the count starts again (give or take the frame it landed in).
    ticks(597);
    EXPECT_EQ(screen->getHint()->getHand(), nullptr);
    ticks(3);
    EXPECT_NE(screen->getHint()->getHand(), nullptr);
}

// Back while the hand shows destroys the screen with its hint; nothing of the old screen may run on
// (under ASan) while the selector that took its place runs.
TEST_F(Task1Test, BackWhileTheHandShowsLeavesNothingRunning) {
    for (const float intoHand : {0.5f, 2.2f, 3.3f}) {  // walking, dragging the copy, fading out
        SCOPED_TRACE(intoHand);
        restart("balloon");
        tickSeconds(10.f + intoHand);
        ASSERT_NE(screen->getHint()->getHand(), nullptr);
        logLines.clear();
        pressBack();
        ticks(1);
        screen = nullptr;
        EXPECT_EQ(TaskScreenTest::screen<GameAScene>(), nullptr);
        EXPECT_TRUE(selectorRunning());
        EXPECT_TRUE(logged("hint dealloc"));
        tickSeconds(15.f);
        EXPECT_TRUE(selectorRunning());
    }
}

// The whole toy: every part right, Santa rises, task 2 follows; analytics time the task once, and
// back is refused after the hand-over.
TEST_F(Task1Test, CompletingTheToyReportsOnceAndHandsOverToTask2) {
    // The play is timed from entering the stage, not from making the screen.
    EXPECT_TRUE(GameAScene::createScene("robot"));
    EXPECT_EQ(analytics->count("event", "GAME_TASK1_PLAYED"), 0);
    start("robot");
    const RefPtr<GameAScene> handedOver(screen);  // read past the hand-over
    ASSERT_EQ(analytics->count("event", "GAME_TASK1_PLAYED"), 1);
    EXPECT_TRUE(analytics->calls.back().timed);
    EXPECT_EQ(analytics->calls.back().params, level(5));
    solveToy();
    EXPECT_EQ(analytics->count("event", "GAME_TASK1_OBJECT_RIGHT_DRAG"), 5);
    EXPECT_EQ(analytics->count("event", "GAME_TASK1_OBJECT_WRONG_DRAG"), 0);
    for (int f = 0; f < 60 * 3 && !screen->getSanta(); ++f) {
        ticks(1);
    }
    ASSERT_NE(screen->getSanta(), nullptr);
    EXPECT_EQ(analytics->count("event", "GAME_TASK1_COMPLETED"), 0);
    // 1 s rise, 2 s wait, then task 2.
    tickSeconds(2.9f);
    EXPECT_EQ(effectsPlayed("sounds/hoho.ogg"), 1);
    EXPECT_EQ(effectsPlayed("sounds/santa_music.ogg"), 1);
    EXPECT_EQ(analytics->count("event", "GAME_TASK1_COMPLETED"), 0);
    tickSeconds(0.2f);
    EXPECT_EQ(analytics->count("endTimed", "GAME_TASK1_PLAYED"), 1);
    ASSERT_EQ(analytics->count("event", "GAME_TASK1_COMPLETED"), 1);
    for (const auto& call : analytics->calls) {
        if (call.name.rfind("GAME_TASK1_", 0) == 0) {
            EXPECT_EQ(call.params, level(5)) << call.name;
        }
    }
    EXPECT_EQ(Director::getInstance()->getRunningScene()->getName(), "GameBScene");
    EXPECT_EQ(analytics->count("event", "GAME_TASK1_BACK_PRESSED"), 0);
    // Back on the screen that has handed over is refused: task 2 goes on with the toy's sheets.
    handedOver->backPressed();
    ticks(2);
    EXPECT_EQ(analytics->count("event", "GAME_TASK1_BACK_PRESSED"), 0);
    EXPECT_EQ(Director::getInstance()->getRunningScene()->getName(), "GameBScene");
    EXPECT_TRUE(frameLoaded("robot_1_1.png"));
}

// Back during Santa's rise leaves for the selector; the old screen's sequence never completes and
// the toy's sheets are dropped.
TEST_F(Task1Test, BackDuringSantaLeavesForTheSelectorWithoutCompletion) {
    start("robot");
    solveToy();
    for (int f = 0; f < 60 * 3 && !screen->getSanta(); ++f) {
        ticks(1);
    }
    ASSERT_NE(screen->getSanta(), nullptr);
    tickSeconds(1.5f);
    pressBack();
    ticks(1);
    screen = nullptr;
    EXPECT_EQ(TaskScreenTest::screen<GameAScene>(), nullptr);
    ASSERT_TRUE(selectorRunning());
    EXPECT_EQ(analytics->count("event", "GAME_TASK1_BACK_PRESSED"), 1);
    EXPECT_EQ(analytics->count("endTimed", "GAME_TASK1_PLAYED"), 1);
    EXPECT_FALSE(SpriteFrameCache::getInstance()->findSpriteFrame("robot_1_1.png"));
    tickSeconds(5.f);
    EXPECT_EQ(analytics->count("event", "GAME_TASK1_COMPLETED"), 0);
    EXPECT_TRUE(selectorRunning());
    EXPECT_EQ(analytics->count("event", "GAME_TASK1_PLAYED"), 1);
}

// On a 9:16 phone the 960-point background is centred on the 720 points shown: touches still find
// the parts and the areas where they are drawn.
class Task1PhoneTest : public Task1Test {
protected:
    float frameWidth() const override { return 720.f; }
};

TEST_F(Task1PhoneTest, DragOnAPhoneLandsWhereTheAreaIsDrawn) {
    start("balloon");
    waitForInput();
    EXPECT_FLOAT_EQ(toScreen(Vec2(480.f, 640.f)).x, 360.f);
    GameObject* p = part(0);
    const Vec2 landing = screen->getSuccessAreas()[0].targetPositions[0];
    drop(p, landing + Vec2(40.f, 20.f));
    EXPECT_EQ(analytics->count("event", "GAME_TASK1_OBJECT_RIGHT_DRAG"), 1);
    untilLanded(0);
    EXPECT_LT(p->getParent()->convertToWorldSpace(p->getPosition()).distance(toScreen(landing)), 0.5f);
}

}  // namespace

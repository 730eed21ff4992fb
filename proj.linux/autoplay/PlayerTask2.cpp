// Task 2: robot arms bring the parts one at a time; the child takes each off the hook and drops it on
// its place, the first one once near the hook on purpose.
#include "Config/GameConfig.h"
#include "Nodes/Conveyor.h"
#include "Nodes/RobotArm.h"
#include "Player.h"
#include "Scenes/GameBScene.h"
#include "ScreenReading.h"

namespace play {

using namespace eng;

void Player::playTask2(GameBScene* b) {
    // Every part but the first, which stands on the table from the start.
    const int deliveries =
        static_cast<int>(GameConfig::createTask2Config(_level)->itemDefs(b->getBackground(), 0.f).size()) - 1;
    const bool fresh = !_disturbed && b->getPlacedParts().size() <= 1 && !b->getFinalItem();
    int wrong = 0;
    int made = 0;
    auto gone = [b] { return running<GameBScene>() != b || b->isCompleted() || b->getFinalItem(); };
    while (true) {
        if (!waitUntil([&] { return (b->getArm() && b->getCurrentPart()) || gone(); }, 20.0)) {
            fail(_level + " task 2: no arm brought a part");
        }
        if (gone()) {
            break;
        }
        const int k = static_cast<int>(b->getPlacedParts().size());
        const std::string what = _level + " task 2 part " + std::to_string(k + 1);
        const std::string label = "t2-p" + std::to_string(k + 1);
        const double came = scriptTime();
        // A part let go off its place flies back onto the hook first.
        if (!waitUntil(
                [&] {
                    return gone() || (!b->isInputLocked() && b->getCurrentPart() && b->getArm() &&
                                      b->getCurrentPart()->getParent() == b->getArm());
                },
                10.0)) {
            fail(what + ": its arm never stopped with the part on its hook");
        }
        if (gone()) {
            break;
        }
        interlude(what);
        shotAt(label + "-carried", (came + scriptTime()) / 2);
        GameObject* part = b->getCurrentPart();
        RobotArm* arm = b->getArm();
        if (!part || !arm || part->getParent() != arm) {
            const Node* parent = part ? part->getParent() : nullptr;
            fail(what + ": the part is not on the arm's hook but " +
                 (!part                          ? "gone"
                  : !arm                         ? "without an arm"
                  : !parent                      ? "on no node"
                  : parent == b->getBackground() ? "on the background"
                                                 : "elsewhere") +
                 (b->isDragging() ? ", held" : ", not held") +
                 (part && part->getNumberOfRunningActions() > 0 ? ", moving" : ", still"));
        }
        expectInView(part, what);
        if (fresh && made == 0) {
            watchHint([b] { return running<GameBScene>() == b ? b->getHint() : nullptr; }, "task 2",
                      "t2-hint", GameBScene::kHintInterval + 2.0);
            part = b->getCurrentPart();
            arm = b->getArm();
        }
        wait(1.5);  // the child watches both trains of arrows
        shot(label + "-arrows");
        if (wrong == 0) {
            wrongDeliveryDrop(b, part, arm, what);
            ++wrong;
            wait(0.4);
        }
        rightDeliveryDrop(b, part, what);
        if (!waitUntil([&] { return b->getCurrentPart() != part; }, 5.0)) {
            fail(what + ": it never settled in place");
        }
        shot(label + "-landed", 2 * _clock.step());
        ++made;
    }
    if (fresh && made != deliveries) {
        fail(_level + " task 2: " + std::to_string(made) + " parts were brought, its configuration has " +
             std::to_string(deliveries));
    }
    if (fresh) {
        watchTask2End(b);
    } else if (!waitUntil([b] { return b->isCompleted() || running<GameBScene>() != b; }, 30.0)) {
        fail(_level + ": task 2 did not complete after its last part");
    }
    header("task2-deliveries", made);
    header("task2-wrong", wrong);
    header("task2-completed-at", _completedAt, "%.4f");
}

// Off the hook and let go near it, where the screen's drop rule says no: back onto the hook.
void Player::wrongDeliveryDrop(GameBScene* b, GameObject* part, RobotArm* arm, const std::string& what) {
    Sprite* background = b->getBackground();
    const Vec2 hook = screenPoint(part);
    const Vec2 place = background->convertToWorldSpace(part->getTargetPosition());
    // Points from the place towards the hook, so the search for a spot leads away from where the
    // part belongs. With the hook at (500, 600) and the place at (300, 200) it is (200, 400).
    const Vec2 away = hook - place;
    // The distance grows with the part: a larger side of 200 gives 70. The predicate accepts any
    // point, since the drop rule itself is put to the test during the drag. *at is used below, so
    // fail must not return.
    const auto at = pointAround(hook, away, 0.35f * largerSide(part), [](const Vec2&) { return true; });
    if (!at) {
        fail(what + ": no spot near the hook on screen");
    }
    // The part must have left the arm for the background while held, which makes the later return
    // to the arm a real change of parent. The false is the verdict expected from isRightDrop.
    judgedDrag(
        hook, *at, b->getBackButton(), [&] { return b->isDragging() && part->getParent() == background; },
        [&] { return b->isRightDrop(part); }, false, what + ": let go near the hook");
    if (!waitUntil([&] { return part->getParent() == arm; }, 3.0)) {
        fail(what + ": let go near the hook, it did not go back onto it");
    }
}

void Player::rightDeliveryDrop(GameBScene* b, GameObject* part, const std::string& what) {
    Sprite* background = b->getBackground();
    const Vec2 place = background->convertToWorldSpace(part->getTargetPosition());
    // The target position is kept in the background's space, so it is converted to a screen point
    // before the finger can aim at it.
    judgedDrag(
        screenPoint(part), place, b->getBackButton(), [&] { return b->isDragging(); },
        [&] { return b->isRightDrop(part); }, true, what + ": dropped on its place");
    // Locked input right after the drop is the sign that the scene accepted the part.
    if (!b->isInputLocked()) {
        fail(what + ": dropped on its place, it was not taken");
    }
}

// The finished toy and its characters, the vertical arm taking it, the box riding in.
void Player::watchTask2End(GameBScene* b) {
    if (!waitUntil([&] { return b->getFinalItem() != nullptr; }, 10.0)) {
        fail(_level + ": task 2 showed no finished toy");
    }
    shot("t2-final-characters", 0.45);
    shot("t2-final", 1.7);
    // Holds a reference of its own, so the toy stays valid while it changes parents during the
    // waits below.
    RefPtr<GameObject> toy(b->getFinalItem());
    if (!waitUntil([&] { return dynamic_cast<RobotArm*>(toy->getParent()) != nullptr; }, 10.0)) {
        fail(_level + ": the vertical arm never took the finished toy");
    }
    shot("t2-arm-grabs", -_clock.step());
    shot("t2-arm-lifts", 1.8);
    Conveyor* conveyor = b->getConveyor();
    // Remembered before waiting, because the box's arrival is recognised by the conveyor's current
    // node differing from this one.
    Node* before = conveyor->getCurrentNode();
    if (!waitUntil([&] { return conveyor->getCurrentNode() != before; }, 10.0)) {
        fail(_level + ": no box rode in after task 2");
    }
    shot("t2-box-rides-in", 1.2);
    if (!waitUntil([&] { return b->isCompleted(); }, 10.0)) {
        fail(_level + ": task 2 did not complete after the box came");
    }
    shot("t2-box-arrived", -2 * _clock.step());
    _completedAt = now();
}

}  // namespace play

// Task 4: the small toy goes into the box and the lid closes; the child puts a paper, a ribbon and an
// ornament on the present, the first choice once dropped away from the box on purpose.
#include <cstdio>

#include "Nodes/RobotArm.h"
#include "Player.h"
#include "Scenes/GameDScene.h"
#include "ScreenReading.h"
#include "Utils/Utils.h"

namespace play {

using namespace eng;

namespace {

// Task 4 keeps the menu, which spans the screen; the button is its item.
const Node* backButton(GameDScene* d) {
    Menu* menu = d->getBackMenu();
    // Null when there is no menu or it is empty; otherwise the first child stands for the button.
    return menu && !menu->getChildren().empty() ? menu->getChildren().front().get() : nullptr;
}

// What the screen shows of a choice that would not be taken, for the failure.
std::string describe(GameDScene* d, const GameObject* choice) {
    const Node* parent = choice->getParent();
    std::string text = parent == d ? "on the screen" : !parent ? "on no node" : "on its arm";
    text +=
        d->getSelectedItem() ? (d->getSelectedItem() == choice ? ", held" : ", another held") : ", none held";
    text += d->isInputLocked() ? ", locked" : "";
    text += choice->getNumberOfRunningActions() > 0 ? ", moving" : ", still";
    const Vec2 at = screenPoint(choice);
    for (const RefPtr<GameObject>& item : d->getItems()) {
        const Node* p = item->getParent();
        char line[200];
        const Rect box = p ? p->getNodeToWorldTransform().applyRect(GameDScene::hitBox(item.get())) : Rect();
        const Vec2 pos = screenPoint(item.get());
        std::snprintf(line, sizeof line, "; item %d%s at (%.0f, %.0f) box (%.0f %.0f %.0f %.0f)%s",
                      item->getSlot(), item.get() == choice ? " (this)" : "", pos.x, pos.y, box.origin.x,
                      box.origin.y, box.size.width, box.size.height, box.containsPoint(at) ? " hit" : "");
        text += line;
    }
    return text;
}

}  // namespace

void Player::playTask4(GameDScene* d) {
    const bool fresh = !_disturbed && d->getItemType() == GameDScene::kNone;
    if (fresh) {
        watchBoxClosing(d);
    }
    int missed = 0;
    int turns = 0;
    static const char* const kNames[] = {"", "paper", "ribbon", "ornament"};
    auto gone = [d] { return running<GameDScene>() != d || d->isCompleted(); };
    while (!gone()) {
        if (!waitUntil(
                [&] {
                    const int type = d->getItemType();
                    return gone() ||
                           (!d->isInputLocked() && type >= 1 && type <= 3 && d->getItems().size() == 3);
                },
                fresh ? 20.0 : 40.0)) {
            fail(_level + " task 4: the three choices never hung ready");
        }
        if (gone()) {
            break;
        }
        const int turn = d->getItemType();
        const std::string what = _level + " task 4 " + kNames[turn];
        interlude(what);
        for (const RefPtr<GameObject>& choice : d->getItems()) {
            expectInView(choice.get(), what + " choice " + std::to_string(choice->getIndex()));
        }
        shot(std::string("t4-") + kNames[turn] + "-choices");
        if (fresh && turns == 0) {
            watchHint([d] { return running<GameDScene>() == d ? d->getHint() : nullptr; }, "task 4",
                      "t4-hint", GameDScene::kHintInterval + 2.0);
        }
        wait(0.5 + 0.2 * turn);
        if (d->getItems().size() != 3 || d->isInputLocked()) {
            fail(what + ": the choices went away while the child looked");
        }
        const size_t slot = static_cast<size_t>(Utils::getLevelIndex(_level) + turn) % 3;
        RefPtr<GameObject> choice = d->getItems()[slot];
        if (missed == 0) {
            missedChoiceDrop(d, choice.get(), slot, what);
            ++missed;
            wait(0.4);
        }
        boxDrop(d, choice.get(), what);
        ++turns;
        // Applied when it arrives and starts to fade; the present has stopped wobbling a second on.
        if (!waitUntil([&] { return choice->getOpacity() < 255; }, 3.0)) {
            fail(what + ": it never reached the box");
        }
        shot(std::string("t4-with-") + kNames[turn], 1.15);
    }
    if (fresh && turns != 3) {
        fail(_level + " task 4: " + std::to_string(turns) + " choices wrapped the present, not 3");
    }
    if (fresh) {
        watchTask4End(d);
    } else if (!waitUntil([&] { return d->isCompleted() || running<GameDScene>() != d; }, 20.0)) {
        fail(_level + ": task 4 did not complete after the ornament");
    }
    header("task4-turns", turns);
    header("task4-missed", missed);
    header("task4-completed-at", _completedAt, "%.4f");
}

// Follows the closing in order: toy released, lid created, lid attached to the box. Each wait
// relies on the one before it, so their order matters.
void Player::watchBoxClosing(GameDScene* d) {
    shot("t4-box", 0.1);
    shot("t4-toy-lowering", 1.0);
    // The small toy is let go into the box when the long arm's hook is empty.
    auto longArm = [d]() -> RobotArm* {
        // The arm is looked up again at each poll instead of being kept, so it may appear or leave
        // while waiting. A missing arm yields null, which the wait does not mistake for an empty
        // hook.
        for (const RefPtr<Node>& child : d->getBackground()->getChildren()) {
            auto* arm = dynamic_cast<RobotArm*>(child.get());
            if (arm && arm->getOrientation() == RobotArm::kArmFromTopLong) {
                return arm;
            }
        }
        return nullptr;
    };
    if (!waitUntil([&] { return longArm() && !longArm()->getHeldItem(); }, 10.0)) {
        fail(_level + ": the long arm never let the small toy go");
    }
    shot("t4-toy-in-box", 2 * _clock.step());
    // The lid must exist before the next wait, which reads its parent without a null test.
    if (!waitUntil([&] { return d->getLid() != nullptr; }, 10.0)) {
        fail(_level + ": no lid came");
    }
    shot("t4-lid-coming", 0.6);
    // The lid counts as closed when it becomes a child of the box front, not by its position.
    if (!waitUntil([&] { return d->getLid()->getParent() == d->getBoxFront(); }, 10.0)) {
        fail(_level + ": the lid never closed the box");
    }
    shot("t4-lid-closed", 2 * _clock.step());
    shot("t4-lid-arm-leaves", 0.5);
}

// Dropped away from the box, where the screen's rule says it misses: back to its arm.
void Player::missedChoiceDrop(GameDScene* d, GameObject* choice, size_t slot, const std::string& what) {
    const Vec2 from = screenPoint(choice);
    const Rect box = screenBox(d->getBoxBack());
    const Rect mine = screenBox(choice);
    const auto at = pointAround(from, from - centreOf(box), 0.6f * largerSide(choice), [&](const Vec2& p) {
        const Rect moved(mine.origin + (p - from), mine.size);
        return !choiceOnBox(box, moved);
    });
    if (!at) {
        fail(what + ": no spot away from the box on screen");
    }
    if (slot >= d->getItemArms().size()) {
        fail(what + ": no arm holds choice " + std::to_string(slot));
    }
    RobotArm* arm = d->getItemArms()[slot].get();
    const std::string before = describe(d, choice);
    judgedDrag(
        from, *at, backButton(d), [&] { return d->getSelectedItem() == choice; },
        [&] { return d->isOnBox(choice); }, false, what + ": dropped away from the box (" + before + ")");
    if (!waitUntil([&] { return choice->getParent() == arm; }, 3.0)) {
        fail(what + ": dropped away from the box, it did not go back to its arm");
    }
}

void Player::boxDrop(GameDScene* d, GameObject* choice, const std::string& what) {
    const Vec2 from = screenPoint(choice);
    const Vec2 to = centreOf(screenBox(d->getBoxBack()));
    const std::string before = describe(d, choice);
    // Aims at the centre of the box's back, and expects isOnBox to agree, the opposite verdict to
    // the deliberate miss.
    judgedDrag(
        from, to, backButton(d), [&] { return d->getSelectedItem() == choice; },
        [&] { return d->isOnBox(choice); }, true, what + ": dropped on the box (" + before + ")");
    if (!d->isInputLocked()) {
        fail(what + ": dropped on the box, it was not taken");
    }
}

// The present rides off on the belt and Santa rises holding it.
void Player::watchTask4End(GameDScene* d) {
    // Completion comes first here and its time is noted at once; the belt and Santa are watched
    // after it.
    if (!waitUntil([&] { return d->isCompleted(); }, 10.0)) {
        fail(_level + ": task 4 did not complete after the ornament");
    }
    _completedAt = now();
    shot("t4-present", -2 * _clock.step());
    shot("t4-belt-starts", 0.5);
    shot("t4-belt", 1.5);
    shot("t4-belt-ends", 2.8);
    // Santa is waited for by existence, so the pictures below are timed from his appearance and
    // not from the end of the belt ride.
    if (!waitUntil([&] { return d->getSanta() != nullptr; }, 10.0)) {
        fail(_level + ": Santa did not come for the present");
    }
    shot("t4-santa-rising", 0.5);
    shot("t4-santa-holds", 1.1);
    shot("t4-santa-hat", 1.5);
    shot("t4-night-falls", 3.6);
    shot("t4-night", 6.0);
}

}  // namespace play

/*
 * Runs a drag-and-drop building task as a loop of steps. A step brings in a base picture on the
 * conveyor, fades in loose parts and then judges each part the child lets go: a right one flies to
 * its landing point, a wrong one goes home. A part that lands may be moved onto the base, and the
 * step ends when no landing point is open and no part is in flight. Timers join the stages, and
 * the input lock keeps touches out between them. After the last step Santa rises, and the next
 * task follows.
 */
#include "Scenes/GameAScene.h"

#include <algorithm>
#include <limits>

#include "Actions/DeepFade.h"
#include "Config/DropRule.h"
#include "Nodes/SantaNode.h"
#include "Scenes/GameBScene.h"
#include "Utils/ScreenLayout.h"
#include "Utils/Utils.h"
#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Log.h"

using namespace eng;

namespace {

void fadeOutAndRemove(Node* node, float seconds) {
    node->runAction(Sequence::create(FadeTo::create(seconds, 0), RemoveSelf::create()));
}

}  // namespace

RefPtr<Scene> GameAScene::createScene(const std::string& levelName) {
    return makeScene<GameAScene>(levelName, "GameAScene");
}

RefPtr<GameAScene> GameAScene::create(const std::string& levelName) {
    return make<GameAScene>(levelName);
}

bool GameAScene::handleInit(const std::string& levelName) {
    _config = GameConfig::createTask1Config(levelName);
    _numberOfSteps = _config->getNumberOfSteps();
    _currentStep = 0;
    setUpTask(levelName, 10, true);
    addNextStep();
    return true;
}

// Steps count from 0 in the code but from 1 in the picture names: level "car", step 0 and suffix
// "target1" give "car_1_target1.png".
std::string GameAScene::frame(const std::string& suffix) const {
    return _levelName + "_" + Utils::to_string(_currentStep + 1) + "_" + suffix + ".png";
}

// ------------------------------------------------------------------------------------------ steps

void GameAScene::addNextStep() {
    // With three steps, indexes 0 to 2 are played and 3 ends the task.
    if (_currentStep >= _numberOfSteps) {
        endTask();
        return;
    }
    _inputLocked = true;
    _stepChangesTarget = _config->shouldChangeTargetForStep(_currentStep);
    _stepChangesItems = _config->shouldChangeItemsForStep(_currentStep);
    clearStep();
    // Filled after clearStep, which empties it. This is the step's working copy: applyDrop is
    // given it for each right drop, and checkStepFinished waits until it holds no landing points.
    _successAreas = _config->successAreasForStep(_currentStep, _background, beltOffset());

    const std::vector<Vec2> bases = _config->basePositionsForStep(_currentStep, _background, beltOffset());
    RefPtr<Sprite> first;
    for (size_t i = 0; i < bases.size(); ++i) {
        RefPtr<Sprite> picture =
            Sprite::createWithSpriteFrameName(frame("target" + Utils::to_string(static_cast<int>(i) + 1)));
        if (!picture) {
            continue;
        }
        if (!first) {
            first = picture;
            first->setPosition(bases[i]);
            continue;
        }
        // Further pictures are children of the first, so their places are turned into its own
        // space, which starts at its lower-left corner. With bases (300, 200) and (340, 250) and a
        // first picture of 200 by 100, the second goes to (40, 50) + (100, 50) = (140, 100).
        picture->setPosition(bases[i] - bases[0] + first->getContentSize().asVec2() * 0.5f);
        first->addChild(picture);
    }
    if (!first || !_conveyor || _successAreas.empty()) {
        // A step that cannot be played is passed over rather than leaving the child stuck.
        log("GameAScene: %s step %d has no base picture, conveyor or area; going on", _levelName.c_str(),
            _currentStep + 1);
        ++_currentStep;
        after(0.75f, [this] { addNextStep(); });
        return;
    }
    _basePicture = first.get();
    // Input stays locked through the whole chain: the conveyor's callback, half a second, addItems
    // and its own 0.3 s.
    _conveyor->insertNode(
        first, _background, [this](Node*) { after(0.5f, [this] { addItems(); }); }, 0.f);
    _hint->start(kHintInterval, kHintLimit);
}

void GameAScene::clearStep() {
    for (const RefPtr<GameObject>& part : _looseParts) {
        // A part may still be fading in or moving home; that must not compete with the fade-out.
        part->stopAllActions();
        fadeOutAndRemove(part.get(), 0.3f);
    }
    _looseParts.clear();
    // Placed parts are only forgotten here: those moved onto the base picture stay with it.
    _placedParts.clear();
    _successAreas.clear();
    _hintExample = nullptr;
}

void GameAScene::addItems() {
    playEffect("sounds/windc_1.ogg");
    std::vector<Vec2> spots = _config->positionsForStep(_currentStep, _background, beltOffset());
    const std::vector<SuccessArea> areas =
        _config->successAreasForStep(_currentStep, _background, beltOffset());
    const bool random = _config->shouldRandomInitPositionsForStep(_currentStep);
    int k = 1;
    for (const SuccessArea& area : areas) {
        const size_t m = area.targetPositions.size();
        // When an area accepts as many items as it has points, each point gets its own item
        // number; otherwise all its parts share the area's number. Accepted items {4, 7} on two
        // points give parts 4 and 7, while a second area with three points and one accepted item
        // gives three parts numbered 2.
        const bool numbered = area.acceptedItems.size() == m;
        for (size_t j = 0; j < m; ++j) {
            if (spots.empty()) {
                log("GameAScene: %s step %d lists fewer spots than landing points", _levelName.c_str(),
                    _currentStep + 1);
                break;
            }
            Vec2 spot;
            if (random) {
                spot = Utils::randomItem(spots, true);
            } else {
                // The front spot keeps the configured order, and erasing it leaves only unused
                // spots for the loop after the areas.
                spot = spots.front();
                spots.erase(spots.begin());
            }
            addItem(numbered ? area.acceptedItems[j] : k, spot, 0.f);
        }
        ++k;
    }
    // The spots left over get extra parts, numbered on from the count of areas: after two areas,
    // two spare spots make parts 3 and 4.
    for (const Vec2& spot : spots) {
        addItem(k++, spot, 0.f);
    }
    // The wait equals the parts' fade-in, so they can be taken only once fully visible.
    after(0.3f, [this] { _inputLocked = false; });
}

void GameAScene::addItem(int n, const Vec2& spot, float delay) {
    RefPtr<GameObject> part = GameObject::create(frame(Utils::to_string(n)));
    if (!part) {
        return;
    }
    part->setAutoStartRotation(true);
    part->setPosition(spot);
    // The home to which a wrong drop sends the part back.
    part->setInitPosition(spot);
    part->setOpacity(0);
    part->startRotation();
    part->setNumber(n);
    part->setTargetZ(_successAreas.empty() ? 0 : _successAreas.front().z);
    _background->addChild(part);
    part->runAction(Sequence::create(DelayTime::create(delay), FadeTo::create(0.3f, 255)));
    _looseParts.push_back(part);
}

// ---------------------------------------------------------------------------------------- touches

Vec2 GameAScene::toLayout(const Vec2& screenPoint) const {
    return getLayout()->convertToNodeSpace(screenPoint);
}

void GameAScene::grabAt(const Vec2& screenPoint) {
    selectItem(toLayout(screenPoint));
}

void GameAScene::letGo() {
    if (_selectedPart) {
        // Stopped first, so that no running action moves the part away from where it is judged.
        _selectedPart->stopAllActions();
        deselectItem(_selectedPart->getPosition());
    }
}

bool GameAScene::selectItem(const Vec2& point) {
    // One part at a time: a second touch is refused while a part is held.
    if (_inputLocked || _selectedPart || _looseParts.empty()) {
        return false;
    }
    GameObject* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (const RefPtr<GameObject>& part : _looseParts) {
        Rect box = part->getBoundingBox();
        // The box grows by half the margin on each side: a margin of 0.2 would widen a box of 100
        // by 10 left and right, to 120.
        const float dx = box.size.width * kPickMargin / 2, dy = box.size.height * kPickMargin / 2;
        box = Rect(box.origin.x - dx, box.origin.y - dy, box.size.width + 2 * dx, box.size.height + 2 * dy);
        if (!box.containsPoint(point)) {
            continue;
        }
        // Enlarged boxes can overlap, so the part whose position is nearest to the finger wins,
        // whatever the drawing order.
        const float d = point.distance(part->getPosition());
        if (d < bestDistance) {
            best = part.get();
            bestDistance = d;
        }
    }
    if (!best) {
        return false;
    }
    _selectedPart = best;
    best->pick();
    _background->reorderChild(best, kHeldZOrder);
    playGrabSound();
    return true;
}

void GameAScene::deselectItem(const Vec2& point) {
    RefPtr<GameObject> part = _selectedPart;
    // Cleared before the drop is judged, so the handlers below already see an empty hand; the
    // local reference keeps the part alive.
    _selectedPart = nullptr;
    const int r = check(part.get(), point, true);
    if (r == 1) {
        part->setShadowVisible(false, false);
        handleRight(part.get());
        logTaskEvent("OBJECT_RIGHT_DRAG");
        return;
    }
    // Let go near home on no area, the part only slips back: nothing to hear.
    const bool far = handleWrong(part.get());
    // A far miss has its own sound, a near miss on a wrong area has the gentler one, and a near
    // miss on no area is silent.
    if (far || r == -1) {
        playMissSound(far);
    }
    logTaskEvent("OBJECT_WRONG_DRAG");
}

// Gives 1 for a right drop, -1 for a wrong area and 0 for no area. Only a right drop changes the
// areas and the part's target; the last argument is not used.
int GameAScene::check(GameObject* part, const Vec2& point, bool) {
    const Drop drop = judgeDrop(_successAreas, part->getNumber(), part->getBoundingBox(), point);
    if (drop.kind != Drop::Kind::Right) {
        return drop.kind == Drop::Kind::Wrong ? -1 : 0;
    }
    part->setTargetPosition(applyDrop(_successAreas, drop));
    return 1;
}

void GameAScene::handleRight(GameObject* part) {
    // Holds the part while it changes lists, since erasing it from the loose ones gives up that
    // reference.
    RefPtr<GameObject> keep(part);
    part->moveToTargetPosition(true, [this](GameObject* p) { arrived(p); });
    _hintExample = nullptr;
    _hint->stop();
    std::erase(_looseParts, keep);
    _placedParts.push_back(keep);
    // Listed as flying until arrived runs, because the areas can run out of points while a part is
    // still on its way.
    _flyingParts.push_back(keep);
}

bool GameAScene::handleWrong(GameObject* part) {
    return part->moveToInitPosition(true, nullptr, false);
}

void GameAScene::arrived(GameObject* p) {
    if (_completed) {
        return;  // leaving: the toy's pictures may be gone already
    }
    RefPtr<GameObject> part(p);
    // Must come before checkStepFinished, which does not end the step while a part is listed here.
    std::erase(_flyingParts, part);
    if (_stepChangesItems) {
        part->setSpriteFrameNameSuffix("f");
    }
    Sprite* base = _basePicture.get();
    // The part joins the base picture unless the step changes only the target. In that case it
    // stays on the background, where changeTarget fades it out.
    if (base && (_stepChangesItems || !_stepChangesTarget)) {
        Utils::removeFromParentToChild(part.get(), base, part->getTargetZ());
    }
    playEffect("sounds/home_particles.ogg");
    runSuccessParticles(part.get());
    checkStepFinished();
}

void GameAScene::checkStepFinished() {
    const bool pointsLeft = std::any_of(_successAreas.begin(), _successAreas.end(),
                                        [](const SuccessArea& a) { return !a.targetPositions.empty(); });
    // If two parts are dropped quickly on the last two points, the first arrival finds no open
    // point but one part in flight and waits; the second arrival ends the step.
    if (pointsLeft || !_flyingParts.empty()) {
        if (!_completed) {
            _hint->start(kHintInterval, kHintLimit);
        }
        return;
    }
    stepFinished();
}

void GameAScene::stepFinished() {
    _inputLocked = true;
    if (RefPtr<GameObject> held = _selectedPart) {
        // The finger still holds a leftover part: it goes home, as after a wrong drop.
        _selectedPart = nullptr;
        held->setShadowVisible(false, false);
        handleWrong(held.get());
    }
    float delay = 0.75f;
    if (_stepChangesTarget) {
        // The half second added is the length of the picture change, so 0.75 s remain after it, as
        // in a plain step.
        delay = 1.25f;
        changeTarget();
    }
    // Raised only after changeTarget, which uses the current step to name its picture.
    ++_currentStep;
    after(delay, [this] { addNextStep(); });
}

void GameAScene::changeTarget() {
    Sprite* base = _basePicture.get();
    RefPtr<Sprite> changed = Sprite::createWithSpriteFrameName(frame("target2"));
    // Without the second picture the old one stays, and stepFinished still goes on to the next
    // step.
    if (!base || !changed || !_conveyor) {
        return;
    }
    changed->setPosition(base->getPosition());
    changed->setOpacity(0);
    // The conveyor now holds the new picture, which fades in on the same spot as the old one fades
    // out.
    _conveyor->setCurrentNode(changed);
    base->runAction(DeepFadeTo::create(0.5f, 0));
    changed->runAction(FadeTo::create(0.5f, 255));
    for (const RefPtr<GameObject>& part : _placedParts) {
        if (part->getParent() == base) {
            part->runAction(FadeTo::create(0.5f, 0));
        } else {
            fadeOutAndRemove(part.get(), 0.5f);  // left on the background: nothing shows it again
        }
    }
}

// ----------------------------------------------------------------------------------------- ending

void GameAScene::endTask() {
    _inputLocked = true;
    _hint->stop();
    addBuilderSanta();
    // This second is also the time Santa takes to rise, so the toy begins to fade as he arrives.
    after(1.f, [this] {
        if (Sprite* base = _basePicture.get()) {
            // The walk uses a copy of the child list, so it does not depend on the live one.
            for (const RefPtr<Node>& child : std::vector<RefPtr<Node>>(base->getChildren())) {
                fadeOutAndRemove(child.get(), 0.3f);
            }
            base->runAction(FadeTo::create(0.3f, 0));
        }
        for (const RefPtr<GameObject>& part : _placedParts) {
            // A part without a parent has already left the screen.
            if (part->getParent()) {
                fadeOutAndRemove(part.get(), 0.3f);
            }
        }
    });
}

void GameAScene::addBuilderSanta() {
    RefPtr<SantaNode> santa = SantaNode::create(SantaNode::kBuilder);
    if (!santa) {
        // Santa's rise and pause also last 1 + 2 = 3 s, so the next task comes at the same time
        // without him.
        after(3.f, [this] { loadNextTask(); });
        return;
    }
    const Size s = santa->getContentSize();
    const Size screen = getContentSize();
    // He starts wholly below the bottom edge and rises into view.
    santa->setPosition(0.45f * screen.width, -s.height);
    _santa = santa.get();
    addChild(santa, 10);
    santa->runAction(Sequence::create(
        EaseSineIn::create(MoveTo::create(1.f, Vec2(0.45f * screen.width, ScreenLayout::boxHeight(0.3f)))),
        DelayTime::create(2.f), call([this] { loadNextTask(); })));
    // The arms move from 0.7 to 2.1 s and the eyes close from 2.4 to 2.6 s, both finished before
    // the change of task at 3 s.
    santa->waveArms(0.7f);
    santa->blinkOnce(2.4f);
    if (Sprite* hat = santa->getHat()) {
        // The laugh comes at 0.6 s, the jump at 1 s, just as he stops rising, and the music 0.1 s
        // into the jump.
        hat->runAction(Sequence::create(
            DelayTime::create(0.6f), call([] { playEffect("sounds/hoho.ogg"); }), DelayTime::create(0.4f),
            Spawn::create(santa->hatJump(), Sequence::create(DelayTime::create(0.1f), call([] {
                                                                 playEffect("sounds/santa_music.ogg");
                                                             }),
                                                             DelayTime::create(0.3f)))));
    }
}

void GameAScene::loadNextTask() {
    // The toy's sheets stay loaded: the robot-arm task builds the same toy again.
    if (finishTask()) {
        replaceScene(GameBScene::createScene(_levelName), false);
    }
}

// ------------------------------------------------------------------------------------------- hint

GameObject* GameAScene::currentExample() {
    GameObject* held = _selectedPart.get();
    // The hint asks for the start, the picture and the target in separate calls, so the choice is
    // remembered to keep them about one part. If the child picks up that very part, another is
    // chosen.
    if (GameObject* remembered = _hintExample.get(); remembered && remembered != held) {
        return remembered;
    }
    for (const RefPtr<GameObject>& part : _looseParts) {
        if (part.get() == held) {
            continue;  // never the part in the child's finger
        }
        if (const std::optional<Drop> place = placeFor(_successAreas, part->getNumber())) {
            // Sets the target for getExampleTargetPosition without using up the landing point; a
            // real drop of this part sets its own target in check.
            part->setTargetPosition(_successAreas[place->area].targetPositions[place->landing]);
            _hintExample = part.get();
            return part.get();
        }
    }
    return nullptr;
}

Node* GameAScene::getHostLayer() {
    // Loose parts are children of the background, so the example's start and target are in its
    // space.
    return _background;
}

Vec2 GameAScene::getExampleInitPosition() {
    GameObject* example = currentExample();
    return example ? example->getInitPosition() : Vec2::ZERO;
}

RefPtr<GameObject> GameAScene::getExample() {
    GameObject* example = currentExample();
    // A copy is shown, so the real part stays where the child can take it.
    return example ? example->clone(false) : nullptr;
}

Vec2 GameAScene::getExampleTargetPosition() {
    GameObject* example = currentExample();
    return example ? example->getTargetPosition() : Vec2::ZERO;
}

bool GameAScene::canDemonstrate() {
    // The example is looked up last, so one is chosen and remembered only when nothing else
    // forbids a hint. A true answer also means that the getters above have a part to describe.
    return !_inputLocked && !_completed && !_selectedPart && currentExample();
}

/*
 * Runs the delivery loop of one task screen and then its ending, almost entirely through chained
 * actions and their callbacks. Each delivery goes addNextItem, addItem, addArrows, then grabAt and
 * letGo, and rightDrop leads back to addNextItem through removeArm until no definitions are left
 * and endTask takes over. The loop shares the current arm, part and definition, which have to stay
 * set together until the arm starts to leave. A part changes parent between the arm and the
 * background, and its home and target are both kept in the background's space. Touches work
 * between addArrows, which unlocks input, and rightDrop, which locks it.
 */
#include "Scenes/GameBScene.h"

#include <algorithm>

#include "Config/DropRule.h"
#include "Nodes/SantaNode.h"
#include "Nodes/SuccessParticles.h"
#include "Scenes/GameDScene.h"
#include "Utils/ScreenLayout.h"
#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Log.h"

using namespace eng;

RefPtr<Scene> GameBScene::createScene(const std::string& levelName) {
    return makeScene<GameBScene>(levelName, "GameBScene");
}

RefPtr<GameBScene> GameBScene::create(const std::string& levelName) {
    return make<GameBScene>(levelName);
}

// Half of the width by which the background exceeds the screen: 1200 against 1000 points gives
// 100. A background narrower than the screen gives a negative result.
float GameBScene::overhang() const {
    return (_background->getContentSize().width - getContentSize().width) / 2;
}

bool GameBScene::handleInit(const std::string& levelName) {
    _partIndex = 0;
    _config = GameConfig::createTask2Config(levelName);
    setUpTask(levelName, 10, false);
    // The definitions are worked out against the background and the belt offset, so this follows
    // setUpTask.
    _pendingDefs = _config->itemDefs(_background, beltOffset());
    // The array holds plain pointers; being children of the scene is what keeps the two trains
    // alive. They are reused for every delivery.
    for (ArrowsNode*& slot : _arrows) {
        RefPtr<ArrowsNode> arrows = ArrowsNode::create();
        slot = arrows.get();
        addChild(arrows, kArrowsZOrder);
    }
    addBuilderSanta();
    return true;
}

void GameBScene::addBuilderSanta() {
    RefPtr<SantaNode> santa = SantaNode::create(SantaNode::kBuilder);
    if (!santa) {
        return;
    }
    santa->keepBlinking(2.5f, 0.25f);
    // As task 1 left him: his hat a little askew after its spin.
    if (Sprite* hat = santa->getHat()) {
        hat->setRotation(10.f);
    }
    const Size screen = getContentSize();
    santa->setPosition(screen.width * 0.45f, ScreenLayout::boxHeight(0.3f));
    _santa = santa.get();
    addChild(santa, 10);
}

void GameBScene::onEnterTransitionDidFinish() {
    BaseScene::onEnterTransitionDidFinish();
    addFirstItem();
    // The first part goes in at once and the Santa starts to sink at the same moment. His 0.6 s
    // move is over well before the first arm is made at 2 s.
    runAction(Sequence::create(call([this] { removeBuilderSanta(); }), DelayTime::create(2.f),
                               call([this] { addNextItem(); })));
}

// Puts the first part straight onto the toy, with no arm and no drag. Its definition is removed
// even when its picture is missing, which keeps the list in step with _partIndex: the next call of
// addNextItem raises the index to 1 and finds the second definition at the front.
void GameBScene::addFirstItem() {
    if (_pendingDefs.empty()) {
        log("GameBScene: %s has no parts to build", _levelName.c_str());
        return;
    }
    RefPtr<ItemDef> def = _pendingDefs.front();
    if (RefPtr<GameObject> part = itemSpriteForIndex(0)) {
        part->setOpacity(0);
        part->setPosition(def->position);
        _background->addChild(part, def->z);
        part->runAction(FadeTo::create(0.3f, 255));
        _placedParts.push_back(part);
    }
    _pendingDefs.erase(_pendingDefs.begin());
}

void GameBScene::removeBuilderSanta() {
    SantaNode* body = _santa;
    if (!body) {
        return;
    }
    // The hat tips as he sinks and leaves the screen on his head, never left behind on the belt.
    body->tipHat();
    // The move ends a full body height below the bottom edge. He stays a child of the scene, just
    // out of view.
    body->runAction(EaseSineOut::create(
        MoveTo::create(0.6f, Vec2(body->getPositionX(), -body->getContentSize().height))));
}

// The index counts from 0 and the picture names from 1, so index 0 reads "_construct_1.png". The
// result can be empty, and both callers check for that.
RefPtr<GameObject> GameBScene::itemSpriteForIndex(int i) const {
    RefPtr<GameObject> part =
        GameObject::create(_levelName + "_construct_" + Utils::to_string(i + 1) + ".png");
    if (part) {
        part->setAutoStartRotation(true);
    }
    return part;
}

void GameBScene::addNextItem() {
    if (_completed) {
        return;  // leaving: the toy's pictures may be gone already
    }
    // Raised before the test for the end. With five definitions the deliveries use indexes 1 to 4,
    // and the fifth call finds the list empty with the index at 5.
    ++_partIndex;
    if (_pendingDefs.empty()) {
        runAction(
            Sequence::create(DelayTime::create(0.2f), DelayTime::create(0.5f), call([this] { endTask(); })));
        return;
    }
    if (_hint) {
        _hint->start(kHintInterval, kHintLimit);
    }
    // The definition is read but left in the list while its part is being delivered; rightDrop
    // removes it once the part has settled.
    _currentDef = _pendingDefs.front();
    _currentPart = itemSpriteForIndex(_partIndex);
    _arm = RobotArm::create(_currentDef->armOrientation);
    if (!_arm || !_currentPart) {
        // Nothing to deliver: the part is counted as placed so the toy can still be finished.
        log("GameBScene: %s part %d cannot be delivered (missing picture or arm)", _levelName.c_str(),
            _partIndex + 1);
        // Dropping the definition before calling again is what ends the recursion: each pass
        // shortens the list by one, down to the branch that ends the task.
        _pendingDefs.erase(_pendingDefs.begin());
        _arm = nullptr;
        _currentPart = nullptr;
        _currentDef = nullptr;
        addNextItem();
        return;
    }
    const Size screen = getContentSize();
    // Needed before the two calls below, because armPlace takes the height of a side arm from its
    // present position. The x set here is replaced by the start place.
    _arm->setPosition(screen.width + _arm->getContentSize().width * 0.5f, ScreenLayout::boxHeight(0.75f));
    addChild(_arm, 10);
    const Vec2 start = armInitPosition();
    const Vec2 target = armTargetPosition();
    _arm->setPosition(start);
    // The time follows the distance, so arms travel at the same average speed: 800 points take 0.8
    // s.
    const float t = start.distance(target) * kArmSpeed;
    // The part is hung on the arm before the move so that it rides in with it, and the arrows wait
    // until the arm has stopped.
    _arm->runAction(Sequence::create(call([this] { addItem(); }),
                                     EaseSineInOut::create(MoveTo::create(t, target)),
                                     call([this] { addArrows(); })));
    // The sound begins 0.29 s before the arm stops: at 0.51 s for a 0.8 s trip. A trip shorter
    // than 0.29 s would give a negative delay, so it is held at 0.
    runAction(Sequence::create(DelayTime::create(std::max(t - 0.29f, 0.f)),
                               call([] { playEffect("sounds/hand_insert_parts.ogg"); })));
}

Vec2 GameBScene::armInitPosition() const {
    return armPlace(false);
}

Vec2 GameBScene::armTargetPosition() const {
    return armPlace(true);
}

// Both ends of the current delivery, from the arm's size, the part's size, the definition's arm
// place and the arm's present height.
Vec2 GameBScene::armPlace(bool atTarget) const {
    // A missing arm or part counts as size zero, and a missing definition as the middle of the
    // screen with an arm from above.
    const Size screen = getContentSize();
    const Size a = _arm ? _arm->getContentSize() : Size();
    const Size p = _currentPart ? _currentPart->getContentSize() : Size();
    const float y0 = _arm ? _arm->getPositionY() : 0.f;
    const Vec2 ap = _currentDef ? _currentDef->armPosition : Vec2(0.5f, 0.5f);
    switch (_currentDef ? _currentDef->armOrientation : 0) {
        // The part's half width is left between the wanted x and the arm's near edge. With a
        // screen 1000 wide, an arm of 400, a part of 100 and an x share of 0.6, the arm stops at
        // 600 + 200 + 50 = 850 and starts at 1000 + 200 + 100 = 1300.
        case RobotArm::kArmFromRight:
            return atTarget ? Vec2(ap.x * screen.width + a.width * 0.5f + p.width * 0.5f, y0)
                            : Vec2(screen.width + a.width * 0.5f + p.width, y0);
        // The mirror of the case above: the same numbers give a stop at 600 - 200 - 50 = 350 and a
        // start at -300.
        case RobotArm::kArmFromLeft:
            return atTarget ? Vec2(ap.x * screen.width - a.width * 0.5f - p.width * 0.5f, y0)
                            : Vec2(-(a.width * 0.5f) - p.width, y0);
        // A vertical arm keeps one x for both ends and takes its lower height from the definition,
        // not from where it is now. Its start leaves room above the screen for half the arm and
        // the whole part.
        default:
            return atTarget ? Vec2(ap.x * screen.width, ScreenLayout::boxHeight(ap.y))
                            : Vec2(ap.x * screen.width, screen.height + a.height / 2 + p.height);
    }
}

void GameBScene::addItem() {
    if (!_currentPart || !_arm) {
        return;
    }
    // The place in the background's own space, so the part lands on the toy on every screen width.
    const Vec2 p = _currentDef->position;
    // The target lies 1.5% of the screen height above the real place; rightDrop lowers the part by
    // the same share after the flight. On a screen 1000 high that is 15 up, then 15 down, so the
    // two factors must change together.
    _currentPart->setTargetPosition(Vec2(p.x, p.y + getContentSize().height * 0.015f));
    _currentPart->setTargetZ(_currentDef->z);
    _arm->addItem(_currentPart, _currentDef->anchor);
}

void GameBScene::addArrows() {
    if (!_currentPart || !_arm) {
        return;
    }
    GameObject* part = _currentPart.get();
    // Measured once the arm has stopped, since the hook's place changes during the ride. It is
    // stored in the background's space because a dragged part is a child of the background when it
    // flies home.
    const Vec2 onHook = _arm->convertToWorldSpace(part->getPosition());
    part->setInitPosition(_background->convertToNodeSpace(onHook));
    startArrows();
    // From here the part can be taken; rightDrop locks input again until the next arm has arrived.
    _inputLocked = false;
}

// Both trains from just below the part on its hook to just below its place, the second 1.25 s after
// the first.
void GameBScene::startArrows() {
    GameObject* part = _currentPart.get();
    // The default start below is computed in the arm's space, so the part has to be hanging on the
    // arm.
    if (!part || !_arm || part->getParent() != _arm.get()) {
        return;
    }
    const Size b = _background->getContentSize();
    // A zero arrowStart means none was given. Otherwise it is a share of the background's size:
    // (0.5, 0.25) on 1000 by 800 gives (500, 200). The default lies 0.42 of the part's height
    // below its position.
    const Vec2 start =
        _currentDef->arrowStart != Vec2::ZERO
            ? _background->convertToWorldSpace(
                  Vec2(_currentDef->arrowStart.x * b.width, _currentDef->arrowStart.y * b.height))
            : _arm->convertToWorldSpace(
                  Vec2(part->getPositionX(), part->getPositionY() - part->getContentSize().height * 0.42f));
    // The same rule for the far end, with a default 0.23 of the part's height below its exact
    // place, not below the raised target.
    const Vec2 end =
        _currentDef->arrowTarget != Vec2::ZERO
            ? _background->convertToWorldSpace(
                  Vec2(_currentDef->arrowTarget.x * b.width, _currentDef->arrowTarget.y * b.height))
            : _background->convertToWorldSpace(Vec2(
                  _currentDef->position.x, _currentDef->position.y - part->getContentSize().height * 0.23f));
    for (size_t i = 0; i < _arrows.size(); ++i) {
        ArrowsNode* arrows = _arrows[i];
        // The delay runs on the arrows node itself, so removeArrows can also cancel a train that
        // has not started yet. Both points are in world space, hence the conversion for the node's
        // own position.
        arrows->runAction(
            Sequence::create(DelayTime::create(static_cast<float>(i) * 1.25f), call([arrows, start, end] {
                                 arrows->setPosition(arrows->getParent()->convertToNodeSpace(start));
                                 arrows->show(end);
                                 arrows->startAnimation();
                             })));
    }
}

void GameBScene::removeArrows() {
    for (ArrowsNode* arrows : _arrows) {
        // Stops a waiting start as well as a running train; clearing alone would let the second
        // train appear up to 1.25 s later.
        arrows->stopAllActions();
        arrows->clear();
    }
}

// ---------------------------------------------------------------------------------------- touches

void GameBScene::grabAt(const Vec2& screenPoint) {
    GameObject* part = _currentPart.get();
    if (!part || _inputLocked || _dragging || _completed || !part->getParent()) {
        return;
    }
    Node* parent = part->getParent();
    // The box is in the space of the part's parent, which is the arm while it hangs and the
    // background while it flies back, so the touch is converted to whichever it is.
    if (!part->getBoundingBox().containsPoint(parent->convertToNodeSpace(screenPoint))) {
        return;
    }
    _dragging = true;
    playGrabSound();
    removeArrows();  // no train streams from an empty claw while the part is in the finger
    if (parent == _background) {
        part->stopAllActions();  // caught again on its way back to the hook
        return;
    }
    // Taken off the hook: its wobble there stays behind (the flight it may be on goes on).
    part->stopRotation();
    part->setRotation(0.f);
    Utils::reparentKeepingPlace(part, _background, 10);
}

// The part never stays off the hook with no finger.
void GameBScene::letGo() {
    if (_dragging && _currentPart) {
        // Anything still moving the part is stopped first, so the drop is judged where the part is
        // at release and the flight home or to the target starts from there.
        _currentPart->stopAllActions();
        // Cleared before judging, so that the part counts as free once its flight begins and can
        // be caught again after a miss.
        _dragging = false;
        judgeDrop();
    }
    _dragging = false;
}

bool GameBScene::isRightDrop(const GameObject* part) const {
    // The box and the target are both in the background's space because grabAt moved the part
    // there. Without a definition the tolerance factor is 1.
    return deliveryLands(part->getBoundingBox(), part->getTargetPosition(),
                         _background->getContentSize().width, _currentDef ? _currentDef->scaleRect : 1.f);
}

void GameBScene::judgeDrop() {
    if (isRightDrop(_currentPart.get())) {
        rightDrop();
    } else {
        wrongDrop();
    }
}

// Flies the part to its raised target, waits 0.33 s, lowers it in 0.05 s, then books it as placed
// and sends the arm away. The next delivery starts when that arm is gone.
void GameBScene::rightDrop() {
    removeArrows();
    if (_hint) {
        _hint->stop();
        // Forgotten here so that the next hint picks the next part.
        _hintExample = nullptr;
    }
    _inputLocked = true;
    const float settle = getContentSize().height * -0.015f;
    _currentPart->moveToTargetPosition(true, [this, settle](GameObject* p) {
        p->runAction(Sequence::create(
            DelayTime::create(0.33f), MoveBy::create(0.05f, Vec2(0.f, settle)), call([this, p] {
                if (_completed) {
                    return;  // back was pressed: a leaving screen plays on no more
                }
                playEffect("sounds/part_in_place_click.ogg");
                RefPtr<GameObject> part(p);
                if (Node* parent = part->getParent()) {
                    parent->reorderChild(part.get(), _currentDef ? _currentDef->z : 0);
                }
                std::erase(_pendingDefs, _currentDef);
                _placedParts.push_back(part);
                // Called while the part and definition are still set, because removeArm asks
                // armPlace for the exit point and that depends on both. The definition is released
                // when the arm has left.
                removeArm([this] {
                    _currentDef = nullptr;
                    addNextItem();
                });
                _currentPart = nullptr;
            })));
    });
    logTaskEvent("OBJECT_RIGHT_DRAG");
}

void GameBScene::wrongDrop() {
    // The result tells whether the part was far from home and chooses the miss sound. Input stays
    // unlocked, so the part can be caught in flight.
    const bool far = _currentPart->moveToInitPosition(
        true,
        [this](GameObject* p) {
            RobotArm* arm = _arm.get();
            // By the time the part lands the scene may be leaving, or the arm or current part may
            // have changed. It goes back on the hook only if it is still the current part and
            // still on the background.
            if (_completed || !arm || p != _currentPart.get() || p->getParent() != _background) {
                return;
            }
            Utils::reparentKeepingPlace(p, arm, 1);
            startArrows();  // back on its hook: the way to its place is shown again
        },
        false);
    playMissSound(far);
    logTaskEvent("OBJECT_WRONG_DRAG");
}

void GameBScene::removeArm(std::function<void()> callback) {
    if (!_arm) {
        callback();
        return;
    }
    // The arm leaves by the way it came, at the same pace. With no arm the callback has already
    // run at once, so the chain goes on.
    const Vec2 start = armInitPosition();
    RobotArm* arm = _arm.get();
    arm->runAction(Sequence::create(
        EaseSineInOut::create(MoveTo::create(arm->getPosition().distance(start) * kArmSpeed, start)),
        call([this, arm, callback] {
            // This runs inside one of the arm's own actions, and removing the arm could free it;
            // the extra reference holds it until the callback has returned.
            RefPtr<RobotArm> keep(arm);
            arm->removeFromParentAndCleanup(true);
            // Cleared before the callback, which may create the next arm and store it in the same
            // field.
            if (_arm.get() == arm) {
                _arm = nullptr;
            }
            callback();
        })));
}

// ----------------------------------------------------------------------------------------- ending

void GameBScene::endTask() {
    showFinalItem();
    RefPtr<RobotArm> arm = RobotArm::create(RobotArm::kArmFromTop);
    // Without an arm or a finished toy there is nothing to lift, so the box simply comes after
    // about the same wait as in the full ending.
    if (!arm || !_finalItem) {
        runAction(Sequence::create(DelayTime::create(5.5f), call([this] { addEmptyPresent(); })));
        return;
    }
    const Vec2 g = _config->task2GrabAnchor();
    const Vec2 f = _finalItem->getPosition();
    const Size fs = _finalItem->getContentSize();
    const Size a = arm->getContentSize();
    const Vec2 h = arm->getHook()->getPosition();
    const float hh = arm->getHook()->getContentSize().height;
    const float height = getContentSize().height;
    // Puts the hook's x over the grab point, a share of the toy's size. For a toy at 500 and 300
    // wide, g.x 0.6, an arm 200 wide and a hook at 100: 500 + 100 + 30 - 100 = 530.
    const float x0 = f.x + a.width / 2 + (g.x - 0.5f) * fs.width - h.x;
    const float y0 = height + a.height / 2;
    // Brings the hook's lower edge to the grab height. For a toy at 400 and 300 high, g.y 0.9, an
    // arm 600 high and a hook 40 high at 30: 400 + 300 + 120 + 20 - 30 = 810.
    const float y1 = f.y + a.height / 2 + fs.height * (g.y - 0.5f) + hh / 2 - h.y;
    arm->setPosition(x0, y0);
    // This arm belongs to the background, unlike the delivery arms, because its path is computed
    // from the toy's position there.
    _background->addChild(arm);
    RobotArm* grabber = arm.get();
    arm->runAction(Sequence::create(DelayTime::create(1.8f), call([] {
                                        playEffect("sounds/task_2_robot.ogg");
                                        log("GameBScene endTask playMoveDown");
                                    }),
                                    EaseSineOut::create(MoveTo::create(2.f, Vec2(x0, y1))),
                                    call([this, grabber, g] {
                                        RefPtr<GameObject> toy = _finalItem;
                                        if (toy && toy->getParent()) {
                                            // The local reference keeps the toy alive between its
                                            // two parents. It then hangs on the arm, which rises a
                                            // toy's height beyond its start to carry it out of
                                            // view.
                                            toy->removeFromParentAndCleanup(false);
                                            grabber->addItem(toy, g);
                                        }
                                    }),
                                    DelayTime::create(0.5f), DelayTime::create(0.5f),
                                    EaseSineIn::create(MoveTo::create(2.f, Vec2(x0, y0 + fs.height)))));
    // Adds up to about 5.5 s: the arm's wait, its way down, the two pauses and roughly 0.7 s of
    // its 2 s rise, so the box sets off while the toy is still going up.
    runAction(Sequence::create(DelayTime::create(1.8f + 2.f + 0.5f + 0.5f + 2.f / 2.8f),
                               call([this] { addEmptyPresent(); })));
}

void GameBScene::showFinalItem() {
    // The single parts are made transparent, not removed, since the finished picture takes their
    // place.
    for (const RefPtr<GameObject>& part : _placedParts) {
        part->setOpacity(0);
    }
    _finalItem = GameObject::create(_levelName + "_construct_final.png");
    if (!_finalItem) {
        return;
    }
    _finalItem->setPosition(_config->finalItemDef(_background, beltOffset())->position);
    _background->addChild(_finalItem);
    const float lift = beltOffset();
    const std::vector<RefPtr<ItemDef>> characters = _config->characterDefs(_finalItem.get(), lift);
    int i = 1;
    for (const RefPtr<ItemDef>& def : characters) {
        // The number advances even when a picture is missing, so later characters keep their own
        // definitions: if the second fails, the third still reads "_char_3.png".
        RefPtr<Sprite> character =
            Sprite::createWithSpriteFrameName(_levelName + "_char_" + Utils::to_string(i++) + ".png");
        if (!character) {
            continue;
        }
        // The lift is taken off again because a character is a child of the toy, which already
        // stands at its lifted place.
        character->setPosition(def->position.x, def->position.y - lift);
        character->setOpacity(0);
        _finalItem->addChild(character, def->z);
        character->runAction(FadeTo::create(0.25f, 255));
        Sprite* c = character.get();
        runAction(Sequence::create(DelayTime::create(0.2f),
                                   call([this, c] { sparkle(c, c->getContentSize().asVec2() * 0.5f); })));
    }
    // With no characters to sparkle, the toy itself gets the burst, at the middle of its own box.
    if (characters.empty()) {
        GameObject* toy = _finalItem.get();
        runAction(Sequence::create(DelayTime::create(0.2f), call([this, toy] {
                                       sparkle(toy, toy->getContentSize().asVec2() * 0.5f);
                                   })));
    }
    playEffect("sounds/characters_entrance.ogg");
}

// The point is in the parent's space, so the burst moves with it. If no burst can be made, the
// ending goes on without one.
void GameBScene::sparkle(Node* parent, const Vec2& at) {
    RefPtr<SuccessParticles> burst = SuccessParticles::createBurst(25, 44.f, 200.f, 1.f);
    if (!burst) {
        return;
    }
    burst->setPosition(at);
    parent->addChild(burst);
}

void GameBScene::addEmptyPresent() {
    RefPtr<Sprite> back = Sprite::createWithSpriteFrameName("plain_box_back.png");
    // The box is decoration; without it or the conveyor the game moves straight on instead of
    // waiting for an arrival.
    if (!back || !_conveyor) {
        loadNextTask();
        return;
    }
    const Size b = _background->getContentSize();
    back->setPosition(b.width * 0.5015625f, b.height * 0.310546875f + beltOffset());
    if (RefPtr<Sprite> front = Sprite::createWithSpriteFrameName("plain_box_front.png")) {
        // Centred on the back (by the back's size): the back's lower part is empty, and the front
        // stands on the belt and meets the lid.
        front->setPosition(back->getContentSize().width * 0.492f, back->getContentSize().height / 2);
        // As a child of the back, the front travels with it along the belt.
        back->addChild(front, 11);
    }
    // The next task is loaded from the conveyor's callback.
    _conveyor->insertNode(
        back, _background, [this](Node*) { loadNextTask(); }, 0.1f);
}

void GameBScene::loadNextTask() {
    // The scene is replaced only if finishTask agrees.
    if (finishTask()) {
        replaceScene(GameDScene::createScene(_levelName), false);
    }
}

// ------------------------------------------------------------------------------------------- hint

// Only a part waiting on its hook: not one in the finger, nor one flying back after a miss.
bool GameBScene::canDemonstrate() {
    GameObject* part = _currentPart.get();
    return part && !_inputLocked && !_dragging && !_completed && part->getParent() == _arm.get();
}

// Remembers the chosen part so that the start, the copy and the target of one hint all come from
// the same one. The weak pointer does not keep it alive, and an emptied one is filled again from
// the current part.
GameObject* GameBScene::currentExample() {
    if (!_hintExample) {
        _hintExample = _currentPart.get();
    }
    return _hintExample.get();
}

Vec2 GameBScene::getExampleInitPosition() {
    GameObject* example = currentExample();
    // The home was stored by addArrows in the background's space and is handed out in world space;
    // with no part the result is zero.
    return example ? _background->convertToWorldSpace(example->getInitPosition()) : Vec2::ZERO;
}

RefPtr<GameObject> GameBScene::getExample() {
    GameObject* example = currentExample();
    // The hint gets a copy, so the real part stays on its hook.
    return example ? example->clone(false) : nullptr;
}

Vec2 GameBScene::getExampleTargetPosition() {
    GameObject* example = currentExample();
    return example ? _background->convertToWorldSpace(example->getTargetPosition()) : Vec2::ZERO;
}

/*
 * Puts a toy into a present box and then lets the player decorate the box in three turns, with
 * chained actions moving things along. Setup lowers the toy, the lid follows, and showItems opens
 * the paper turn. An accepted drop restyles the box, and next opens the following turn or, after
 * the ornament, hands over to endTask. Touches come in through grabAt and end in letGo, which
 * picks rightDrop or missedDrop. _items and _itemArms are filled and emptied together, and a
 * choice's parent tells its state: its arm while it hangs, this layer while it is held or flying.
 */
#include "Scenes/GameDScene.h"

#include <algorithm>
#include <cmath>

#include "Config/DropRule.h"
#include "Utils/AudioEngine.h"
#include "Utils/ScreenLayout.h"
#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Log.h"

using namespace eng;

RefPtr<Scene> GameDScene::createScene(const std::string& levelName) {
    return makeScene<GameDScene>(levelName, "GameDScene");
}

RefPtr<GameDScene> GameDScene::create(const std::string& levelName) {
    return make<GameDScene>(levelName);
}

GameDScene::~GameDScene() {
    dropSheets();
}

bool GameDScene::handleInit(const std::string& levelName) {
    _config = GameConfig::createTask4Config(levelName);
    // With kNone set, grabAt and canDemonstrate refuse until showItems names a turn, so touches
    // during the toy and lid animation do nothing.
    _itemType = kNone;
    _selectedItem = nullptr;
    setUpTask(levelName, 2, false);
    // Reads the size of _background straight away, so it has to come after setUpTask.
    addEmptyPresent();
    return true;
}

// The z orders make the box look hollow: the back lies at the bottom, the toy's arm is added after
// it at the default order, the cover belt sits at 10 and the front at 11. Whatever is lowered
// between back and front therefore seems to sink into the box.
void GameDScene::addEmptyPresent() {
    const Size b = _background->getContentSize();
    RefPtr<Sprite> back = Sprite::createWithSpriteFrameName("plain_box_back.png");
    if (!back) {
        // An empty sprite stands in for a missing picture, because later steps read the position
        // and size of _boxBack without a null check. The front gets the same treatment below.
        back = Sprite::create();
    }
    back->setPosition(b.width * 0.5015625f, b.height * 0.310546875f + beltOffset());
    _boxBack = back.get();
    _background->addChild(back);
    _boxFront = Sprite::createWithSpriteFrameName("plain_box_front.png");
    if (!_boxFront) {
        _boxFront = Sprite::create();
    }
    // Where task 2 left it: centred on the back, by the back's size.
    const Size bs = _boxBack->getContentSize();
    // The point is taken in the back's own space and carried through world space to the
    // background's. For a back 500 wide it lies 246 from the left edge, slightly left of the
    // middle.
    _boxFront->setPosition(_background->convertToNodeSpace(
        _boxBack->convertToWorldSpace(Vec2(bs.width * 0.492f, bs.height / 2))));
    _background->addChild(_boxFront, 11);
    if (RefPtr<Conveyor> cover = Conveyor::create(1)) {
        cover->setPosition(b.width * 0.5f, cover->getContentSize().height * kConveyorRelativeYPosition);
        _coverConveyor = cover.get();
        _background->addChild(cover, 10);
    }
    putFinalItem();
}

// ---------------------------------------------------------------------------------- box and lid

void GameDScene::putFinalItem() {
    RefPtr<Sprite> toy = Sprite::createWithSpriteFrameName(_levelName + "_small.png");
    RefPtr<RobotArm> arm = RobotArm::create(RobotArm::kArmFromTopLong);
    if (!toy || !arm) {
        // Without a toy or an arm the lid still comes at its usual moment: 3.35 s is the length of
        // the arm's sequence up to coverPresent, 1.5 + 0.6 + 0.25 + 1.
        runAction(Sequence::create(DelayTime::create(3.35f), call([this] { coverPresent(); })));
        return;
    }
    _smallToy = toy.get();
    const Size s = toy->getContentSize();
    const Size a = arm->getContentSize();
    const Vec2 x = _boxBack->getPosition();
    const Size xs = _boxBack->getContentSize();
    const Vec2 g = _config->task4GrabAnchor();
    // Offset of the grip point from the toy's centre: a grip at 0.9 of the height of a toy 200
    // tall gives o.y = 80.
    const Vec2 o((g.x - 0.5f) * s.width, (g.y - 0.5f) * s.height);
    const float height = getContentSize().height;
    const Vec2 start(x.x + xs.width * 0.09f + o.x, height + a.height / 2 + s.height * 0.6f + o.y);
    arm->setPosition(start);
    _background->addChild(arm);
    arm->addItem(toy, g);
    // The last term is the part of the toy above its grip, so a toy held lower down stops the arm
    // higher or lower to match. With the box at y 300 and 200 tall, an arm of 800, a toy of 100
    // and a grip at 0.9, y1 is 300 + 120 + 400 - 10 = 810.
    const float y1 = x.y + xs.height * 0.6f + a.height / 2 - s.height * (1.f - g.y);
    // A plain pointer is captured because the sequence runs on the arm itself; a RefPtr there
    // would have the arm's own action hold the arm. RemoveSelf stands last for a related reason:
    // it takes away the node that the sequence runs on.
    RobotArm* lowering = arm.get();
    arm->runAction(Sequence::create(
        call([] { AudioEngine::getInstance()->playEffect("sounds/task_4_robot.ogg", false, 1.f, 0.f, 1.f); }),
        EaseSineInOut::create(MoveTo::create(1.5f, Vec2(start.x, y1))), DelayTime::create(0.6f),
        DelayTime::create(0.25f), call([this, lowering] { lowering->releaseItem(_background, 0); }),
        EaseSineInOut::create(MoveTo::create(1.f, start)), call([this] { coverPresent(); }),
        RemoveSelf::create(true)));
}

void GameDScene::coverPresent() {
    RefPtr<Sprite> lid = Sprite::createWithSpriteFrameName("plain_box_cover.png");
    RefPtr<RobotArm> arm = RobotArm::create(RobotArm::kArmFromRight);
    if (!lid || !arm) {
        // Without a lid the turns start at once and _lid stays null, which is why createItem,
        // useWrap and useOrnament test it.
        showItems(kWrappingPaper);
        return;
    }
    _lid = lid.get();
    const Size b = _background->getContentSize();
    const Size a = arm->getContentSize();
    const Size l = lid->getContentSize();
    const Vec2 x = _boxBack->getPosition();
    const Size xs = _boxBack->getContentSize();
    // The height comes to the box's position plus its full height, 500 for a box at 300 that is
    // 200 tall, so the lid slides in above the box before it is lowered.
    const Vec2 start(b.width + a.width * 0.5f + l.width, x.y + xs.height / 2 + xs.height / 2);
    arm->setPosition(start);
    arm->addItem(lid, Vec2(0.925f, 0.5f));
    _background->addChild(arm, 11);
    // Must be read after the arm is placed, loaded and added, since the moves below are
    // differences from this point. With p at (1500, 600) and t at (600, 420) the arm goes 900
    // left, then 180 down, and after the release 180 up and back to start.
    const Vec2 p = _background->convertToNodeSpace(arm->getItemOffset());
    const Vec2 t(b.width * 0.5020833333333333f, b.height * 0.445703125f + beltOffset());
    RobotArm* closing = arm.get();
    arm->runAction(Sequence::create(call([] {
                                        playEffect("sounds/task_4_cover.ogg");
                                        log("GameDScene coverPresent");
                                    }),
                                    EaseSineInOut::create(MoveBy::create(0.9f, Vec2(t.x - p.x, 0.f))),
                                    EaseSineInOut::create(MoveBy::create(0.4f, Vec2(0.f, t.y - p.y))),
                                    call([this, closing] {
                                        // The lid becomes a child of the front picture, so later
                                        // shakes, the ride on the belt and the move to Santa carry
                                        // both together.
                                        closing->releaseItem(_boxFront.get(), 2);
                                        // The closed lid makes the toy picture and the cover belt
                                        // unnecessary. The pointers are cleared with them because
                                        // they own nothing and would dangle. _smallToy is null
                                        // here if putFinalItem took its short path.
                                        if (_smallToy) {
                                            _smallToy->removeFromParentAndCleanup(true);
                                            _smallToy = nullptr;
                                        }
                                        if (_coverConveyor) {
                                            _coverConveyor->removeFromParentAndCleanup(true);
                                            _coverConveyor = nullptr;
                                        }
                                    }),
                                    EaseSineInOut::create(MoveBy::create(0.4f, Vec2(0.f, -(t.y - p.y)))),
                                    EaseSineInOut::create(MoveTo::create(0.9f, start)),
                                    call([this] { showItems(kWrappingPaper); }), RemoveSelf::create(true)));
}

// -------------------------------------------------------------------------------------- choices

void GameDScene::showItems(ItemType type) {
    // Stays locked until the delayed call below, so a choice can't be grabbed while its arm is
    // still sliding in.
    _inputLocked = true;
    std::vector<int> pictures = {1, 2, 3};
    for (int slot = 0; slot < 3; ++slot) {
        createItem(type, slot, Utils::randomItem(pictures, true), 0.5f);
    }
    _itemType = type;
    if (_items.empty()) {
        // Without a single picture there is nothing to choose; the present goes on without this turn
        // rather than leaving the child before an empty screen.
        log("GameDScene: no choice of turn %d could be shown (missing pictures); the turn is skipped",
            static_cast<int>(type));
        runAction(Sequence::create(DelayTime::create(0.55f), call([this, type] { next(type); })));
        return;
    }
    // The wait of 0.55 s outlasts the arms' slide of 0.5 s. The places recorded here in world
    // space are the ones missed choices fly back to, so they must be taken when the arms have come
    // to rest.
    runAction(Sequence::create(DelayTime::create(0.55f), call([this] {
                                   _inputLocked = false;
                                   _hint->start(kHintInterval, kHintLimit);
                                   for (const RefPtr<GameObject>& item : _items) {
                                       if (item->getParent()) {
                                           item->setInitPosition(
                                               item->getParent()->convertToWorldSpace(item->getPosition()));
                                       }
                                   }
                               })));
    playEffect("sounds/hand_insert_parts.ogg");
}

void GameDScene::createItem(ItemType type, int slot, int n, float t) {
    // Both tables are indexed by ItemType, with entry 0 filling the place of kNone. A ribbon with
    // n = 2 loads "ribbon_2.png" and is gripped at (0.2, 0.9).
    static const char* const kPictures[] = {"", "wrapping_paper_", "ribbon_", "ornament_"};
    static const Vec2 kAnchors[] = {{0.5f, 0.5f}, {0.34f, 0.95f}, {0.2f, 0.9f}, {0.28f, 0.81f}};
    RefPtr<GameObject> choice = GameObject::create(kPictures[type] + Utils::to_string(n) + ".png");
    RefPtr<RobotArm> arm = RobotArm::create(RobotArm::kArmFromTop);
    if (!choice || !arm) {
        return;
    }
    // An ornament flies to the spot on the lid where useOrnament will put its picture; the other
    // kinds, or an ornament without a lid, fly to the box's position. Targets are kept in world
    // space because the choice changes parents on the way.
    if (type == kOrnament && _lid) {
        const Size l = _lid->getContentSize();
        choice->setTargetPosition(_lid->convertToWorldSpace(Vec2(l.width / 2, l.height * 0.7f)));
    } else {
        choice->setTargetPosition(_background->convertToWorldSpace(_boxBack->getPosition()));
    }
    choice->setChoice(type, n, slot);
    arm->addItem(choice, kAnchors[type]);
    const Size screen = getContentSize();
    const Size a = arm->getContentSize();
    arm->setPosition(slotX(slot), screen.height + a.height / 2 + choice->getContentSize().height);
    addChild(arm, 2);
    // The middle choice hangs highest, the outer ones lower (papers most, ribbons level), all below
    // the garland and the back button's row and inside the safe area whatever the screen's height.
    float drop = 0.f;
    if (type == kWrappingPaper) {
        drop = slot == 1 ? 0.f : 260.f;
    } else if (type == kOrnament) {
        drop = slot == 1 ? 0.f : 130.f;
    }
    // Measured only after the choice hangs on its arm and the arm is on this layer, as boxInLayer
    // goes through the parent's transform.
    const Rect hung = boxInLayer(choice.get());
    const float top =
        std::min(ScreenLayout::safeArea().getMaxY(), ScreenLayout::boxHeight(1.f)) - kChoicesBelowTop;
    // Moves the arm by the gap between the choice's present top edge and the wanted one. With a
    // limit of 1536, top is 1346; an outer paper drops 260 more to 1086, so from a top edge at
    // 1900 the move is -814.
    arm->runAction(EaseSineInOut::create(MoveBy::create(t, Vec2(0.f, top - drop - hung.getMaxY()))));
    _items.push_back(choice);
    _itemArms.push_back(arm);
}

void GameDScene::layOutForView(const Size& oldView) {
    // Comes first because slotX reads the layer's width and the back button's place. Below, only x
    // is set, which leaves the arms at their height.
    BaseScene::layOutForView(oldView);
    for (size_t slot = 0; slot < _itemArms.size(); ++slot) {
        if (_itemArms[slot]) {
            _itemArms[slot]->setPositionX(slotX(static_cast<int>(slot)));
        }
    }
}

// The arms' axes: as wide apart as the screen allows, the left one clear of the back button, the
// right one leaving room for a choice inside the safe area.
float GameDScene::slotX(int slot) const {
    const Rect safe = ScreenLayout::safeArea();
    const float width = getContentSize().width;
    float left = 0.22f * width;
    if (_backMenu) {
        for (const RefPtr<Node>& item : _backMenu->getChildren()) {
            left = std::max(left, boxInLayer(item.get()).getMaxX() + kArmClearOfBack);
        }
    }
    // Both ends are limits, and the slots divide the span evenly. With a width of 2048, a button
    // ending at 420 and a safe edge at 2000, left is max(450.56, 470) = 470 and right is
    // min(1638.4, 1885) = 1638.4, so slot 1 stands at 1054.2.
    const float right = std::min(0.8f * width, safe.getMaxX() - kChoiceHalfRoom);
    return left + (right - left) * static_cast<float>(slot) / 2.f;
}

Rect GameDScene::boxInLayer(const Node* node) const {
    const Node* parent = node->getParent();
    if (!parent) {
        return node->getBoundingBox();
    }
    // Two opposite corners are carried over through world space, which is enough as long as no
    // node between turns its axes. The min and fabs calls keep the size positive if a parent is
    // mirrored.
    const Rect r = node->getBoundingBox();
    const Vec2 lo = convertToNodeSpace(parent->convertToWorldSpace(r.origin));
    const Vec2 hi = convertToNodeSpace(parent->convertToWorldSpace(Vec2(r.getMaxX(), r.getMaxY())));
    return Rect(std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::fabs(hi.x - lo.x), std::fabs(hi.y - lo.y));
}

Rect GameDScene::hitBox(const GameObject* choice) {
    const Rect r = choice->getBoundingBox();
    const float x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    // A ribbon is widened mostly sideways: one of 60 by 200, unscaled, gets a box of 240 by 250.
    // Other kinds grow by 0.3 of their size on each side, so 100 by 100 becomes 160 by 160.
    if (choice->getKind() == kRibbon) {
        const Size c = choice->getContentSize();
        return Rect(x - 1.5f * c.width, y - 0.125f * c.height, w + 3.f * c.width, h + 0.25f * c.height);
    }
    return Rect(x - 0.3f * w, y - 0.3f * h, 1.6f * w, 1.6f * h);
}

void GameDScene::grabAt(const Vec2& screenPoint) {
    if (_inputLocked || _itemType == kNone || _selectedItem) {
        return;
    }
    if (GameObject* choice = choiceAt(screenPoint)) {
        _selectedItem = choice;
        playGrabSound();
        // A choice whose parent is this layer is in flight; stopping its actions also drops the
        // callback that would hang it back on its arm. Otherwise it moves from the arm to this
        // layer at order 3, above the arms at 2, without jumping on screen.
        if (choice->getParent() == this) {
            choice->stopAllActions();  // caught again on its way back to its arm
        } else {
            Utils::reparentKeepingPlace(choice, this, 3);
        }
    }
}

// Of the choices whose widened touch box holds the point, the one whose picture is nearest: where
// boxes meet, a touch never takes a neighbour's choice from under its picture.
GameObject* GameDScene::choiceAt(const Vec2& location) const {
    GameObject* best = nullptr;
    float bestGap = 0.f;
    float bestCentre = 0.f;
    for (const RefPtr<GameObject>& choice : _items) {
        Node* parent = choice->getParent();
        if (!parent) {
            continue;
        }
        // Each choice is tested in its own parent's space, since some may hang on arms while
        // another flies on this layer.
        const Vec2 at = parent->convertToNodeSpace(location);
        if (!hitBox(choice.get()).containsPoint(at)) {
            continue;
        }
        const Rect picture = choice->getBoundingBox();
        // Distance from the touch to the picture along one axis, 0 when within it: for a picture
        // from 100 to 200, a touch at 230 gives 30. With dy = 40 the gap is 2500, left squared
        // because it is only compared. Where pictures overlap, both gaps are 0 and the nearer
        // centre decides.
        const float dx = std::max({picture.getMinX() - at.x, 0.f, at.x - picture.getMaxX()});
        const float dy = std::max({picture.getMinY() - at.y, 0.f, at.y - picture.getMaxY()});
        const float gap = dx * dx + dy * dy;
        const float centre = at.distance(Vec2(picture.getMidX(), picture.getMidY()));
        if (!best || gap < bestGap || (gap == bestGap && centre < bestCentre)) {
            best = choice.get();
            bestGap = gap;
            bestCentre = centre;
        }
    }
    return best;
}

void GameDScene::letGo() {
    // The local reference keeps the choice alive once _selectedItem is cleared. The clearing has
    // to come before the drop is handled, because the landing callback in missedDrop treats the
    // selected choice as held again and leaves it alone.
    RefPtr<GameObject> choice = _selectedItem;
    _selectedItem = nullptr;
    if (!choice) {
        return;
    }
    choice->stopAllActions();
    if (isOnBox(choice.get())) {
        rightDrop(choice.get());
    } else {
        missedDrop(choice.get());
    }
}

bool GameDScene::isOnBox(const GameObject* choice) const {
    const Node* parent = choice->getParent();
    if (!parent) {
        return false;
    }
    // Both boxes in the background's space: the screen and the background differ by the overhang.
    const AffineTransform toBackground =
        parent->getNodeToWorldTransform().concat(_background->getWorldToNodeTransform());
    return choiceOnBox(_boxBack->getBoundingBox(), toBackground.applyRect(choice->getBoundingBox()));
}

void GameDScene::rightDrop(GameObject* choice) {
    // Remains set through the flight and the change of turn; the next showItems releases it once
    // its own choices have arrived.
    _inputLocked = true;
    _hint->stop();
    _hintChoice = nullptr;
    choice->moveToTargetPosition(true, [this](GameObject* c) {
        if (_completed) {
            return;  // back was pressed while it flew: a leaving screen plays on no more
        }
        runSuccessParticles(c);
        const int n = c->getIndex();
        switch (c->getKind()) {
            case kWrappingPaper:
                useWrap(n);
                break;
            case kRibbon:
                useRibbon(n);
                break;
            default:
                useOrnament(n);
                break;
        }
        playEffect("sounds/wrap.ogg");
        runAction(Sequence::create(DelayTime::create(0.7f), call([] { playEffect("sounds/windc_1.ogg"); })));
        // The fade must finish before removeCurrentArms, which spares this choice only because its
        // opacity is no longer 255. The arms need 0.5 s to leave and get 0.75 s, so they are gone
        // when next brings new ones, 1 s after landing.
        c->runAction(Sequence::create(FadeTo::create(0.25f, 0), call([this] { removeCurrentArms(); }),
                                      DelayTime::create(0.75f), call([this, c] {
                                          // Leaving its parent may drop the last reference to the
                                          // choice, as _items was emptied earlier, so this one
                                          // holds it until the call ends.
                                          RefPtr<GameObject> keep(c);
                                          c->removeFromParentAndCleanup(true);
                                          next(_itemType);
                                      })));
    });
}

void GameDScene::missedDrop(GameObject* choice) {
    // The flight back can outlast the turn: a second choice may be dropped on the box while this
    // one is in the air. The turn at release is kept so that the landing can tell whether its arm
    // is still on offer.
    const ItemType turn = _itemType;
    const bool far = choice->moveToInitPosition(
        true,
        [this, turn](GameObject* c) {
            const size_t slot = static_cast<size_t>(c->getSlot());
            const bool stillOffered = turn == _itemType && std::find(_items.begin(), _items.end(),
                                                                     RefPtr<GameObject>(c)) != _items.end();
            if (!stillOffered || slot >= _itemArms.size() || c == _selectedItem.get()) {
                // Its turn is over and its arm gone: there is nothing to hang it on.
                if (c != _selectedItem.get()) {
                    c->runAction(Sequence::create(FadeTo::create(0.25f, 0), RemoveSelf::create(true)));
                }
                return;
            }
            Utils::reparentKeepingPlace(c, _itemArms[slot].get(), 1);
        },
        false);
    playMissSound(far);
}

void GameDScene::removeCurrentArms() {
    for (const RefPtr<RobotArm>& arm : _itemArms) {
        // Choices still hanging are children of their arms and leave the screen with them.
        arm->runAction(Sequence::create(
            EaseSineInOut::create(MoveBy::create(0.5f, Vec2(0.f, arm->getContentSize().height))),
            RemoveSelf::create(true)));
    }
    // A choice still flying back to its arm has nothing to return to: it fades away.
    for (const RefPtr<GameObject>& item : _items) {
        if (item->getParent() == this && item->getOpacity() == 255) {
            item->stopAllActions();
            item->runAction(Sequence::create(FadeTo::create(0.25f, 0), RemoveSelf::create(true)));
        }
    }
    // The arms live on as children of this layer until they have slid out. With the lists empty,
    // choiceAt and hintChoice find nothing more of this turn.
    _items.clear();
    _itemArms.clear();
}

void GameDScene::useWrap(int n) {
    // The back is made invisible rather than removed, because createItem, isOnBox and useRibbon
    // still read its position and size.
    _boxBack->setOpacity(0);
    _boxFront->setSpriteFrame("present_box_" + Utils::to_string(n) + ".png");
    if (_lid) {
        _lid->setSpriteFrame("present_cover_" + Utils::to_string(n) + ".png");
        // Follows the change of picture, so the width is that of the new lid: 500 wide means 9
        // points to the left.
        _lid->setPositionX(_lid->getPositionX() - _lid->getContentSize().width * 0.018f);
    }
    shakePresent();
}

void GameDScene::useRibbon(int n) {
    if (RefPtr<Sprite> ribbon =
            Sprite::createWithSpriteFrameName("ribbon_tied_" + Utils::to_string(n) + ".png")) {
        ribbon->setScale(1.0077f, 1.f);
        const Size b = _boxBack->getContentSize();
        // The ribbon belongs to the front but is placed by fractions of the back's size. Added at
        // the default order, it lies under the lid, which was attached at 2.
        ribbon->setPosition(b.width * 0.493f, b.height * 0.568f);
        _boxFront->addChild(ribbon);
    }
    shakePresent();
}

void GameDScene::useOrnament(int n) {
    RefPtr<Sprite> ornament = Sprite::createWithSpriteFrameName("ornament_" + Utils::to_string(n) + ".png");
    // Without a picture or a lid nothing is attached, yet the shake and the change of turn go on
    // as usual.
    if (ornament && _lid) {
        const Size l = _lid->getContentSize();
        ornament->setPosition(l.width / 2, l.height * 0.7f);
        _lid->addChild(ornament);
    }
    shakePresent();
}

void GameDScene::shakePresent() {
    // The pivot moves to a quarter of the height, so the box rocks near its base; endTask puts it
    // back in the middle. The shake lasts 0.15 + 0.25 + 0.7 = 1.1 s and is over before endTask,
    // which comes at least 1.5 s after it starts.
    Utils::setAnchor(_boxFront.get(), Vec2(0.5f, 0.25f));
    _boxFront->runAction(Sequence::create(EaseSineOut::create(RotateTo::create(0.15f, 10.f)),
                                          EaseSineIn::create(RotateTo::create(0.25f, -10.f)),
                                          EaseElasticOut::create(RotateTo::create(0.7f, 0.f))));
}

void GameDScene::next(ItemType type) {
    if (type == kWrappingPaper) {
        showItems(kRibbon);
    } else if (type == kRibbon) {
        showItems(kOrnament);
    } else {
        runAction(Sequence::create(DelayTime::create(0.5f), call([this] { endTask(); })));
    }
}

// ------------------------------------------------------------------------------------------- hint

GameObject* GameDScene::hintChoice() {
    // Keeps returning the choice already picked, so that the start, the copy and the target of one
    // demonstration belong together. It picks afresh once that choice is destroyed, in the finger,
    // or reset by canDemonstrate.
    if (GameObject* chosen = _hintChoice.get(); chosen && chosen != _selectedItem.get()) {
        return chosen;
    }
    std::vector<GameObject*> hanging;
    for (const RefPtr<GameObject>& item : _items) {
        const Node* parent = item->getParent();
        // Choices parented to this layer are flying or held, so they have no resting place to
        // demonstrate from.
        if (item != _selectedItem && parent && parent != this) {
            hanging.push_back(item.get());
        }
    }
    if (hanging.empty()) {
        return nullptr;
    }
    // The counter runs on across turns and wraps by the number now hanging: with three choices,
    // counts 0, 1, 2, 3 give 0, 1, 2 and 0 again.
    GameObject* chosen = hanging[static_cast<size_t>(_hintTurn++) % hanging.size()];
    _hintChoice = chosen;
    return chosen;
}

bool GameDScene::canDemonstrate() {
    // A new choice for every demonstration: the child sees that each of them fits.
    _hintChoice = nullptr;
    // hintChoice stands last because it advances the counter: a refused demonstration doesn't use
    // up a choice's turn.
    return !_inputLocked && !_completed && _itemType != kNone && !_selectedItem && hintChoice();
}

Vec2 GameDScene::getExampleInitPosition() {
    GameObject* choice = hintChoice();
    Node* parent = choice ? choice->getParent() : nullptr;
    return parent ? convertToNodeSpace(parent->convertToWorldSpace(choice->getPosition())) : Vec2::ZERO;
}

RefPtr<GameObject> GameDScene::getExample() {
    // Copies the choice already picked without picking one itself, so canDemonstrate or a position
    // getter has to run first; otherwise the result is empty.
    GameObject* choice = _hintChoice.get();
    return choice ? choice->clone(false) : nullptr;
}

// The choice's landing point (kept in world space), in the screen's.
Vec2 GameDScene::getExampleTargetPosition() {
    GameObject* choice = hintChoice();
    return choice ? convertToNodeSpace(choice->getTargetPosition()) : Vec2::ZERO;
}

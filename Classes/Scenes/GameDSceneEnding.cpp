// Task 4's ending: the finished present rides off on the belt, Santa rises holding it, and the night
// sky of the celebration fades in over the workshop, which it then clears away.
#include "Scenes/GameDScene.h"

#include <algorithm>

#include "Nodes/SantaNode.h"
#include "Scenes/Selector.h"
#include "Scenes/TransitionLayer.h"
#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Log.h"

using namespace eng;

void GameDScene::endTask() {
    // Back pressed in this very frame has left the toy already: it is not also done.
    if (_completed) {
        return;
    }
    _inputLocked = true;
    _completed = true;
    _hint->stop();
    // The toy is done: back can no longer leave it half-finished or end the task twice.
    if (_backMenu) {
        _backMenu->setEnabled(false);
    }
    _boxFront->stopAllActions();
    _boxFront->setRotation(0.f);
    Utils::setAnchor(_boxFront.get(), Vec2(0.5f, 0.5f));
    // Where the present is on screen: the belt takes it from there on every shape.
    const Node* holder = _boxFront->getParent();
    const Vec2 onScreen =
        holder ? holder->convertToWorldSpace(_boxFront->getPosition()) : _boxFront->getPosition();
    _boxFront->removeFromParentAndCleanup(true);
    float d = Conveyor::kLapDuration;
    if (_conveyor) {
        d = _conveyor->runBelt(
            1, [this](Node*) { showSantaWithGift(); }, true, 0.f);
    }
    const float w = _background->getContentSize().width - getContentSize().width;
    log("width diff = %f", w);
    _boxFront->setPosition(onScreen);
    if (_conveyor) {
        _conveyor->addToBelt(_boxFront);
        _boxFront->runAction(MoveBy::create(d, Vec2(_conveyor->getBelt()->getContentSize().width, 0.f)));
    } else {
        showSantaWithGift();
    }
    Selector::levelDone(Utils::getLevelIndex(_levelName));
    endPlay("COMPLETED");
}

void GameDScene::showSantaWithGift() {
    RefPtr<SantaNode> santa = SantaNode::create(SantaNode::kHoldingGift);
    if (!santa) {
        loadEndScene();
        return;
    }
    const Size z = santa->getContentSize();
    const Size b = _background->getContentSize();
    const Vec2 t = _background->convertToWorldSpace(Vec2(b.width * 0.53125f, b.height * 0.46f));
    santa->setPosition(t.x, -z.height);
    if (_boxFront->getParent()) {
        _boxFront->removeFromParentAndCleanup(true);
    }
    _boxFront->setPosition(z.width * 0.46464646464646464f, z.height * 0.33863423760523853f);
    _boxFront->setRotation(-10.f);
    santa->addChild(_boxFront);
    _santa = santa.get();
    addChild(santa, 4);
    SantaNode* s = santa.get();
    santa->runAction(Sequence::create(EaseSineIn::create(MoveTo::create(1.f, t)), DelayTime::create(2.f),
                                      call([this] { loadEndScene(); }), call([s] {
                                          // The hat tips as he sinks and leaves the screen on his head, never
                                          // left behind him.
                                          s->tipHat();
                                          playEffect("sounds/organic_whoosh.ogg");
                                      }),
                                      EaseSineOut::create(MoveTo::create(0.6f, Vec2(t.x, -z.height)))));
    if (Sprite* hat = santa->getHat()) {
        hat->runAction(Sequence::create(DelayTime::create(1.f), santa->hatJump()));
    }
    santa->blinkOnce(2.75f);
    playEffect("sounds/santa_holds_final_box.ogg");
}

void GameDScene::loadEndScene() {
    if (_backMenu) {
        _backMenu->setEnabled(false);
    }
    if (_celebrating) {
        return;
    }
    _celebrating = true;
    if (RefPtr<TransitionLayer> night = TransitionLayer::create()) {
        _night = night.get();
        // Over Santa too: he and his hat sink out of view as the sky fades in, and nothing of the
        // workshop slides down over the celebration.
        addChild(night, kNightZOrder);
        night->fadeIn();
        runAction(Sequence::create(DelayTime::create(TransitionLayer::kFadeDuration),
                                   call([this] { releaseTaskContent(false); }), DelayTime::create(kSantaGone),
                                   call([this] { releaseTaskContent(true); })));
    } else {
        replaceScene(Selector::createScene(), true);
    }
}

void GameDScene::releaseTaskContent(bool aboveTheSky) {
    // What the night sky covers never shows again. The present, Santa and the arms would keep the
    // toy's sheets and Santa's resident through the celebration and the next selector's cross-fade,
    // over the texture budget. The workshop and its belts stay: the selector shows the same pictures.
    const int skyZ = _night ? _night->getLocalZOrder() : 0;
    auto removeAllBut = [&](Node* parent, std::initializer_list<const Node*> keep) {
        std::vector<RefPtr<Node>> children(parent->getChildren().begin(), parent->getChildren().end());
        for (const RefPtr<Node>& child : children) {
            const bool covered = parent != this || child->getLocalZOrder() < skyZ;
            if ((covered || aboveTheSky) && std::find(keep.begin(), keep.end(), child.get()) == keep.end()) {
                child->removeFromParentAndCleanup(true);
            }
        }
    };
    removeAllBut(this, {_night, _background});
    if (_background) {
        removeAllBut(_background, {_conveyor, _coverConveyor});
    }
    if (!aboveTheSky) {
        _inputLocked = true;
        _selectedItem = nullptr;
        _items.clear();
        _itemArms.clear();
        _boxBack = _lid = _smallToy = nullptr;
        _backMenu = nullptr;
        return;
    }
    _boxFront = nullptr;
    _santa = nullptr;
    dropSheets();
}

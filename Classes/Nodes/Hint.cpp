/*
 * Shows a repeating demonstration in which a hand sprite drags a faded part from its start to its
 * target. start() sets up a scheduler timer whose tick() either calls showDrag(), which takes a
 * sprite from createHand() and gives it the whole demonstration as one action sequence, or calls
 * stop() once the rounds are used up. The class holds the hands only weakly, since the host's
 * layer owns them. The sequences call back into the host, so they must end before it does.
 */
#include "Nodes/Hint.h"

#include "Nodes/GameObject.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"

using namespace eng;

namespace {
const char* const kTimerKey = "hint";
}

RefPtr<Hint> Hint::create(HintHost* host, HintModes mode) {
    return RefPtr<Hint>(new Hint(host, mode));
}

Hint::~Hint() {
    log("hint dealloc");
    // Every hand goes at once: one left running would call into the host when it grips, and the
    // host is on its way out with us.
    Director::getInstance()->getScheduler()->unschedule(kTimerKey, this);
    _running = false;
    for (const WeakPtr<Sprite>& h : _hands) {
        if (Sprite* hand = h.get()) {
            hand->stopAllActions();
            hand->removeFromParentAndCleanup(true);
        }
    }
}

void Hint::start(float interval, int32_t limit) {
    _ticks = 0;
    _limit = limit;
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    // Drops the timer of an earlier start, so a restart leaves a single timer that counts from
    // zero.
    scheduler->unschedule(kTimerKey, this);
    scheduler->schedule([this](float elapsed) { tick(elapsed); }, this, interval, kRepeatForever, interval,
                        false, kTimerKey);
    _running = true;
}

void Hint::stop() {
    Director::getInstance()->getScheduler()->unschedule(kTimerKey, this);
    _running = false;
    hide();
}

void Hint::tick(float) {
    ++_ticks;
    // The count goes up before the test: with a limit of 3, ticks 1 to 3 each start a
    // demonstration and tick 4 stops the timer.
    if (_limit > 0 && _ticks > _limit) {
        stop();
    } else {
        showDrag();
    }
}

void Hint::hide() {
    Sprite* hand = _hand.get();
    if (!hand) {
        return;
    }
    // Ends the demonstration first, so that its later steps cannot move the hand or fetch a part
    // during the fade.
    hand->stopAllActions();
    if (Node* copy = hand->getChildByTag(kExampleTag)) {
        copy->runAction(FadeTo::create(0.2f, 0));
    }
    hand->runAction(Sequence::create(FadeTo::create(0.2f, 0), RemoveSelf::create()));
    _hand = nullptr;
}

bool Hint::createHand() {
    Node* layer = _host ? _host->getHostLayer() : nullptr;
    if (!layer) {
        log("No layer returned from delegate");
        return false;
    }
    RefPtr<Sprite> hand = Sprite::createWithSpriteFrameName("hand.png");
    if (!hand) {
        return false;
    }
    const Size v = Director::getInstance()->getVisibleSize();
    const Size h = hand->getContentSize();
    hand->setPosition(v.width * 0.66f + h.width / 2, -h.height / 2);
    hand->setAnchorPoint(Vec2(0.28f, 0.94f));
    _hand = hand.get();
    // Runs before the new hand is listed: that one has no parent yet and would be dropped as
    // finished.
    std::erase_if(_hands, [](const WeakPtr<Sprite>& w) { return !w.get() || !w.get()->getParent(); });
    _hands.push_back(hand.get());
    layer->addChild(hand, 20);
    return true;
}

void Hint::showDrag() {
    if (!createHand()) {
        log("Failed creating hand");
        return;
    }
    Sprite* hand = _hand.get();
    const Vec2 s = _host->getExampleInitPosition();
    const Vec2 t = _host->getExampleTargetPosition() - _host->getExampleTargetOffset();
    HintHost* host = _host;
    // Travel time follows distance, so both legs run at the same speed: 400 points take 0.6 s.
    hand->runAction(Sequence::create(
        MoveTo::create(hand->getPosition().distance(s) * kHandMoveFactor, s), DelayTime::create(0.5f),
        CallFuncN::create([host](Node* node) {
            RefPtr<GameObject> example = host->getExample();
            if (!example) {
                return;
            }
            example->setOpacity(180);
            example->setTag(kExampleTag);
            const Size size = node->getContentSize();
            // The hand's anchor in its own space is the point the moves carry along the path: (28,
            // 188) for a 100 by 200 hand.
            const Vec2 a = node->getAnchorPoint();
            example->setPosition(size.width * a.x, size.height * a.y);
            node->addChild(example, -1);
        }),
        MoveTo::create(s.distance(t) * kHandMoveFactor, t), DelayTime::create(0.5f), FadeTo::create(0.5f, 0),
        CallFuncN::create([](Node* node) {
            Node* copy = node->getChildByTag(kExampleTag);
            if (!copy) {
                node->removeFromParentAndCleanup(true);
                return;
            }
            // The copy fades after the hand has; the strong reference keeps the hand alive until
            // the callback removes it, and the copy with it.
            RefPtr<Node> keepHand(node);
            copy->runAction(Sequence::create(FadeTo::create(0.4f, 0), CallFunc::create([keepHand] {
                                                 keepHand->removeFromParentAndCleanup(true);
                                             })));
        })));
}

/*
 * Counts the seconds without a touch and, when enough have passed, sends a hand sprite to act out
 * a drag. Touch callbacks reset the count, the scheduled idleStep adds to it and calls tick, and
 * showDrag hangs the whole demonstration on the hand as one action sequence. From then on the hand
 * runs by itself, owned by the host layer and held here only through weak pointers. The touch
 * listener lives from create to the destructor, while the idle count runs only between start and
 * stop.
 */
#include "Nodes/Hint.h"

#include "Nodes/GameObject.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"

using namespace eng;

namespace {
// The frame steps are floats; summed in a double they reach a whole second on its frame.
constexpr double kSlack = 1e-6;
}  // namespace

RefPtr<Hint> Hint::create(HintHost* host, HintModes mode) {
    RefPtr<Hint> hint(new Hint(host, mode));
    hint->watchTouches();
    return hint;
}

Hint::~Hint() {
    log("hint dealloc");
    // The scheduled step and the listener's callbacks capture this as a bare pointer, so both must
    // be gone before the object is.
    Director::getInstance()->getScheduler()->unscheduleUpdate(this);
    if (_listener) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(_listener.get());
    }
    // Every hand goes at once: one left running would call into the host when it grips, and the
    // host is on its way out with us.
    _running = false;
    for (const WeakPtr<Sprite>& h : _hands) {
        if (Sprite* hand = h.get()) {
            hand->stopAllActions();
            hand->removeFromParentAndCleanup(true);
        }
    }
}

// Every touch, whoever takes it: the listener claims each one without swallowing it, so it hears the
// moves and the lift while the screen's own listeners go on as before.
void Hint::watchTouches() {
    _listener = EventListenerTouchOneByOne::create();
    _listener->onTouchBegan = [this](Touch*, Event*) {
        touched(true);
        return true;
    };
    _listener->onTouchMoved = [this](Touch*, Event*) { touched(true); };
    _listener->onTouchEnded = [this](Touch*, Event*) { touched(false); };
    _listener->onTouchCancelled = [this](Touch*, Event*) { touched(false); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(_listener,
                                                                                     kTouchPriority);
}

void Hint::touched(bool fingerDown) {
    _fingerDown = fingerDown;
    _idle = 0.0;
    if (fingerDown) {
        hide();  // never a see-through copy beside the part in the finger
    }
}

// Leaves _fingerDown alone: started under a resting finger, the count waits for the lift.
// Unscheduling first lets a second start replace the first.
void Hint::start(float interval, int32_t limit) {
    _ticks = 0;
    _limit = limit;
    _interval = interval;
    _idle = 0.0;
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    scheduler->unscheduleUpdate(this);
    scheduler->scheduleUpdate(this, 0, false, [this](float dt) { idleStep(dt); });
    _running = true;
}

void Hint::stop() {
    Director::getInstance()->getScheduler()->unscheduleUpdate(this);
    _running = false;
    hide();
}

// With an interval of 5 s and a limit of 3, hands come at 5, 10 and 15 s, then after the 15 s rest
// at 30, 35 and 40 s.
void Hint::idleStep(float dt) {
    if (_fingerDown) {
        return;
    }
    _idle += dt;
    const bool resting = _limit > 0 && _ticks >= _limit;
    if (_idle + kSlack < static_cast<double>(resting ? _interval * kRestFactor : _interval)) {
        return;
    }
    // Cleared before the host is asked, so a refusal costs another full wait. _ticks is still
    // untouched here, so a refusal at the end of a rest leads to another rest.
    _idle = 0.0;
    if (_host && !_host->canDemonstrate()) {
        return;
    }
    if (resting) {
        _ticks = 0;
    }
    tick(dt);
}

void Hint::tick(float) {
    ++_ticks;
    log("Hint: a hand shows the way (%d in a row)", _ticks);
    showDrag();
}

void Hint::hide() {
    Sprite* hand = _hand.get();
    if (!hand) {
        return;
    }
    // Drops the steps still to come, so a hand that has not gripped yet no longer asks the host
    // for a part.
    hand->stopAllActions();
    if (Node* copy = hand->getChildByTag(kExampleTag)) {
        copy->runAction(FadeTo::create(0.2f, 0));
    }
    hand->runAction(Sequence::create(FadeTo::create(0.2f, 0), RemoveSelf::create()));
    // Only the current hand is forgotten; _hands still lists it, so the destructor can end the
    // fade early.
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
    // Starts below the layer's lower edge: for a picture 100 high the anchor is at y = -50 and the
    // top at -44.
    hand->setPosition(v.width * 0.66f + h.width / 2, -h.height / 2);
    hand->setAnchorPoint(Vec2(0.28f, 0.94f));
    _hand = hand.get();
    // Prunes before the new hand is added, since that one has no parent yet and would be dropped
    // too.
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
    // createHand fails without a host, so _host is not null from here on. Both end points are read
    // once, now; a part that moves later does not bend the path.
    Sprite* hand = _hand.get();
    const Vec2 s = _host->getExampleInitPosition();
    const Vec2 t = _host->getExampleTargetPosition() - _host->getExampleTargetOffset();
    HintHost* host = _host;
    hand->runAction(Sequence::create(
        MoveTo::create(hand->getPosition().distance(s) * kHandMoveFactor, s), DelayTime::create(0.5f),
        CallFuncN::create([host](Node* node) {
            // Asked for only at the grip. With none to carry, the hand still makes the whole trip
            // empty.
            RefPtr<GameObject> example = host->getExample();
            if (!example) {
                return;
            }
            example->setOpacity(180);
            example->setTag(kExampleTag);
            const Size size = node->getContentSize();
            const Vec2 a = node->getAnchorPoint();
            // Child positions count from the hand's lower-left corner, so this puts the copy on
            // the hand's anchor, the point the moves steer. A 100 by 200 hand gives (28, 188).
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
            // The copy's last action removes the hand, which is the copy's own parent; this
            // reference keeps the hand alive until that call is over.
            RefPtr<Node> keepHand(node);
            copy->runAction(Sequence::create(FadeTo::create(0.4f, 0), CallFunc::create([keepHand] {
                                                 keepHand->removeFromParentAndCleanup(true);
                                             })));
        })));
}

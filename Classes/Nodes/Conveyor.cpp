/*
 * Carries riders in by sliding a belt sprite and jumping it back one width between laps. Riders
 * are children of the belt, so a jump has to be made up for in their own positions. insertNode()
 * sets a rider down far to the right and has runBelt() run the laps that bring it in; the current
 * and previous node fields tell those laps whom to shift and whom to remove.
 */
#include "Nodes/Conveyor.h"

#include "Utils/AudioEngine.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/SpriteFrameCache.h"

using namespace eng;

RefPtr<Conveyor> Conveyor::create(ConveyorType type) {
    RefPtr<SpriteFrame> frame = SpriteFrameCache::getInstance()->getSpriteFrameByName("conveyor_belt.png");
    RefPtr<Conveyor> c(new Conveyor());
    if (!frame || !c->Sprite::init()) {
        return nullptr;
    }
    c->setSpriteFrame(frame);
    c->handleInit(type);
    return c;
}

Conveyor::~Conveyor() = default;

bool Conveyor::handleInit(ConveyorType type) {
    _conveyorType = type;
    _beltSoundId = 0;
    _stopSoundOnExit = true;
    const Size s = getContentSize();
    RefPtr<Sprite> belt = Sprite::createWithSpriteFrame(getSpriteFrame());
    // The belt starts one width to the right: at width 1000 it spans 1000 to 2000 and its copy 0
    // to 1000.
    belt->setPosition(1.5f * s.width, s.height / 2);
    _belt = belt.get();
    addChild(belt);
    // A copy over the conveyor's own picture: moving the belt one width left and jumping back
    // shows the same picture, so the belt seems endless.
    RefPtr<Sprite> copy = Sprite::createWithSpriteFrame(getSpriteFrame());
    copy->setPosition(-0.5f * _belt->getContentSize().width, _belt->getContentSize().height / 2);
    _belt->addChild(copy);
    addCogs();
    return true;
}

// The order matters: runBelt() flips the turning direction from one cog to the next.
void Conveyor::addCogs() {
    addCog(Vec2(0.14f, 0.225f), 0.f);
    addCog(Vec2(0.39f, 0.14f), 17.5f);
    addCog(Vec2(0.64f, 0.225f), 25.f);
    addCog(Vec2(0.89f, 0.14f), 32.5f);
}

void Conveyor::addCog(const Vec2& point, float rotation) {
    RefPtr<Sprite> cog = Sprite::createWithSpriteFrameName("cog.png");
    if (!cog) {
        return;
    }
    const Size s = getContentSize();
    cog->setPosition(point.x * s.width, point.y * s.height);
    cog->setRotation(rotation);
    addChild(cog, 1);
    _cogs.push_back(cog);
}

void Conveyor::onExit() {
    if (_beltSoundId != 0 && _stopSoundOnExit) {
        AudioEngine::getInstance()->stopEffect(_beltSoundId);
    }
    Sprite::onExit();
}

float Conveyor::runBelt(int laps, Callback callback, bool reverse, float delay) {
    const float bw = _belt->getContentSize().width;
    float turn = reverse ? 800.f : -800.f;
    for (const RefPtr<Sprite>& cog : _cogs) {
        cog->stopAllActions();
        cog->runAction(
            Repeat::create(RotateBy::create(kLapDuration, turn), static_cast<unsigned>(laps < 0 ? 0 : laps)));
        turn = -turn;
    }
    float d = -bw;
    if (reverse) {
        d = bw;
        _belt->setPosition(_belt->getPositionX() - bw, _belt->getPositionY());
    }
    RefPtr<FiniteTimeAction> lap =
        Sequence::create(CallFunc::create([this] {
                             _beltSoundId = AudioEngine::getInstance()->playEffect(
                                 "sounds/selector_conveyor.ogg", false, 1.f, 0.f, 0.8f);
                         }),
                         MoveBy::create(kLapDuration, Vec2(d, 0.f)));
    std::vector<RefPtr<FiniteTimeAction>> steps;
    if (laps < 2) {
        steps.push_back(lap);
    } else {
        // After a leftward lap the belt jumps back to the right. Moving the current node left by
        // the same width keeps it still on screen; the previous one, already carried out, is
        // hidden so that the jump doesn't show it again.
        RefPtr<FiniteTimeAction> boundary = CallFunc::create([this, bw] {
            if (Node* previous = _previousNode.get()) {
                previous->setOpacity(0);
            }
            if (Node* current = _currentNode.get()) {
                current->setPosition(current->getPositionX() - bw, current->getPositionY());
            }
        });
        // Three laps make two rounds of lap, boundary and jump, then a last lap without a jump, so
        // the belt ends one width away.
        RefPtr<FiniteTimeAction> round = Sequence::create(lap, boundary, MoveBy::create(0.f, Vec2(-d, 0.f)));
        steps.push_back(Repeat::create(round, static_cast<unsigned>(laps - 1)));
        // An action keeps its own running state, so the last lap needs a separate copy.
        steps.push_back(dynamicRefCast<FiniteTimeAction>(lap->clone()));
    }
    steps.push_back(CallFunc::create([this] {
        if (Node* previous = _previousNode.get()) {
            previous->removeFromParentAndCleanup(true);
        }
    }));
    steps.push_back(DelayTime::create(delay));
    if (callback) {
        steps.push_back(CallFunc::create([this, callback] { callback(_belt); }));
    } else {
        steps.push_back(DelayTime::create(0.05f));
    }
    _belt->runAction(Sequence::create(steps));
    return kLapDuration;
}

void Conveyor::insertNode(RefPtr<Node> node, const Node* reference, Callback callback, float delay) {
    const float bw = _belt->getContentSize().width;
    // A finished ride left the belt one width to the left. The reset below moves its children
    // right, so the current node first goes left by as much.
    if (Node* current = _currentNode.get()) {
        current->setPosition(current->getPositionX() - bw, current->getPositionY());
    }
    _belt->setPosition(1.5f * getContentSize().width, _belt->getPositionY());
    // The node has no parent yet, so the reference supplies its space. The belt must already be
    // reset, as the converted point depends on where it stands.
    const Vec2 world = reference->convertToWorldSpace(node->getPosition());
    const Vec2 p = _belt->convertToNodeSpace(world);
    int n = 0;
    float shift = 0.f;
    const float nodeX = node->getPositionX();
    const float halfWidth = node->getContentSize().width / 2;
    const float limit = reference->getContentSize().width;
    // Adds belt widths until the node's left edge reaches the reference's right edge. With belt
    // 800, limit 1000, x 100 and half width 100 the edge goes 0, 800, 1600: two laps, which bring
    // the node back by exactly 1600.
    while (nodeX + shift - halfWidth < limit) {
        shift += bw;
        ++n;
    }
    node->setPosition(p.x + shift, p.y);
    _previousNode = _currentNode.get();
    _currentNode = node.get();
    _belt->addChild(node);
    runBelt(n, std::move(callback), false, delay);
    // After a delayed ride onExit() lets the sound play on; later rides don't set this back.
    if (delay > 0.f) {
        _stopSoundOnExit = false;
    }
}

// The new node also takes the old one's z-order. The old node stays on the belt and is not
// recorded as previous.
void Conveyor::setCurrentNode(RefPtr<Node> node) {
    Node* current = _currentNode.get();
    if (!current) {
        return;  // nothing has ridden in yet: there is no place to take
    }
    node->setPosition(current->getPosition());
    _currentNode = node.get();
    _belt->addChild(node, current->getLocalZOrder());
}

void Conveyor::addToBelt(RefPtr<Node> node) {
    // Where it is on screen, from its own parent's space (the background is off the screen's origin
    // on a phone's width and on tall phones).
    const Node* parent = node->getParent();
    const Vec2 world = parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
    node->setPosition(convertToNodeSpace(world));
    // Z 2 draws it over the cogs, which are at 1.
    addChild(node, 2);
}

/*
 * Builds a set of identical arrow sprites as children and loops their slide along one path. show()
 * fills the two path fields that startAnimation() reads, so it has to come first; clear() empties
 * the list for another round.
 */
#include "Nodes/ArrowsNode.h"

#include <algorithm>
#include <cmath>

#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"

using namespace eng;

RefPtr<ArrowsNode> ArrowsNode::create() {
    RefPtr<ArrowsNode> node(new ArrowsNode());
    if (!node->Node::init()) {
        return nullptr;
    }
    node->handleInit();
    return node;
}

ArrowsNode::~ArrowsNode() = default;

bool ArrowsNode::handleInit() {
    _arrowSprites.clear();
    return true;
}

// The y difference runs from end to start, so straight down gives 0. From (0, 0) to (100, -100)
// both differences are 100, atan2 gives 45 degrees and the result is -45.
float ArrowsNode::rotationFor(const Vec2& start, const Vec2& end) {
    const double dx = static_cast<double>(end.x) - start.x;
    const double dy = static_cast<double>(start.y) - end.y;
    if (dx == 0.0 && dy == 0.0) {
        return 0.f;  // start and end meet: nowhere to point, so straight down
    }
    // The two-argument form: the same angle as dx/dy for every target below the start, and the
    // true direction for one above it.
    const double a = std::atan2(dx, dy);
    return static_cast<float>(-(a * 180.0 / 3.141592653589793));
}

void ArrowsNode::show(const Vec2& target) {
    _pathStart =
        convertToNodeSpace(getParent() ? getParent()->convertToWorldSpace(getPosition()) : getPosition());
    _pathEnd = target;
    addArrows();
}

void ArrowsNode::addArrows() {
    const Vec2 startWorld = getParent() ? getParent()->convertToWorldSpace(getPosition()) : getPosition();
    // The end is still a world point here, because the angle needs both ends in one space; only
    // afterwards is it converted for the slide.
    const float rotation = rotationFor(startWorld, _pathEnd);
    for (int i = 0; i < kArrowCount; ++i) {
        addArrow(Vec2::ZERO, rotation);
    }
    _pathEnd = convertToNodeSpace(_pathEnd);
}

void ArrowsNode::addArrow(const Vec2& point, float rotation) {
    RefPtr<Sprite> arrow = Sprite::createWithSpriteFrameName("arrow.png");
    if (!arrow) {
        return;
    }
    arrow->setPosition(point);
    arrow->setRotation(rotation);
    addChild(arrow);
    _arrowSprites.push_back(arrow);
}

void ArrowsNode::startAnimation() {
    if (_arrowSprites.empty()) {
        return;
    }
    float b = 0.f;
    for (const RefPtr<Sprite>& arrow : _arrowSprites) {
        arrow->setScale(0.f);
        arrow->setPosition(_pathStart);
        // Hidden at the start until its turn; its own slide, pop-up and fade all begin at its turn.
        RefPtr<FiniteTimeAction> hide = CallFuncN::create([](Node* n) {
            // The round before left the arrow full size and faded out, so both are reset.
            n->setScale(0.f);
            n->setOpacity(255);
        });
        RefPtr<FiniteTimeAction> turn = Sequence::create(
            DelayTime::create(b), Place::create(_pathStart),
            Spawn::create(MoveTo::create(kTravelTime, _pathEnd), ScaleTo::create(kGrowTime, 1.f),
                          Sequence::create(DelayTime::create(kFadeDelay), FadeTo::create(kFadeTime, 0))));
        // The parallel delay stretches each turn to 2.95 s, so the arrows repeat in step. The
        // seventh waits 0.75 s and slides 1.75 s, which leaves 0.45 s of rest.
        arrow->runAction(
            RepeatForever::create(Sequence::create(hide, Spawn::create(turn, DelayTime::create(kCycle)))));
        b += kStagger;
    }
}

void ArrowsNode::clear() {
    for (const RefPtr<Sprite>& arrow : _arrowSprites) {
        arrow->stopAllActions();
        arrow->runAction(Sequence::create(FadeTo::create(0.3f, 0), RemoveSelf::create()));
    }
    // The fading sprites live on as children until RemoveSelf.
    _arrowSprites.clear();
}

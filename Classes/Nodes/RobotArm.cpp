/*
 * Builds an arm sprite with a hook as its child and carries one further sprite as a second child,
 * drawn between arm and hook. The orientation picks the pictures and the hook's place, and addItem
 * works from that hook position, so the orientation should be settled before anything is hung.
 * Releasing converts the item's place from arm space through world space into the new parent's
 * space.
 */
#include "Nodes/RobotArm.h"

#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"

using namespace eng;

namespace {

struct Look {
    const char* arm;
    const char* hook;
    Vec2 hookAt;  // fractions of the arm's size
};

Look lookFor(int32_t orientation) {
    switch (orientation) {
        case RobotArm::kArmFromRight:
            // A y fraction above 1 puts the hook beyond the arm's top edge: on a 200 by 100 arm it
            // lands near (12.4, 132.4). The left-hand case mirrors x, 1 - 0.0618 = 0.9382.
            return {"robot_arm_top.png", "robot_arm_bottom.png", {0.06183017312448475f, 1.3238095238095238f}};
        case RobotArm::kArmFromLeft:
            return {"robot_arm_top.png", "robot_arm_bottom.png", {0.9381698268755152f, 1.3238095238095238f}};
        case RobotArm::kArmFromTopLong:
            return {
                "robot_arm_top_vert_long.png", "robot_arm_bottom_vert.png", {-0.3238095238095238f, 0.031f}};
        default:
            return {"robot_arm_top_vert.png",
                    "robot_arm_bottom_vert.png",
                    {-0.3238095238095238f, 0.06183017312448475f}};
    }
}

bool isHorizontal(int32_t orientation) {
    return orientation == RobotArm::kArmFromRight || orientation == RobotArm::kArmFromLeft;
}

}  // namespace

RefPtr<RobotArm> RobotArm::create(int32_t orientation) {
    RefPtr<SpriteFrame> frame = SpriteFrameCache::getInstance()->getSpriteFrameByName("robot_arm_top.png");
    RefPtr<RobotArm> arm(new RobotArm());
    if (!frame || !arm->Sprite::init()) {
        return nullptr;
    }
    arm->setSpriteFrame(frame);
    arm->handleInit(orientation);
    return arm;
}

RobotArm::~RobotArm() = default;

bool RobotArm::handleInit(int32_t orientation) {
    _heldItem = nullptr;
    // 0 matches none of the enumerators, so setOrientation gets past its equality check for every
    // real orientation.
    _orientation = 0;
    RefPtr<Sprite> hook = Sprite::createWithSpriteFrameName("robot_arm_bottom.png");
    if (!hook) {
        hook = Sprite::create();
    }
    _hook = hook.get();
    addChild(hook, 2);
    setOrientation(orientation);
    return true;
}

void RobotArm::setOrientation(int32_t orientation) {
    if (orientation == _orientation) {
        return;
    }
    _orientation = orientation;
    const Look look = lookFor(orientation);
    setSpriteFrame(look.arm);
    _hook->setSpriteFrame(look.hook);
    const Size s = getContentSize();
    _hook->setPosition(look.hookAt.x * s.width, look.hookAt.y * s.height);
    if (orientation == kArmFromLeft) {
        _hook->setFlippedX(true);
        setFlippedX(true);
    }
}

void RobotArm::addItem(RefPtr<Sprite> sprite, const Vec2& anchor) {
    if (!sprite || sprite->getParent()) {
        log("RobotArm: only a sprite without a parent can be hung on the hook");
        return;
    }
    const Size size = sprite->getContentSize();
    // The offset runs from the sprite's centre to the anchor. For a 100 by 60 sprite, anchor (0.5,
    // 1) gives (0, 30); on a vertical arm the centre then sits 30 plus half the hook's height
    // below the hook, so the sprite's top meets the hook's lower edge.
    const Vec2 offset((anchor.x - 0.5f) * size.width, (anchor.y - 0.5f) * size.height);
    const Vec2 h = _hook->getPosition();
    const Size hs = _hook->getContentSize();
    const Vec2 p = isHorizontal(_orientation) ? Vec2(h.x - offset.x - hs.width / 2, h.y - offset.y)
                                              : Vec2(h.x - offset.x, h.y - offset.y - hs.height / 2);
    sprite->setPosition(p);
    // This pointer is weak; the child list is what keeps the item alive.
    _heldItem = sprite.get();
    addChild(sprite, 1);
}

Vec2 RobotArm::getItemOffset() const {
    Sprite* item = _heldItem.get();
    return item ? convertToWorldSpace(item->getPosition()) : convertToWorldSpace(Vec2::ZERO);
}

void RobotArm::releaseItem(Node* node, int z) {
    Sprite* item = _heldItem.get();
    if (!item || !node) {
        return;
    }
    // The arm's child list may hold the last strong reference, so this one carries the item across
    // the change of parent.
    RefPtr<Sprite> keep(item);
    const Vec2 at = node->convertToNodeSpace(getItemOffset());
    if (item->getParent()) {
        item->removeFromParentAndCleanup(true);
    }
    item->setPosition(at);
    node->addChild(keep, z);
    _heldItem = nullptr;
}

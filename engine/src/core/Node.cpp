/*
 * Keeps the tree of nodes and carries stage changes, transforms, opacity and colour through it.
 * Siblings stay sorted by z and then by arrival number, and both drawing and lookup rely on that
 * order. A child entering a running parent is brought up to the parent's stage, and one leaving is
 * taken through exit while still attached. Timers and actions live in the Director's scheduler and
 * action manager, registered under the node itself, and are paused or resumed as the node leaves
 * or enters the stage.
 */
#include "engine/Node.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/Action.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"

namespace eng {

namespace {
ActionManager* actions() {
    return Director::getInstance()->getActionManager();
}
Scheduler* scheduler() {
    return Director::getInstance()->getScheduler();
}
const std::string kUpdateKey = "__update";
}  // namespace

// Stage callbacks may add or remove children: walk a copy, and skip a child that has left meanwhile.
template <typename Fn>
void Node::forEachChildStillHere(Fn fn) {
    // The copied references also keep a child alive while its own callback runs, even if that
    // callback removes it.
    auto children = _children;
    for (auto& child : children) {
        if (child->_parent == this) {
            fn(*child);
        }
    }
}

RefPtr<Node> Node::create() {
    RefPtr<Node> node(new Node());
    // When init() fails the new node is dropped here and the caller gets null.
    return node->init() ? node : nullptr;
}

Node::Node() : _arrival(nextArrival()) {}

Node::~Node() {
    // Normally cleanup() already ran; this covers nodes dropped without it.
    scheduler()->unscheduleAllForTarget(this);
    // A child that is also held elsewhere outlives this node, so its link back has to be cleared
    // before it dangles.
    for (auto& child : _children) {
        child->_parent = nullptr;
    }
}

bool Node::init() {
    return true;
}

uint32_t Node::nextArrival() {
    // One counter serves all nodes, so a later arrival has a higher number whichever parent it
    // joins.
    static uint32_t counter = 0;
    return ++counter;
}

void Node::setAnchorPoint(const Vec2& anchor) {
    _anchorPoint = anchor;
    _transformDirty = true;
}

void Node::setContentSize(const Size& size) {
    _contentSize = size;
    // The anchor's offset in points depends on the size, so a resize makes the cached transform
    // stale too.
    _transformDirty = true;
}

uint8_t Node::getDisplayedOpacity() const {
    if (_parent && _parent->_cascadeOpacity) {
        // Recurses upwards and stops at the first parent that does not cascade. An opacity of 128
        // under a parent shown at 128 gives 128 * 128 / 255 = 64.
        return static_cast<uint8_t>(_opacity * _parent->getDisplayedOpacity() / 255);
    }
    return _opacity;
}

Color3B Node::getDisplayedColor() const {
    if (_parent && _parent->_cascadeColor) {
        Color3B p = _parent->getDisplayedColor();
        return {static_cast<uint8_t>(_color.r * p.r / 255), static_cast<uint8_t>(_color.g * p.g / 255),
                static_cast<uint8_t>(_color.b * p.b / 255)};
    }
    return _color;
}

// --- children -------------------------------------------------------------------------------------

void Node::insertChild(RefPtr<Node> child, int z) {
    // The search below compares z values, so the new one must be set first; the caller has to have
    // set the arrival number as well.
    child->_localZOrder = z;
    // Children stay sorted by (z, arrival); a newcomer goes after every sibling of the same z.
    auto it = std::upper_bound(_children.begin(), _children.end(), child,
                               [](const RefPtr<Node>& a, const RefPtr<Node>& b) {
                                   // With siblings at z 0, 0 and 5, a newcomer at z 0 lands at
                                   // index 2, just before the 5.
                                   if (a->_localZOrder != b->_localZOrder) {
                                       return a->_localZOrder < b->_localZOrder;
                                   }
                                   return a->_arrival < b->_arrival;
                               });
    _children.insert(it, std::move(child));
}

void Node::addChild(RefPtr<Node> child, int localZOrder, int tag) {
    if (!child) {
        log("addChild: no child given");
        return;
    }
    // A child is never moved silently between parents: it must be removed from the old one first.
    if (child->_parent) {
        log("addChild: the child already has a parent");
        return;
    }
    if (child.get() == this) {
        log("addChild: a node cannot be its own child");
        return;
    }
    Node* c = child.get();
    c->_tag = tag;
    c->_parent = this;
    // A fresh number puts a node that is added again behind the siblings that stayed.
    c->_arrival = nextArrival();
    insertChild(std::move(child), localZOrder);
    // The parent's own onEnter() has already run, so the child gets the stage callbacks it missed,
    // the second only if the parent's transition has finished.
    if (_running) {
        c->onEnter();
        if (_transitionFinished) {
            c->onEnterTransitionDidFinish();
        }
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->_parent != this) {
        return;
    }
    auto it = std::find_if(_children.begin(), _children.end(),
                           [child](const RefPtr<Node>& c) { return c.get() == child; });
    if (it == _children.end()) {
        return;
    }
    RefPtr<Node> keep = *it;  // alive until the callbacks below have run
    // Exit and cleanup run while the child still has its parent, so the callbacks can reach the
    // rest of the tree.
    if (child->_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup the child keeps its timers and actions, paused by onExit(), and they go on
    // when it enters a stage again.
    if (cleanup) {
        child->cleanup();
    }
    child->_parent = nullptr;
    // The callbacks may have changed the children; find it again.
    it = std::find_if(_children.begin(), _children.end(),
                      [child](const RefPtr<Node>& c) { return c.get() == child; });
    if (it != _children.end()) {
        _children.erase(it);
    }
}

void Node::removeChildByTag(int tag, bool cleanup) {
    // Only the first match goes; further children with the same tag stay.
    if (Node* child = getChildByTag(tag)) {
        removeChild(child, cleanup);
    } else {
        log("removeChildByTag(tag = %d): child not found", tag);
    }
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<RefPtr<Node>> children;
    // The list is emptied before the callbacks run, so a child they add lands in the fresh list
    // and survives. A removeChild() call from them finds no entry for the old child and returns.
    children.swap(_children);
    for (auto& child : children) {
        if (child->_running) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) {
            child->cleanup();
        }
        child->_parent = nullptr;
    }
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (_parent) {
        // The parent may hold the last reference, so this node can be gone when the call returns;
        // nothing here may touch a member after it.
        _parent->removeChild(this, cleanup);
    }
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->_parent != this) {
        return;
    }
    auto it = std::find_if(_children.begin(), _children.end(),
                           [child](const RefPtr<Node>& c) { return c.get() == child; });
    if (it == _children.end()) {
        return;
    }
    RefPtr<Node> keep = std::move(*it);
    _children.erase(it);
    // The new number moves the child behind its siblings of equal z, even when the z passed in is
    // the one it already had.
    keep->_arrival = nextArrival();
    insertChild(std::move(keep), localZOrder);
}

void Node::setLocalZOrder(int z) {
    if (_parent) {
        _parent->reorderChild(this, z);
    } else {
        // Without a parent there is no order to keep. A later addChild() overwrites this with the
        // z it is given.
        _localZOrder = z;
    }
}

Node* Node::getChildByTag(int tag) const {
    // Looks at direct children only, and among equal tags the one earliest in drawing order wins.
    for (const auto& child : _children) {
        if (child->_tag == tag) {
            return child.get();
        }
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (const auto& child : _children) {
        if (child->_name == name) {
            return child.get();
        }
    }
    return nullptr;
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->_parent) {
        n = n->_parent;
    }
    // The topmost node need not be a Scene; for a detached branch the cast gives null.
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

// --- stage ----------------------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the walk: a child added by a callback is then entered by addChild() at once, and
    // the copied list keeps it from being entered twice.
    _running = true;
    forEachChildStillHere([](Node& child) { child.onEnter(); });
    // Timers and actions of this node start again only after its children have entered.
    resume();
}

void Node::onEnterTransitionDidFinish() {
    // As in onEnter(), the flag goes first so that addChild() passes the callback on to a child
    // added during the walk.
    _transitionFinished = true;
    forEachChildStillHere([](Node& child) { child.onEnterTransitionDidFinish(); });
}

void Node::onExitTransitionDidStart() {
    forEachChildStillHere([](Node& child) { child.onExitTransitionDidStart(); });
}

void Node::onExit() {
    pause();
    // Cleared before the children exit, so a child added by one of their callbacks is not entered
    // on a node that is leaving.
    _running = false;
    _transitionFinished = false;
    forEachChildStillHere([](Node& child) { child.onExit(); });
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    auto children = _children;
    for (auto& child : children) {
        // Unlike the stage walks, this one also cleans a child that has left meanwhile; the copy
        // keeps it alive until then.
        child->cleanup();
    }
}

// --- coordinates ----------------------------------------------------------------------------------

void Node::updateTransform() const {
    // Rotation is clockwise in degrees; in the y-up maths that is a negative angle.
    float radians = -_rotation * kPi / 180.f;
    float cs = std::cos(radians);
    float sn = std::sin(radians);
    // An unrotated node gets exactly 1 and 0; the negated angle would otherwise give a sine of
    // minus zero.
    if (_rotation == 0.f) {
        cs = 1.f;
        sn = 0.f;
    }
    AffineTransform t;
    // Scale applies before rotation. At 90 degrees with scale 1 the matrix is about a = 0, b = -1,
    // c = 1, d = 0, so a point to the right turns downwards, which is clockwise.
    t.a = cs * _scaleX;
    t.b = sn * _scaleX;
    t.c = -sn * _scaleY;
    t.d = cs * _scaleY;
    Vec2 ap = getAnchorPointInPoints();
    // The translation places the anchor exactly on _position. With no rotation, scale 2, position
    // (100, 50) and an anchor at (10, 10) points, tx is 100 - 20 = 80 and ty is 50 - 20 = 30.
    t.tx = _position.x - (t.a * ap.x + t.c * ap.y);
    t.ty = _position.y - (t.b * ap.x + t.d * ap.y);
    _transform = t;
    _transformDirty = false;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = _parent; p; p = p->_parent) {
        // The order matters: the node's own transform applies first, then its parent's, and so on
        // up to the root.
        t = t.concat(p->getNodeToParentTransform());
    }
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Rect Node::getBoundingBox() const {
    // The result is in the parent's coordinates, not in the world's.
    return getNodeToParentTransform().applyRect(Rect(0.f, 0.f, _contentSize.width, _contentSize.height));
}

// --- actions --------------------------------------------------------------------------------------

Action* Node::runAction(RefPtr<Action> action) {
    if (!action) {
        log("runAction: no action given");
        return nullptr;
    }
    Action* a = action.get();
    // An action given to a node that is not running is added paused, and resume() in onEnter()
    // sets it going.
    actions()->addAction(a, this, !_running);
    return a;
}

void Node::stopAllActions() {
    actions()->removeAllActionsFromTarget(this);
}
void Node::stopAction(Action* action) {
    actions()->removeAction(action);
}
void Node::stopActionByTag(int tag) {
    actions()->removeActionByTag(tag, this);
}
void Node::stopAllActionsByTag(int tag) {
    actions()->removeAllActionsByTag(tag, this);
}
Action* Node::getActionByTag(int tag) const {
    return actions()->getActionByTag(tag, this);
}
size_t Node::getNumberOfRunningActions() const {
    return actions()->getNumberOfRunningActionsInTarget(this);
}
size_t Node::getNumberOfRunningActionsByTag(int tag) const {
    return actions()->getNumberOfRunningActionsByTag(this, tag);
}

// --- scheduling -----------------------------------------------------------------------------------

void Node::scheduleUpdateWithPriority(int priority) {
    // The callback holds a bare pointer to this node, which is why the destructor must unschedule
    // whatever is left.
    scheduler()->scheduleUpdate(this, priority, !_running, [this](float dt) { update(dt); });
    _updateScheduled = true;
}

void Node::unscheduleUpdate() {
    scheduler()->unscheduleUpdate(this);
    _updateScheduled = false;
}

void Node::schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    scheduler()->schedule(std::move(callback), this, interval, repeat, delay, !_running, key);
}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    schedule(std::move(callback), interval, kRepeatForever, 0.f, key);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    // A repeat count of 0 means one call, made after the delay.
    schedule(std::move(callback), 0.f, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    scheduler()->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
    return scheduler()->isScheduled(key, this);
}

void Node::unscheduleAllCallbacks() {
    scheduler()->unscheduleAllForTarget(this);
    // The scheduler call above drops the per-frame update as well, so the flag has to follow.
    _updateScheduled = false;
}

void Node::pause() {
    scheduler()->pauseTarget(this);
    actions()->pauseTarget(this);
}

void Node::resume() {
    scheduler()->resumeTarget(this);
    actions()->resumeTarget(this);
}

// --- drawing --------------------------------------------------------------------------------------

void Node::visit(RenderQueue& queue, const AffineTransform& parentTransform, uint8_t parentOpacity,
                 const Color3B& parentColor) {
    // Hiding a node hides its whole branch, since the children are only reached from here.
    if (!_visible) {
        return;
    }
    AffineTransform world = getNodeToParentTransform().concat(parentTransform);
    // Most nodes sit under an opaque, untinted parent: skip the products there.
    uint8_t opacity = parentOpacity == 255 ? _opacity : static_cast<uint8_t>(_opacity * parentOpacity / 255);
    Color3B color = _color;
    if (parentColor != Color3B::WHITE) {
        color = {static_cast<uint8_t>(_color.r * parentColor.r / 255),
                 static_cast<uint8_t>(_color.g * parentColor.g / 255),
                 static_cast<uint8_t>(_color.b * parentColor.b / 255)};
    }
    // A node that does not cascade hands down full opacity and white, so its children show their
    // own values, the same rule as in getDisplayedOpacity().
    uint8_t childOpacity = _cascadeOpacity ? opacity : 255;
    Color3B childColor = _cascadeColor ? color : Color3B::WHITE;

    size_t i = 0;
    // Children with negative z are drawn before the node and so lie behind it. The list is sorted,
    // so with z values -1, 0 and 3 the loop stops at index 1 and the rest follow after draw().
    for (; i < _children.size() && _children[i]->_localZOrder < 0; ++i) {
        _children[i]->visit(queue, world, childOpacity, childColor);
    }
    draw(queue, world, opacity, color);
    for (; i < _children.size(); ++i) {
        _children[i]->visit(queue, world, childOpacity, childColor);
    }
}

}  // namespace eng

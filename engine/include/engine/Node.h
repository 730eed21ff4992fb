// The scene graph node: a transform (position of the anchor point in the parent, content size, scale,
// rotation in degrees clockwise), opacity and colour (optionally cascading to children), visibility,
// z-order, tag, name, user object, and ordered children. Children sort by z-order, then by order of
// arrival; z < 0 draws behind the parent. A parent owns its children.
//
// Stage callbacks: a node added to a running parent enters the stage (onEnter), and is told when the
// scene's entrance has finished (onEnterTransitionDidFinish); removal calls onExitTransitionDidStart and
// onExit, and cleanup() when asked. A node's actions and timers are paused while it is off the stage.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/RenderQueue.h"
#include "engine/Types.h"

namespace eng {

class Action;
class Scene;

class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // A new empty node.
    static RefPtr<Node> create();
    ~Node() override;

    // Engine initialisation; subclasses extend it. Returns false when the node cannot be used.
    virtual bool init();

    // --- transform -------------------------------------------------------------------------------
    // Where the anchor point sits in the parent's space.
    void setPosition(const Vec2& position) {
        _position = position;
        _transformDirty = true;
    }
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return _position; }
    void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
    void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }
    float getPositionX() const { return _position.x; }
    float getPositionY() const { return _position.y; }
    // Anchor point as a fraction of the content size ((0.5, 0.5) is the centre).
    void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    // Anchor point in the node's own points.
    Vec2 getAnchorPointInPoints() const {
        return {_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height};
    }
    // Size of the node's content, untransformed.
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return _contentSize; }
    // Uniform scale.
    void setScale(float scale) { setScale(scale, scale); }
    void setScale(float scaleX, float scaleY) {
        _scaleX = scaleX;
        _scaleY = scaleY;
        _transformDirty = true;
    }
    void setScaleX(float scaleX) { setScale(scaleX, _scaleY); }
    void setScaleY(float scaleY) { setScale(_scaleX, scaleY); }
    // The x scale (the uniform scale when both are equal).
    float getScale() const { return _scaleX; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    // Rotation in degrees, positive clockwise.
    void setRotation(float degrees) {
        _rotation = degrees;
        _transformDirty = true;
    }
    float getRotation() const { return _rotation; }

    // --- look ------------------------------------------------------------------------------------
    // Own opacity 0..255.
    virtual void setOpacity(uint8_t opacity) { _opacity = opacity; }
    uint8_t getOpacity() const { return _opacity; }
    // Opacity as drawn: own opacity times the parent's displayed opacity when the parent cascades.
    uint8_t getDisplayedOpacity() const;
    // Whether this node's displayed opacity multiplies into its children's.
    void setCascadeOpacityEnabled(bool enabled) { _cascadeOpacity = enabled; }
    bool isCascadeOpacityEnabled() const { return _cascadeOpacity; }
    // Own colour (tint); white leaves pictures unchanged.
    virtual void setColor(const Color3B& color) { _color = color; }
    const Color3B& getColor() const { return _color; }
    // Colour as drawn, cascading like opacity.
    Color3B getDisplayedColor() const;
    void setCascadeColorEnabled(bool enabled) { _cascadeColor = enabled; }
    bool isCascadeColorEnabled() const { return _cascadeColor; }
    // A hidden node and its children are neither drawn nor touched.
    virtual void setVisible(bool visible) { _visible = visible; }
    bool isVisible() const { return _visible; }

    // --- identity --------------------------------------------------------------------------------
    void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }
    void setName(const std::string& name) { _name = name; }
    const std::string& getName() const { return _name; }
    // An object the node owns for its user (e.g. an Integer part number).
    void setUserObject(RefPtr<Ref> object) { _userObject = std::move(object); }
    Ref* getUserObject() const { return _userObject.get(); }
    // Unowned user data.
    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }

    // --- children --------------------------------------------------------------------------------
    // Adds a child with the given z-order and tag; a child that already has a parent is refused.
    virtual void addChild(RefPtr<Node> child, int localZOrder, int tag);
    void addChild(RefPtr<Node> child, int localZOrder) {
        const int tag = child ? child->_tag : kInvalidTag;  // read before the pointer is moved away
        addChild(std::move(child), localZOrder, tag);
    }
    void addChild(RefPtr<Node> child) {
        const int z = child ? child->_localZOrder : 0;
        addChild(std::move(child), z);
    }
    // Removes a child; with cleanup its actions and timers (and its children's) are stopped for good.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // Removes this node from its parent (no-op without a parent).
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    // Changes a child's z-order; it then counts as the latest arrival within that z-order.
    void reorderChild(Node* child, int localZOrder);
    // Sets this node's z-order (reordering it in its parent).
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return _localZOrder; }
    // First child with the tag, or nullptr.
    Node* getChildByTag(int tag) const;
    // First child with the name, or nullptr.
    Node* getChildByName(const std::string& name) const;
    // Children in drawing order (z-order, then arrival).
    const std::vector<RefPtr<Node>>& getChildren() const { return _children; }
    size_t getChildrenCount() const { return _children.size(); }
    Node* getParent() const { return _parent; }
    // The scene this node is in, or nullptr.
    Scene* getScene() const;

    // --- stage -----------------------------------------------------------------------------------
    // The node (and its children) joins the running scene; its actions and timers resume.
    virtual void onEnter();
    // The scene's entrance (transition) has finished.
    virtual void onEnterTransitionDidFinish();
    // The scene is about to start leaving.
    virtual void onExitTransitionDidStart();
    // The node leaves the stage; its actions and timers pause.
    virtual void onExit();
    // Stops the node's actions and timers and its children's, for good.
    virtual void cleanup();
    // Whether the node is on the running stage.
    bool isRunning() const { return _running; }

    // --- coordinates -----------------------------------------------------------------------------
    // Node space to parent space.
    const AffineTransform& getNodeToParentTransform() const {
        if (_transformDirty) {
            updateTransform();
        }
        return _transform;
    }
    AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }
    // Node space to world (screen points).
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    // World point to node space (origin at the node's bottom-left).
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    // Node point to world.
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // Like convertToNodeSpace, relative to the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const {
        return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
    }
    // Like convertToWorldSpace, relative to the anchor point.
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const {
        return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
    }
    // Parent-space axis-aligned bounds of the node's content rectangle.
    Rect getBoundingBox() const;

    // --- actions ---------------------------------------------------------------------------------
    // Runs an action on this node (paused until the node is on the stage). Returns the action.
    Action* runAction(RefPtr<Action> action);
    void stopAllActions();
    void stopAction(Action* action);
    // Stops the first running action with the tag.
    void stopActionByTag(int tag);
    // Stops every running action with the tag.
    void stopAllActionsByTag(int tag);
    // First running action with the tag, or nullptr.
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;
    size_t getNumberOfRunningActionsByTag(int tag) const;

    // --- scheduling ------------------------------------------------------------------------------
    // Calls update(dt) every frame; lower priorities run first.
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    // Whether the per-frame update is scheduled.
    bool isUpdateScheduled() const { return _updateScheduled; }
    // The per-frame hook.
    virtual void update(float /*dt*/) {}
    // Calls `callback` every `interval` seconds (0: every frame), `repeat` + 1 times
    // (kRepeatForever: without end), first after `delay`. A key names the timer for unschedule.
    void schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    // Calls `callback` once after `delay` seconds.
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    // Stops every timer and the per-frame update of this node.
    void unscheduleAllCallbacks();
    // Pauses / resumes this node's actions and timers.
    void pause();
    void resume();

    // --- drawing ---------------------------------------------------------------------------------
    // Draws the node and its children; `parentTransform` maps the parent's space to the world.
    virtual void visit(RenderQueue& queue, const AffineTransform& parentTransform, uint8_t parentOpacity,
                       const Color3B& parentColor);
    // Draws the node's own content with its world transform and the displayed opacity and colour.
    virtual void draw(RenderQueue& /*queue*/, const AffineTransform& /*worldTransform*/, uint8_t /*opacity*/,
                      const Color3B& /*color*/) {}

protected:
    Node();
    // Hook for subclasses that cache anything derived from the transform.
    void markTransformDirty() { _transformDirty = true; }

private:
    void updateTransform() const;
    void insertChild(RefPtr<Node> child, int z);
    template <typename Fn>
    void forEachChildStillHere(Fn fn);
    static uint32_t nextArrival();

    Vec2 _position;
    Vec2 _anchorPoint;
    Size _contentSize;
    float _scaleX = 1.f;
    float _scaleY = 1.f;
    float _rotation = 0.f;
    mutable AffineTransform _transform;
    mutable bool _transformDirty = true;

    uint8_t _opacity = 255;
    Color3B _color = Color3B::WHITE;
    bool _cascadeOpacity = false;
    bool _cascadeColor = false;
    bool _visible = true;

    int _tag = kInvalidTag;
    std::string _name;
    RefPtr<Ref> _userObject;
    void* _userData = nullptr;

    int _localZOrder = 0;
    uint32_t _arrival = 0;
    Node* _parent = nullptr;  // not owned: the parent owns us
    std::vector<RefPtr<Node>> _children;

    bool _running = false;
    bool _transitionFinished = false;
    bool _updateScheduled = false;
};

}  // namespace eng

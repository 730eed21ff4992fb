// A one-touch-at-a-time listener. A listener that claims a touch when it begins (onTouchBegan returns
// true) hears that touch's moves, end and cancel; a swallowing listener hides a touch it claimed from
// the listeners after it. A disabled listener hears nothing. Register it with the EventDispatcher.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Touch.h"

namespace eng {

class EventDispatcher;

class EventListenerTouchOneByOne : public Ref {
public:
    using BeganCallback = std::function<bool(Touch*, Event*)>;
    using Callback = std::function<void(Touch*, Event*)>;

    // A new enabled listener that does not swallow and has no callbacks (it claims nothing).
    static RefPtr<EventListenerTouchOneByOne> create();

    // Called when a touch begins; returns whether the listener claims it.
    BeganCallback onTouchBegan;
    // Called for each move of a claimed touch.
    Callback onTouchMoved;
    // Called when a claimed touch lifts.
    Callback onTouchEnded;
    // Called when a claimed touch is taken away (e.g. a cross-fade starts).
    Callback onTouchCancelled;

    // Whether a claimed touch is hidden from the listeners after this one.
    void setSwallowTouches(bool swallow) { _swallow = swallow; }
    bool isSwallowTouches() const { return _swallow; }
    // A disabled listener stays registered but hears nothing.
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    // Whether the listener is registered with the dispatcher now.
    bool isRegistered() const { return _registered; }

private:
    friend class EventDispatcher;
    EventListenerTouchOneByOne() = default;

    bool _swallow = false;
    bool _enabled = true;
    bool _registered = false;
    bool _sceneGraph = false;
    uint64_t _serial = 0;  // the dispatcher's id of the current registration
    WeakPtr<Node> _node;   // scene-graph listeners: the node they are bound to
};

}  // namespace eng

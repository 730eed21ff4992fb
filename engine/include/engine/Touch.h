// One finger on the screen, and the event a touch listener is called with. Locations are in screen
// points (the visible area, origin bottom-left, y up), the same space as world coordinates.
#pragma once

#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {

class Node;

class Touch : public Ref {
public:
    // A touch of finger `id` that begins at `location`.
    static RefPtr<Touch> create(int id, const Vec2& location);

    int getId() const { return _id; }
    // Where the finger is now.
    const Vec2& getLocation() const { return _location; }
    // Where it was at the event before this one (the start location at the beginning).
    const Vec2& getPreviousLocation() const { return _previous; }
    // Where the touch began.
    const Vec2& getStartLocation() const { return _start; }
    // Location minus previous location.
    Vec2 getDelta() const { return _location - _previous; }
    // Moves the touch to `location`, keeping the old one as the previous location.
    void moveTo(const Vec2& location);

private:
    Touch(int id, const Vec2& location)
        : _id(id), _location(location), _previous(location), _start(location) {}

    int _id;
    Vec2 _location;
    Vec2 _previous;
    Vec2 _start;
};

// What a listener is told besides the touch: which phase, the node it is bound to, and a way to keep
// the event from the listeners after it.
class Event {
public:
    enum class Phase { Began, Moved, Ended, Cancelled };

    explicit Event(Phase phase) : _phase(phase) {}
    Phase getPhase() const { return _phase; }
    // The node of the listener being called (nullptr for fixed-priority listeners).
    Node* getCurrentTarget() const { return _currentTarget; }
    // Listeners after the current one do not hear this event.
    void stopPropagation() { _stopped = true; }
    bool isStopped() const { return _stopped; }

    // Set by the dispatcher before each call.
    void setCurrentTarget(Node* node) { _currentTarget = node; }

private:
    Phase _phase;
    Node* _currentTarget = nullptr;
    bool _stopped = false;
};

}  // namespace eng

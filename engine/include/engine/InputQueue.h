// The one way input enters the engine: the platform backend, a touch script and tests push finger
// events here (in screen points, y up), and the director drains the queue at the start of each frame.
// Pushing is safe from any thread.
#pragma once

#include <mutex>
#include <vector>

#include "engine/Types.h"

namespace eng {

struct InputEvent {
    enum class Type { Down, Move, Up, Cancel };
    Type type = Type::Down;
    int finger = 0;  // the platform's finger id; only the first finger down is a touch
    Vec2 location;   // screen points, origin bottom-left of the visible area
};

class InputQueue {
public:
    // Queues one event.
    void push(InputEvent::Type type, const Vec2& location, int finger = 0);
    void pushDown(const Vec2& location, int finger = 0) { push(InputEvent::Type::Down, location, finger); }
    void pushMove(const Vec2& location, int finger = 0) { push(InputEvent::Type::Move, location, finger); }
    void pushUp(const Vec2& location, int finger = 0) { push(InputEvent::Type::Up, location, finger); }
    void pushCancel(const Vec2& location, int finger = 0) {
        push(InputEvent::Type::Cancel, location, finger);
    }
    // Moves every queued event, oldest first, into `out` (which is cleared first).
    void drain(std::vector<InputEvent>& out);
    // Drops every queued event.
    void clear();
    // Number of events waiting.
    size_t size() const;

private:
    mutable std::mutex _mutex;
    std::vector<InputEvent> _events;
};

}  // namespace eng

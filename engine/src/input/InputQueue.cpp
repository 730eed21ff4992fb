/*
 * Holds input events behind one mutex until a reader takes the whole batch in arrival order.
 */
#include "engine/InputQueue.h"

namespace eng {

void InputQueue::push(InputEvent::Type type, const Vec2& location, int finger) {
    std::lock_guard<std::mutex> lock(_mutex);
    _events.push_back({type, finger, location});
}

void InputQueue::drain(std::vector<InputEvent>& out) {
    // Emptied first, so the swap leaves the queue empty.
    out.clear();
    std::lock_guard<std::mutex> lock(_mutex);
    out.swap(_events);
}

void InputQueue::clear() {
    std::lock_guard<std::mutex> lock(_mutex);
    _events.clear();
}

size_t InputQueue::size() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _events.size();
}

}  // namespace eng

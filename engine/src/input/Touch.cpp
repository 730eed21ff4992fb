/*
 * Creates ref-counted touches and touch listeners, and moves a touch while keeping one earlier
 * location.
 */
#include "engine/Touch.h"

#include "engine/EventListenerTouch.h"

namespace eng {

RefPtr<Touch> Touch::create(int id, const Vec2& location) {
    return RefPtr<Touch>(new Touch(id, location));
}

void Touch::moveTo(const Vec2& location) {
    // Saved before the overwrite, or both would hold the new location.
    _previous = _location;
    _location = location;
}

RefPtr<EventListenerTouchOneByOne> EventListenerTouchOneByOne::create() {
    return RefPtr<EventListenerTouchOneByOne>(new EventListenerTouchOneByOne());
}

}  // namespace eng

/*
 * Delivers named notifications to callbacks in the order they were registered. Removing an
 * observer only marks its entry; sweep erases marked and dead entries, but waits while _posting
 * shows that a post, perhaps a nested one, is still walking the list.
 */
#include "engine/NotificationCenter.h"

#include <algorithm>

#include "engine/Log.h"

namespace eng {

NotificationCenter* NotificationCenter::getInstance() {
    static NotificationCenter* center = new NotificationCenter();  // lives for the whole process
    return center;
}

// An observer registered without a target lasts until it is removed; one with a target also needs
// watch to be set.
bool NotificationCenter::alive(const Observer& o) const {
    return !o.removed && (!o.target || o.watch);
}

void NotificationCenter::addObserver(Ref* target, const std::string& name, Callback callback) {
    // For a repeated target and name the first callback stays and the new one is dropped.
    if (isObserving(target, name)) {
        log("NotificationCenter: already observing \"%s\"", name.c_str());
        return;
    }
    Observer o;
    o.target = target;
    o.watch = target;
    o.name = name;
    o.callback = std::move(callback);
    _observers.push_back(std::move(o));
}

void NotificationCenter::removeObserver(Ref* target, const std::string& name) {
    for (Observer& o : _observers) {
        if (o.target == target && o.name == name && alive(o)) {
            o.removed = true;
        }
    }
    sweep();
}

int NotificationCenter::removeAllObservers(Ref* target) {
    int n = 0;
    for (Observer& o : _observers) {
        // Entries marked during a post may still be in the list; alive keeps them from being
        // counted again.
        if (o.target == target && alive(o)) {
            o.removed = true;
            ++n;
        }
    }
    sweep();
    return n;
}

bool NotificationCenter::isObserving(Ref* target, const std::string& name) const {
    return std::any_of(_observers.begin(), _observers.end(),
                       [&](const Observer& o) { return o.target == target && o.name == name && alive(o); });
}

void NotificationCenter::post(const std::string& name, Ref* object) {
    // Walk by index up to the count at the start: observers added meanwhile land after it, and
    // removals only mark entries until no post is under way.
    ++_posting;
    const size_t count = _observers.size();
    for (size_t i = 0; i < count; ++i) {
        // Checked at each step, so an observer removed by an earlier callback in this post is not
        // called.
        if (_observers[i].name != name || !alive(_observers[i])) {
            continue;
        }
        Callback callback = _observers[i].callback;  // the vector may grow during the call
        callback(object);
    }
    // Lowered before sweep, which does nothing above zero, so with nested posts only the outermost
    // one erases.
    --_posting;
    sweep();
}

void NotificationCenter::removeEverything() {
    for (Observer& o : _observers) {
        o.removed = true;
    }
    sweep();
}

void NotificationCenter::sweep() {
    if (_posting > 0) {
        return;
    }
    std::erase_if(_observers, [this](const Observer& o) { return !alive(o); });
}

}  // namespace eng

// Named notifications with an object. Observers are (target, name) pairs with a callback; a target is
// not owned, and an observer whose target has been destroyed is skipped and dropped. Observers added
// while a notification is being posted first hear the next post; one removed meanwhile hears nothing
// more. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"

namespace eng {

class NotificationCenter {
public:
    using Callback = std::function<void(Ref* object)>;

    // The one notification centre of the process.
    static NotificationCenter* getInstance();

    // Calls `callback` with the object of every post of `name`. A second observer of the same target
    // and name is refused. A null target is allowed (remove it with removeObserver(nullptr, name)).
    void addObserver(Ref* target, const std::string& name, Callback callback);
    // Stops the target observing `name`.
    void removeObserver(Ref* target, const std::string& name);
    // Stops the target observing anything; returns how many observers it had.
    int removeAllObservers(Ref* target);
    // Calls every observer of `name`, in the order they were added, with `object`.
    void post(const std::string& name, Ref* object = nullptr);
    // Whether the target observes `name`.
    bool isObserving(Ref* target, const std::string& name) const;
    // Drops every observer (tests start clean).
    void removeEverything();

private:
    struct Observer {
        const Ref* target = nullptr;  // identity only
        WeakPtr<Ref> watch;           // reads empty once the target is gone
        std::string name;
        Callback callback;
        bool removed = false;
    };
    NotificationCenter() = default;
    bool alive(const Observer& o) const;
    void sweep();

    std::vector<Observer> _observers;
    int _posting = 0;
};

}  // namespace eng

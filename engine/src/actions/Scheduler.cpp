/*
 * Runs callbacks from the main loop: first functions queued by any thread, then per-frame updates
 * by priority, then timers named by target and key. Each target has one TargetEntry, found through
 * byTarget, which owns its timers and points at its entry in the sorted update list. While
 * update() walks these lists, unscheduling only marks entries dead and new per-frame updates wait
 * in a side list; sweep() merges and frees them once the walk is over. Outside a frame the
 * unschedule calls sweep at once. Only the function queue is locked, so everything else belongs on
 * the thread that calls update().
 */
#include "engine/Scheduler.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/Action.h"
#include "engine/Log.h"

namespace eng {

namespace {

// While useDelay is set, elapsed counts towards delay; afterwards it counts towards interval and
// holds the remainder between firings. An interval of 0 means one run per frame.
struct Timer {
    std::string key;
    Scheduler::Callback fn;
    float interval = 0.f;
    unsigned repeat = 0;  // extra runs after the first; kRepeatForever for no end
    float delay = 0.f;
    double elapsed = 0.0;
    unsigned timesExecuted = 0;
    bool useDelay = false;
    bool dead = false;
};

// Carries its own copy of the target's paused flag, which is the one the frame loop reads, so
// pauseTarget and resumeTarget must set both.
struct UpdateEntry {
    const void* target = nullptr;
    int priority = 0;
    Scheduler::Callback fn;
    bool paused = false;
    bool dead = false;
};

// Everything scheduled for one target. Heap-allocated so pointers survive the lists growing.
struct TargetEntry {
    const void* target = nullptr;
    bool paused = false;
    std::vector<std::unique_ptr<Timer>> timers;
    UpdateEntry* update = nullptr;  // owned by the update list
    bool hasDeadTimers = false;

    // Dead timers do not count, so a target can be empty while its timers still sit in the vector
    // waiting for the sweep.
    bool empty() const {
        return update == nullptr &&
               std::none_of(timers.begin(), timers.end(), [](const auto& t) { return !t->dead; });
    }
};

}  // namespace

struct Scheduler::Impl {
    std::vector<std::unique_ptr<UpdateEntry>> updates;            // sorted by priority, then arrival
    std::vector<std::unique_ptr<UpdateEntry>> addedDuringUpdate;  // merged in after the frame
    std::vector<std::unique_ptr<TargetEntry>> targets;            // in order of arrival
    std::unordered_map<const void*, TargetEntry*> byTarget;
    bool updating = false;
    bool updatesHaveDead = false;
    bool targetsMayBeEmpty = false;

    mutable std::mutex queueMutex;
    std::vector<std::function<void()>> queued;   // filled by any thread
    std::vector<std::function<void()>> running;  // swapped in on the main thread; keeps its capacity
    bool queueNonEmpty = false;                  // read under the mutex only

    TargetEntry* find(const void* target) const {
        auto it = byTarget.find(target);
        return it == byTarget.end() ? nullptr : it->second;
    }

    // The paused argument matters only for a new or emptied target; one with live work keeps its
    // state. The pointer stays valid until a sweep finds the entry empty.
    TargetEntry* findOrAdd(const void* target, bool paused) {
        if (TargetEntry* e = find(target)) {
            if (e->empty()) {
                e->paused = paused;  // nothing left of the old schedule: start afresh
            }
            return e;
        }
        auto e = std::make_unique<TargetEntry>();
        e->target = target;
        e->paused = paused;
        TargetEntry* raw = e.get();
        targets.push_back(std::move(e));
        byTarget.emplace(target, raw);
        return raw;
    }

    // Cutting the link here, ahead of the sweep, lets a callback schedule a new update for the
    // same target while the dead entry is still in the list.
    void killUpdate(TargetEntry* e) {
        if (e->update) {
            e->update->dead = true;
            e->update->fn = nullptr;  // lets go of what it captured (a running one was moved out first)
            e->update = nullptr;
            updatesHaveDead = true;
        }
    }

    // Only marks the timer: the frame loop may be holding a pointer to it, so its memory has to
    // last until sweep().
    void killTimer(TargetEntry* e, Timer* t) {
        t->dead = true;
        e->hasDeadTimers = true;
        targetsMayBeEmpty = true;
    }

    // upper_bound puts a newcomer behind its equals: with priorities 0, 0, 5 in the list, another
    // 0 goes in at index 2 and runs third.
    void insertUpdate(std::unique_ptr<UpdateEntry> u) {
        auto at =
            std::upper_bound(updates.begin(), updates.end(), u->priority,
                             [](int p, const std::unique_ptr<UpdateEntry>& x) { return p < x->priority; });
        updates.insert(at, std::move(u));
    }

    // Frees what was unscheduled; never while callbacks run.
    void sweep() {
        // Merged before the dead are removed, because an update both added and unscheduled within
        // one frame arrives here already dead.
        for (auto& u : addedDuringUpdate) {
            insertUpdate(std::move(u));
        }
        addedDuringUpdate.clear();
        if (updatesHaveDead) {
            updatesHaveDead = false;
            updates.erase(
                std::remove_if(updates.begin(), updates.end(), [](const auto& u) { return u->dead; }),
                updates.end());
            // killUpdate does not set this flag itself, yet losing its update may have left a
            // target with nothing.
            targetsMayBeEmpty = true;
        }
        if (!targetsMayBeEmpty) {
            return;
        }
        targetsMayBeEmpty = false;
        for (auto& e : targets) {
            if (e->hasDeadTimers) {
                e->hasDeadTimers = false;
                e->timers.erase(
                    std::remove_if(e->timers.begin(), e->timers.end(), [](const auto& t) { return t->dead; }),
                    e->timers.end());
            }
        }
        targets.erase(std::remove_if(targets.begin(), targets.end(),
                                     [this](const std::unique_ptr<TargetEntry>& e) {
                                         if (!e->empty()) {
                                             return false;
                                         }
                                         // The map holds plain pointers to entries that the erase
                                         // below frees, so the key has to go while the entry can
                                         // still be read.
                                         byTarget.erase(e->target);
                                         return true;
                                     }),
                      targets.end());
    }
};

Scheduler::Scheduler() : _impl(std::make_unique<Impl>()) {}
Scheduler::~Scheduler() = default;

// A target has at most one per-frame update, so a second call replaces the first. A running
// callback may replace itself this way: its function has been moved out of the old entry, and the
// new one starts next frame.
void Scheduler::scheduleUpdate(const void* target, int priority, bool paused, Callback fn) {
    Impl& d = *_impl;
    TargetEntry* e = d.findOrAdd(target, paused);
    d.killUpdate(e);
    auto u = std::make_unique<UpdateEntry>();
    u->target = target;
    u->priority = priority;
    u->fn = std::move(fn);
    // The target's state wins over the argument: if it is paused and still has live timers, the
    // new update starts paused even when false was passed.
    u->paused = e->paused;
    e->update = u.get();
    if (d.updating) {
        d.addedDuringUpdate.push_back(std::move(u));  // inserting now would shift the list being walked
    } else {
        d.insertUpdate(std::move(u));
        d.sweep();
    }
}

void Scheduler::unscheduleUpdate(const void* target) {
    Impl& d = *_impl;
    if (TargetEntry* e = d.find(target)) {
        d.killUpdate(e);
        if (!d.updating) {
            d.sweep();
        }
    }
}

// A key is unique among a target's live timers; a dead one with the same key does not block a new
// one. A timer added by a per-frame update can already gain time in the same frame, as the timer
// pass reads its counts later.
void Scheduler::schedule(Callback fn, const void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
    Impl& d = *_impl;
    if (!fn) {
        log("Scheduler::schedule: no callback for \"%s\"", key.c_str());
        return;
    }
    // Written as a negated >= so that NaN is caught as well; a plain "< 0" would let it through.
    if (!(interval >= 0.f) || !(delay >= 0.f)) {
        log("Scheduler::schedule: negative interval or delay for \"%s\"; using 0", key.c_str());
    }
    TargetEntry* e = d.findOrAdd(target, paused);
    for (auto& t : e->timers) {
        if (!t->dead && t->key == key) {
            // Already there: only the interval changes, the phase goes on.
            t->interval = std::max(interval, 0.f);
            return;
        }
    }
    auto t = std::make_unique<Timer>();
    t->key = key;
    t->fn = std::move(fn);
    t->interval = interval >= 0.f ? interval : 0.f;
    t->repeat = repeat;
    t->delay = delay >= 0.f ? delay : 0.f;
    t->useDelay = t->delay > 0.f;
    e->timers.push_back(std::move(t));
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    Impl& d = *_impl;
    TargetEntry* e = d.find(target);
    if (!e) {
        return;
    }
    for (auto& t : e->timers) {
        if (!t->dead && t->key == key) {
            d.killTimer(e, t.get());
            // schedule() keeps live keys unique within a target, so there is no second match to
            // look for.
            break;
        }
    }
    if (!d.updating) {
        d.sweep();
    }
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    const TargetEntry* e = _impl->find(target);
    if (!e) {
        return false;
    }
    return std::any_of(e->timers.begin(), e->timers.end(),
                       [&](const auto& t) { return !t->dead && t->key == key; });
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    Impl& d = *_impl;
    TargetEntry* e = d.find(target);
    if (!e) {
        return;
    }
    d.killUpdate(e);
    for (auto& t : e->timers) {
        if (!t->dead) {
            d.killTimer(e, t.get());
        }
    }
    if (!d.updating) {
        d.sweep();
    }
}

void Scheduler::unscheduleAll() {
    Impl& d = *_impl;
    for (auto& e : d.targets) {
        // This also reaches updates still waiting in addedDuringUpdate, since their targets
        // already point at them.
        d.killUpdate(e.get());
        for (auto& t : e->timers) {
            if (!t->dead) {
                d.killTimer(e.get(), t.get());
            }
        }
    }
    if (!d.updating) {
        d.sweep();
    }
}

// Paused timers gain no time, so they resume where they stopped. Pausing a target with no entry is
// not remembered; pass paused when scheduling instead.
void Scheduler::pauseTarget(const void* target) {
    if (TargetEntry* e = _impl->find(target)) {
        e->paused = true;
        if (e->update) {
            e->update->paused = true;
        }
    }
}

void Scheduler::resumeTarget(const void* target) {
    if (TargetEntry* e = _impl->find(target)) {
        e->paused = false;
        if (e->update) {
            e->update->paused = false;
        }
    }
}

bool Scheduler::isTargetPaused(const void* target) const {
    const TargetEntry* e = _impl->find(target);
    return e && e->paused;
}

// May be called from any thread, since it touches only what the mutex guards. Functions run in the
// order they were queued.
void Scheduler::performFunctionInMainThread(std::function<void()> fn) {
    if (!fn) {
        return;
    }
    std::lock_guard<std::mutex> lock(_impl->queueMutex);
    _impl->queued.push_back(std::move(fn));
    _impl->queueNonEmpty = true;
}

double Scheduler::getTimeToNextTimer() const {
    double next = std::numeric_limits<double>::infinity();
    for (const auto& e : _impl->targets) {
        if (e->paused) {
            continue;
        }
        for (const auto& t : e->timers) {
            if (t->dead) {
                continue;
            }
            const double due = t->useDelay ? t->delay : t->interval;
            // Turns game time into unscaled time: interval 2, elapsed 0.5 and time scale 0.5 give
            // 1.5 / 0.5 = 3. The floor on the scale avoids dividing by 0 and makes a stopped clock
            // report a very distant time.
            next = std::min(next, std::max(0.0, (due - t->elapsed) / std::max(_timeScale, 1e-6f)));
        }
    }
    return next;
}

// True when a step of dt would find no queued function, no unpaused per-frame update and no timer
// due. With no timers the wait is infinite, which passes the last test.
bool Scheduler::isIdleFor(float dt) const {
    const Impl& d = *_impl;
    {
        std::lock_guard<std::mutex> lock(d.queueMutex);
        if (d.queueNonEmpty) {
            return false;
        }
    }
    const bool updates = std::any_of(d.updates.begin(), d.updates.end(),
                                     [](const auto& u) { return !u->dead && !u->paused; }) ||
                         std::any_of(d.addedDuringUpdate.begin(), d.addedDuringUpdate.end(),
                                     [](const auto& u) { return !u->dead && !u->paused; });
    if (updates) {
        return false;
    }
    // A little slack: a timer the step reaches within the firing tolerance counts as due.
    return getTimeToNextTimer() > static_cast<double>(dt) + 1e-4;
}

void Scheduler::update(float dt) {
    Impl& d = *_impl;
    if (d.updating) {
        log("Scheduler::update: called from inside an update; ignored");
        return;
    }
    // Scaled once here, so callbacks receive game time; a negative step becomes 0 and cannot take
    // time back from the timers.
    dt = std::max(0.f, dt * _timeScale);

    // Functions from other threads first, outside the lock so they may queue more (for next time).
    {
        std::lock_guard<std::mutex> lock(d.queueMutex);
        if (d.queueNonEmpty) {
            d.running.swap(d.queued);
            d.queueNonEmpty = false;
        }
    }
    for (auto& fn : d.running) {
        // updating is still false here, so whatever these functions unschedule is swept at once,
        // and a per-frame update they add runs in this same frame.
        fn();
    }
    d.running.clear();

    d.updating = true;
    // Per-frame updates in priority order; those added during the frame start on the next one.
    const size_t updates = d.updates.size();
    // While updating is set nothing is inserted into or erased from this list, so the index and
    // the count hold whatever the callbacks do.
    for (size_t i = 0; i < updates; ++i) {
        UpdateEntry* u = d.updates[i].get();
        if (!u->dead && !u->paused) {
            // A copy would allocate; instead the entry keeps its function alive: killUpdate clears it
            // only after we moved it out and back.
            Callback fn = std::move(u->fn);
            fn(dt);
            if (!u->dead) {
                u->fn = std::move(fn);
            }
        }
    }

    // Timers, target by target in order of arrival.
    const size_t targets = d.targets.size();
    for (size_t ti = 0; ti < targets; ++ti) {
        TargetEntry* e = d.targets[ti].get();
        const size_t timers = e->timers.size();
        // Testing paused on each turn lets one timer's callback hold back the rest of its target
        // within the frame. Timers added by these callbacks lie beyond the count and wait.
        for (size_t k = 0; k < timers && !e->paused; ++k) {
            Timer* t = e->timers[k].get();
            if (t->dead) {
                continue;
            }
            t->elapsed += dt;
            const bool forever = t->repeat == kRepeatForever;
            // The function is moved out while it runs, so unscheduling itself cannot free it mid-call.
            auto fire = [&](float arg) {
                Callback fn = std::move(t->fn);
                fn(arg);
                if (!t->dead) {
                    t->fn = std::move(fn);
                }
                ++t->timesExecuted;
                // repeat counts the runs after the first: with repeat 2 the third run makes
                // timesExecuted 3, which exceeds 2 and ends the timer.
                if (!t->dead && !forever && t->timesExecuted > t->repeat) {
                    d.killTimer(e, t);
                }
            };
            if (t->useDelay) {
                if (t->elapsed < t->delay - detail::timeEpsilon(t->delay)) {
                    continue;
                }
                t->useDelay = false;
                // Time beyond the delay counts towards the first interval: delay 1, interval 0.25
                // and elapsed 1.5 leave 0.5, so the loop below fires twice more in this frame.
                t->elapsed = std::max(0.0, t->elapsed - t->delay);
                fire(t->delay);
                if (t->dead || e->paused || t->interval <= 0.f) {
                    continue;  // an every-frame timer goes on from the next frame
                }
            }
            if (t->interval <= 0.f) {
                t->elapsed = 0.0;
                fire(dt);
                continue;
            }
            // Whole intervals only; the remainder stays, so the timer keeps its phase.
            const double eps = detail::timeEpsilon(t->interval);
            // A long frame is caught up in several calls: interval 0.25 with elapsed 0.625 fires
            // twice and leaves 0.125. The conditions are tested again after each call because the
            // callback may unschedule or pause.
            while (!t->dead && !e->paused && t->elapsed >= t->interval - eps) {
                t->elapsed -= t->interval;
                fire(t->interval);
            }
        }
    }
    d.updating = false;
    d.sweep();
}

}  // namespace eng

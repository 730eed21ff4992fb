// Timers and per-frame updates, stepped once a frame by the director after the actions.
// Repeating timers keep their phase (a 10 s timer fires at 10, 20, 30 s whatever the step size).
// Unscheduling anything, including the timer that is running, is safe from inside a callback.
#pragma once

#include <climits>
#include <functional>
#include <memory>
#include <string>

namespace eng {

inline constexpr unsigned kRepeatForever = UINT_MAX - 1;

class Scheduler {
public:
    using Callback = std::function<void(float)>;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Calls `fn(dt)` every frame for `target`; lower priorities run first, equal ones in order added.
    void scheduleUpdate(const void* target, int priority, bool paused, Callback fn);
    void unscheduleUpdate(const void* target);
    // Calls `fn(elapsed)` every `interval` s (0 = every frame), repeat + 1 times (kRepeatForever: no
    // end), first after `delay`. Scheduling an existing key of the target again updates its interval.
    void schedule(Callback fn, const void* target, float interval, unsigned repeat, float delay, bool paused,
                  const std::string& key);
    void unschedule(const std::string& key, const void* target);
    bool isScheduled(const std::string& key, const void* target) const;
    // Removes every timer and the update of the target.
    void unscheduleAllForTarget(const void* target);
    // Removes everything.
    void unscheduleAll();
    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;
    // Queues a function to run on the main thread at the start of the next update (thread-safe).
    void performFunctionInMainThread(std::function<void()> fn);

    // Whether an update of `dt` seconds would call nothing: no unpaused per-frame update, no function
    // queued for the main thread and no unpaused timer due within `dt`.
    bool isIdleFor(float dt) const;
    // Seconds until the next unpaused timer fires (0 for an every-frame timer; infinity when none).
    double getTimeToNextTimer() const;

    // Multiplies every dt (1 = real time).
    void setTimeScale(float scale) { _timeScale = scale; }
    float getTimeScale() const { return _timeScale; }

    // Steps updates, then timers, by dt seconds.
    void update(float dt);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    float _timeScale = 1.f;
};

}  // namespace eng

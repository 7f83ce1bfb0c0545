// Timers and per-frame updates, and the main-thread task queue. Owned by the director.
//
// Each frame (Director::stepFrame) first runs the tasks posted since the last frame, then the
// per-frame updates (in the order they were scheduled), then the timers. A timer belongs to a
// target (a node, or null for global timers) and a key; the target is kept alive while its
// callback runs. Callbacks may schedule, unschedule, remove nodes or post tasks: a timer
// removed while the frame runs is not called again, one added is first considered next frame.
// Timing is exact: time accumulates in double precision and a timer fires in the frame where
// the accumulated time reaches its interval (or delay); the remainder carries over.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Ref.h"

namespace petal {

class Node;

class Scheduler {
public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned kRepeatForever = std::numeric_limits<unsigned>::max();

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // fn runs every `interval` seconds (0: every frame), repeat+1 times in total, the first
    // time after `delay` (0: after one interval). A timer with the same target and key is
    // replaced. target may be null (a global timer, never paused).
    void schedule(Callback fn, Ref* target, const std::string& key, float interval, unsigned repeat,
                  float delay, bool paused);
    void unschedule(const std::string& key, Ref* target);
    void unscheduleAllForTarget(Ref* target);
    bool isScheduled(const std::string& key, const Ref* target) const;

    // node->update(dt) every frame.
    void scheduleUpdate(Node* node, bool paused);
    void unscheduleUpdate(Node* node);

    // Pauses / resumes the timers and the update of a target.
    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(const Ref* target) const;

    // Drops every timer and update (not the queued tasks).
    void unscheduleAll();

    // Queues fn to run on the main thread at the start of the next frame. Thread-safe.
    void post(std::function<void()> fn);
    // Same as post; the name used by some callers.
    void performFunctionInMainThread(std::function<void()> fn) { post(std::move(fn)); }
    size_t pendingTasks() const;
    void clearTasks();
    // Runs the queued tasks (those posted while they run wait for the next frame).
    void runTasks();

    // Per-frame updates, then timers.
    void update(float dt);

    // Timescale for the dt handed to updates and timers (1 = normal).
    void setTimeScale(float s) { timeScale_ = s; }
    float getTimeScale() const { return timeScale_; }

private:
    struct Timer {
        Callback fn;
        Ref* target = nullptr;
        std::string key;
        double interval = 0;
        double delay = 0;
        double elapsed = 0;
        unsigned repeat = 0;
        unsigned fired = 0;
        bool useDelay = false;
        bool paused = false;
        bool removed = false;
    };
    struct Update {
        Node* node = nullptr;
        bool paused = false;
        bool removed = false;
    };
    Timer* findTimer(const std::string& key, const Ref* target) const;
    void removeTimer(Timer* t);
    void compact();

    std::vector<Timer*> timers_;  // in scheduling order; removed ones are deleted by compact()
    std::unordered_map<const Ref*, std::vector<Timer*>> timersByTarget_;
    std::vector<Update*> updates_;
    std::unordered_map<const Ref*, Update*> updateByNode_;
    bool updating_ = false;
    bool needsCompact_ = false;
    float timeScale_ = 1;

    mutable std::mutex taskMutex_;
    std::vector<std::function<void()>> tasks_;
};

}  // namespace petal

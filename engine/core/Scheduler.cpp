/*
 * Keeps two insertion-ordered lists, keyed timers and per-node updates, and advances both once per
 * frame, updates first; beside them a mutex-guarded queue collects closures to run later. The
 * lists own their records, while two maps index the live ones by target address. Removal takes a
 * record out of its map at once but only flags it in the list; compact() frees it, after the loops
 * when update() is in progress. Targets are raw pointers held without a reference, so they must be
 * unscheduled before they are destroyed.
 */
#include "core/Scheduler.h"

#include <algorithm>
#include <cmath>

#include "core/Node.h"

namespace petal {
namespace {
constexpr double kEps = 1e-5;  // see Action.cpp: forgives accumulated rounding, far below a frame
}

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
    for (Timer* t : timers_) delete t;
    for (Update* u : updates_) delete u;
}

Scheduler::Timer* Scheduler::findTimer(const std::string& key, const Ref* target) const {
    auto it = timersByTarget_.find(target);
    if (it == timersByTarget_.end()) return nullptr;
    for (Timer* t : it->second)
        if (!t->removed && t->key == key) return t;
    return nullptr;
}

// Outside update() this frees t before returning, so the caller must not touch t afterwards.
void Scheduler::removeTimer(Timer* t) {
    if (t->removed) return;
    t->removed = true;
    auto it = timersByTarget_.find(t->target);
    if (it != timersByTarget_.end()) {
        auto& v = it->second;
        v.erase(std::remove(v.begin(), v.end(), t), v.end());
        if (v.empty()) timersByTarget_.erase(it);
    }
    needsCompact_ = true;
    if (!updating_) compact();
}

void Scheduler::schedule(Callback fn, Ref* target, const std::string& key, float interval, unsigned repeat,
                         float delay, bool paused) {
    if (!fn) return;
    if (Timer* old = findTimer(key, target)) removeTimer(old);
    auto* t = new Timer;
    t->fn = std::move(fn);
    t->target = target;
    t->key = key;
    // Negative, NaN and infinite intervals become 0, which means every frame; a bad delay likewise
    // counts as none.
    t->interval = std::isfinite(interval) && interval > 0 ? interval : 0;
    t->delay = std::isfinite(delay) && delay > 0 ? delay : 0;
    t->useDelay = t->delay > 0;
    t->repeat = repeat;
    t->paused = target ? paused : false;
    timers_.push_back(t);
    timersByTarget_[target].push_back(t);
}

void Scheduler::unschedule(const std::string& key, Ref* target) {
    if (Timer* t = findTimer(key, target)) removeTimer(t);
}

// Covers timers only; the target's per-frame update stays until unscheduleUpdate().
void Scheduler::unscheduleAllForTarget(Ref* target) {
    auto it = timersByTarget_.find(target);
    if (it == timersByTarget_.end()) return;
    std::vector<Timer*> v;
    v.swap(it->second);
    timersByTarget_.erase(it);
    for (Timer* t : v) t->removed = true;
    needsCompact_ = true;
    if (!updating_) compact();
}

bool Scheduler::isScheduled(const std::string& key, const Ref* target) const { return findTimer(key, target) != nullptr; }

void Scheduler::scheduleUpdate(Node* node, bool paused) {
    if (!node) return;
    auto it = updateByNode_.find(node);
    if (it != updateByNode_.end()) {
        // A second call changes only the pause flag, so the node keeps its place in the update
        // order.
        it->second->paused = paused;
        return;
    }
    auto* u = new Update;
    u->node = node;
    u->paused = paused;
    updates_.push_back(u);
    updateByNode_.emplace(node, u);
}

void Scheduler::unscheduleUpdate(Node* node) {
    auto it = updateByNode_.find(node);
    if (it == updateByNode_.end()) return;
    it->second->removed = true;
    updateByNode_.erase(it);
    needsCompact_ = true;
    if (!updating_) compact();
}

// Affects only what is scheduled now; a timer added later starts with its own paused argument.
// Paused timers gather no time, so they resume where they stopped.
void Scheduler::pauseTarget(Ref* target) {
    auto it = timersByTarget_.find(target);
    if (it != timersByTarget_.end())
        for (Timer* t : it->second) t->paused = true;
    auto u = updateByNode_.find(target);
    if (u != updateByNode_.end()) u->second->paused = true;
}

void Scheduler::resumeTarget(Ref* target) {
    auto it = timersByTarget_.find(target);
    if (it != timersByTarget_.end())
        for (Timer* t : it->second) t->paused = false;
    auto u = updateByNode_.find(target);
    if (u != updateByNode_.end()) u->second->paused = false;
}

bool Scheduler::isTargetPaused(const Ref* target) const {
    auto it = timersByTarget_.find(target);
    if (it != timersByTarget_.end())
        for (Timer* t : it->second)
            if (t->paused) return true;
    auto u = updateByNode_.find(target);
    return u != updateByNode_.end() && u->second->paused;
}

void Scheduler::unscheduleAll() {
    for (Timer* t : timers_) t->removed = true;
    for (Update* u : updates_) u->removed = true;
    timersByTarget_.clear();
    updateByNode_.clear();
    needsCompact_ = true;
    if (!updating_) compact();
}

// Only the task queue is locked. The timer and update lists are not, so other threads must hand
// their work over here.
void Scheduler::post(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard<std::mutex> lock(taskMutex_);
    tasks_.push_back(std::move(fn));
}

size_t Scheduler::pendingTasks() const {
    std::lock_guard<std::mutex> lock(taskMutex_);
    return tasks_.size();
}

void Scheduler::clearTasks() {
    // Declared outside the locked block so the closures are destroyed after unlocking; a
    // destructor that posts would otherwise lock the same mutex again.
    std::vector<std::function<void()>> old;
    {
        std::lock_guard<std::mutex> lock(taskMutex_);
        old.swap(tasks_);
    }
}

void Scheduler::runTasks() {
    std::vector<std::function<void()>> run;
    {
        std::lock_guard<std::mutex> lock(taskMutex_);
        run.swap(tasks_);
    }
    for (auto& fn : run) fn();
}

void Scheduler::update(float frameDt) {
    if (updating_) return;
    updating_ = true;
    const double dt = static_cast<double>(frameDt) * static_cast<double>(timeScale_);
    const float fdt = static_cast<float>(dt);

    // The count is fixed before the loop, so entries appended by callbacks wait a frame. Indexing
    // survives the vector reallocating, and nothing shrinks it while updating_ is set.
    const size_t nu = updates_.size();
    for (size_t i = 0; i < nu; ++i) {
        Update* u = updates_[i];
        if (u->removed || u->paused) continue;
        // update() may drop the last outside reference to the node.
        ScopedRetain keep(u->node);
        u->node->update(fdt);
    }

    const size_t nt = timers_.size();
    for (size_t i = 0; i < nt; ++i) {
        Timer* t = timers_[i];
        if (t->removed || t->paused) continue;
        // With interval 0.5 and frames of 0.2, elapsed reaches 0.6 on the third frame: the
        // callback gets 0.6 and 0.1 carries over. A timer fires at most once per frame.
        t->elapsed += dt;
        const bool first = t->fired == 0;
        const double threshold = first && t->useDelay ? t->delay : t->interval;
        if (t->elapsed < threshold - kEps) continue;
        const float arg = threshold == 0 ? fdt : static_cast<float>(t->elapsed);
        // Carry the remainder, but never more than one interval (no bursts after a long frame).
        t->elapsed = threshold == 0 ? 0 : std::clamp(t->elapsed - threshold, 0.0, t->interval);
        ++t->fired;
        // fired already counts this call, so repeat 2 ends on the third.
        const bool last = t->repeat != kRepeatForever && t->fired > t->repeat;
        ScopedRetain keep(t->target);
        // Retiring the timer before the call leaves its key free, so the callback can schedule it
        // again.
        if (last) removeTimer(t);  // the Timer object lives until compact(), after this loop
        t->fn(arg);
    }

    updating_ = false;
    if (needsCompact_) compact();
}

// Shifts survivors down in place, keeping their order: A, removed B, C becomes A, C. Must not run
// inside the loops of update(), which rely on stable indices and live records.
void Scheduler::compact() {
    needsCompact_ = false;
    size_t w = 0;
    for (size_t i = 0; i < timers_.size(); ++i) {
        if (timers_[i]->removed)
            delete timers_[i];
        else
            timers_[w++] = timers_[i];
    }
    timers_.resize(w);
    w = 0;
    for (size_t i = 0; i < updates_.size(); ++i) {
        if (updates_[i]->removed)
            delete updates_[i];
        else
            updates_[w++] = updates_[i];
    }
    updates_.resize(w);
}

}  // namespace petal

#include "core/WorkQueue.h"

#include <atomic>
#include <system_error>

#include "core/Log.h"

namespace petal {

namespace {
std::atomic<bool> gThreadsAvailable{true};
}

void WorkQueue::setThreadsAvailable(bool available) { gThreadsAvailable = available; }
bool WorkQueue::threadsAvailable() { return gThreadsAvailable; }

WorkQueue::~WorkQueue() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();  // the worker leaves once the queue is empty
}

void WorkQueue::post(std::function<void()> job) {
    if (!job) return;
    bool inline_ = !gThreadsAvailable;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!inline_ && !worker_.joinable()) {
            try {
                worker_ = std::thread([this] { run(); });
            } catch (const std::system_error& e) {
                logWarn("work queue", "no worker thread (%s): jobs run in place", e.what());
                gThreadsAvailable = false;
                inline_ = true;
            }
        }
        // Jobs posted before stay in order: they run first, here.
        if (!inline_) jobs_.push_back(std::move(job));
    }
    if (inline_) {
        waitIdle();
        job();
        return;
    }
    wake_.notify_one();
}

void WorkQueue::waitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && running_ == 0; });
}

size_t WorkQueue::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return jobs_.size() + running_;
}

void WorkQueue::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
        if (jobs_.empty()) return;  // stopping, and nothing left to do
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        ++running_;
        lock.unlock();
        job();
        job = nullptr;  // whatever the job held goes on this thread, before it counts as done
        lock.lock();
        --running_;
        if (jobs_.empty() && running_ == 0) idle_.notify_all();
    }
}

}  // namespace petal

// A worker thread for slow work whose result the game needs only later (encoding and writing a
// picture file, for example): jobs run one at a time, in the order they were posted, off the game
// thread. Jobs must not touch nodes or anything else of the game thread; they hand over what they
// need (a copy, or a reference the game thread no longer uses).
//
// The thread starts with the first job. waitIdle() blocks until every job posted so far has run;
// the destructor waits the same way, so a queue that lives for the process (a function-local
// static) finishes its jobs before the process ends normally.
//
// Where the program has no threads (a browser build without them, or a thread that cannot be
// started), post() runs the job at once on the calling thread: slower, but nothing is lost.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace petal {

class WorkQueue {
public:
    WorkQueue() = default;
    ~WorkQueue();
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    void post(std::function<void()> job);
    // Blocks until every job posted before the call has run (at once when there is none).
    void waitIdle();
    // Jobs posted and not yet finished (the one running included).
    size_t pending() const;

    // Whether queues may start worker threads (default true). A host without threads sets false
    // once at start-up, before any job is posted.
    static void setThreadsAvailable(bool available);
    static bool threadsAvailable();

private:
    void run();

    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::function<void()>> jobs_;
    size_t running_ = 0;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace petal

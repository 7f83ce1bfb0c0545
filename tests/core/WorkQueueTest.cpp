// The worker queue: jobs run off the calling thread, one at a time in the order posted; waiting
// and destruction both see every job through.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "core/WorkQueue.h"

using namespace petal;

TEST(WorkQueueTest, JobsRunInOrderOffTheCallingThreadAndWaitIdleSeesThemAllDone) {
    WorkQueue queue;
    std::vector<int> order;  // touched by the worker only until waitIdle returns
    std::thread::id caller = std::this_thread::get_id(), worker;
    for (int i = 0; i < 50; ++i)
        queue.post([&order, &worker, i] {
            if (i == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the rest queue up behind
            worker = std::this_thread::get_id();
            order.push_back(i);
        });
    queue.waitIdle();
    EXPECT_EQ(queue.pending(), 0u);
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
    EXPECT_NE(worker, caller);
    queue.waitIdle();  // nothing queued: returns at once
}

TEST(WorkQueueTest, TheDestructorFinishesEveryQueuedJob) {
    std::atomic<int> done{0};
    {
        WorkQueue queue;
        for (int i = 0; i < 5; ++i)
            queue.post([&done] {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                ++done;
            });
    }
    EXPECT_EQ(done.load(), 5);
    WorkQueue unused;  // never started: nothing to join
}

TEST(WorkQueueTest, WithoutThreadsJobsRunInPlaceInOrder) {
    WorkQueue queue;
    std::vector<int> order;
    std::thread::id caller = std::this_thread::get_id(), ran;
    queue.post([&order] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        order.push_back(0);
    });
    WorkQueue::setThreadsAvailable(false);
    queue.post([&order, &ran] {  // runs after the job already queued, on this thread
        ran = std::this_thread::get_id();
        order.push_back(1);
    });
    WorkQueue::setThreadsAvailable(true);
    EXPECT_EQ(ran, caller);
    EXPECT_EQ(order, (std::vector<int>{0, 1}));
    EXPECT_EQ(queue.pending(), 0u);
}

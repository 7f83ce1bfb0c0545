/*
 * Steps a frame harness and checks which node timers, per-frame updates and posted tasks ran, how
 * often and in what order. The fixture supplies a running scene with one child node. A test
 * schedules lambdas that record into its locals, moves on by frames or seconds, then compares the
 * record. The expected numbers rest on 60 frames a second, so 0.25 s is 15 frames and 1.5 s is 90.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/Director.h"
#include "core/Node.h"
#include "core/Scheduler.h"
#include "harness/Harness.h"

using namespace petal;

namespace {

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        node = Node::create();
        scene->addChild(node);
    }
    // Declared first, so it is built before SetUp uses the director and destroyed after scene and
    // node have dropped their references.
    Harness h;
    RefPtr<Scene> scene;
    RefPtr<Node> node;
};

TEST_F(SchedulerTest, IntervalRepeatAndDelay) {
    struct Case {
        const char* what;
        float interval;
        unsigned repeat;
        float delay;
        std::vector<int> frames;  // frames (1-based) in which the timer fires, within 60
    };
    // The repeat value counts calls after the first: 2 gives three calls, 0 gives one. Without a
    // delay the first call waits one interval. With one it comes when the delay ends and the
    // interval counts from there: 0.1 s is frame 6, and 0.5 s more is frame 36.
    const Case cases[] = {
        {"every frame, 3 times", 0, 2, 0, {1, 2, 3}},
        {"every 0.25 s", 0.25f, kRepeatForever, 0, {15, 30, 45, 60}},
        {"delay 0.1 then every 0.5 s", 0.5f, kRepeatForever, 0.1f, {6, 36}},
        {"once after 0.2 s", 0, 0, 0.2f, {12}},
    };
    for (const auto& c : cases) {
        Harness fresh;
        auto s = Scene::create();
        Director::getInstance()->runWithScene(s);
        auto n = Node::create();
        s->addChild(n);
        std::vector<int> fired;
        // Captured by reference, so a callback records the frame in which it runs; a 0 would mean
        // it ran inside schedule.
        int frame = 0;
        n->schedule([&](float) { fired.push_back(frame); }, "k", c.interval, c.repeat, c.delay);
        for (frame = 1; frame <= 60; ++frame) fresh.frames(1);
        EXPECT_EQ(fired, c.frames) << c.what;
    }
}

TEST_F(SchedulerTest, ScheduleOnceAndDtSinceLastCall) {
    std::vector<float> dts;
    node->schedule([&](float dt) { dts.push_back(dt); }, "t", 0.5f);
    int once = 0;
    node->scheduleOnce([&](float) { ++once; }, 0.2f, "o");
    h.advance(1.0);
    ASSERT_EQ(dts.size(), 2u);
    // The callback gets the time since its last call, not the length of one frame.
    EXPECT_NEAR(dts[0], 0.5f, 1e-4);
    EXPECT_NEAR(dts[1], 0.5f, 1e-4);
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(node->isScheduled("o"));
    EXPECT_TRUE(node->isScheduled("t"));
}

TEST_F(SchedulerTest, CallbacksMayUnscheduleAndRemoveTheirNode) {
    int a = 0, b = 0;
    auto other = Node::create();
    scene->addChild(other);
    // Taken while node is still set: the lambda runs after node is cleared, so reading node by
    // reference would give null.
    Node* raw = node.get();
    node->schedule(
        [&, raw](float) {
            ++a;
            raw->unschedule("a");
            raw->removeFromParent();  // last reference: freed after the callback
        },
        "a");
    other->schedule([&](float) { ++b; }, "b");
    node = nullptr;
    h.frames(5);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 5);
}

TEST_F(SchedulerTest, ReschedulingAKeyReplacesIt) {
    int first = 0, second = 0;
    node->schedule([&](float) { ++first; }, "k", 0.1f);
    node->schedule([&](float) { ++second; }, "k", 0.1f);
    h.advance(0.5);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 5);
}

TEST_F(SchedulerTest, UpdateRunsBeforeTimersAndStopsWhenPaused) {
    struct Ticker : Node {
        std::vector<char>* log = nullptr;
        void update(float) override { log->push_back('u'); }
    };
    std::vector<char> log;
    auto t = makeRef<Ticker>();
    t->log = &log;
    scene->addChild(t);
    t->scheduleUpdate();
    t->schedule([&](float) { log.push_back('t'); }, "t");
    h.frames(2);
    EXPECT_EQ(log, (std::vector<char>{'u', 't', 'u', 't'}));
    t->pause();
    h.frames(2);
    // A paused node gets neither updates nor timer calls, so the four entries stay; one frame
    // after resume adds two.
    EXPECT_EQ(log.size(), 4u);
    t->resume();
    h.frames(1);
    EXPECT_EQ(log.size(), 6u);
    t->removeFromParent();
    h.frames(1);
    EXPECT_EQ(log.size(), 6u);
}

TEST_F(SchedulerTest, TasksPostedFromOtherThreadsRunAtTheStartOfTheNextFrame) {
    std::vector<int> order;
    node->schedule([&](float) { order.push_back(-1); }, "timer");
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            Director::getInstance()->getScheduler()->post([&order, i] { order.push_back(i); });
    });
    worker.join();
    // The worker has finished, so an empty list shows that post only queues.
    EXPECT_TRUE(order.empty());
    h.frames(1);
    ASSERT_EQ(order.size(), 101u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
    EXPECT_EQ(order.back(), -1);
    // A task posted by a task waits for the next frame.
    order.clear();
    Director::getInstance()->getScheduler()->post([&] {
        order.push_back(1);
        Director::getInstance()->getScheduler()->post([&] { order.push_back(2); });
    });
    h.frames(1);
    EXPECT_EQ(order, (std::vector<int>{1, -1}));
    h.frames(1);
    EXPECT_EQ(order, (std::vector<int>{1, -1, 2, -1}));
}

TEST_F(SchedulerTest, GameTimeComesFromTheFrames) {
    h.advance(1.5);
    EXPECT_EQ(h.frameCount(), 90);
    EXPECT_NEAR(Director::getInstance()->getTotalTime(), 1.5, 1e-5);
    Director::getInstance()->pause();
    int ticks = 0;
    node->schedule([&](float) { ++ticks; }, "t");
    h.frames(10);
    EXPECT_EQ(ticks, 0);
    // The ten paused frames add nothing to the total time.
    EXPECT_NEAR(Director::getInstance()->getTotalTime(), 1.5, 1e-5);
}

}  // namespace

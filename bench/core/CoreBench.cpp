// Frame cost of the action manager and of touch dispatch.
#include <benchmark/benchmark.h>

#include "core/Action.h"
#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/Node.h"

using namespace petal;

// One frame step with N running actions (one per node, each a forever-repeating sequence of
// moves, so the count stays constant).
static void BM_FrameStepRunningActions(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Director* d = Director::getInstance();
    // The director is shared by the benchmarks in this program, so each starts by resetting it.
    d->reset();
    auto scene = Scene::create();
    d->runWithScene(scene);
    for (int i = 0; i < n; ++i) {
        auto node = Node::create();
        node->setPosition(static_cast<float>(i % 700), static_cast<float>(i % 1200));
        scene->addChild(node);
        // Each round lasts 1.5 s, or 90 frames, and undoes itself: +10 then -10 in x, scale 1.5
        // then 1.0. Nodes therefore don't drift, however many iterations run.
        node->runAction(RepeatForever::create(
            Sequence::create(MoveBy::create(0.5f, {10, 0}), ScaleTo::create(0.25f, 1.5f), MoveBy::create(0.5f, {-10, 0}),
                             ScaleTo::create(0.25f, 1.0f))));
    }
    for (auto _ : state) d->stepFrame(1.0f / 60);
    // The two flags together give time per action: a frame of 200 us with 5000 actions reads as 40
    // ns.
    state.counters["ns_per_action"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                                     benchmark::Counter::kInvert);
    d->reset();
}
BENCHMARK(BM_FrameStepRunningActions)->Arg(5000)->Unit(benchmark::kMicrosecond);

// One touch (began + ended) through N scene-graph listeners, none claiming it, so every one
// of them is asked.
static void BM_TouchThroughListeners(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Director* d = Director::getInstance();
    d->reset();
    auto scene = Scene::create();
    d->runWithScene(scene);
    EventDispatcher* ev = d->getEventDispatcher();
    int asked = 0;
    for (int i = 0; i < n; ++i) {
        auto node = Node::create();
        node->setContentSize({50, 50});
        // Fills a grid of 14 columns by 25 rows, 50 apart, then starts again: node 350 lands on
        // node 0, so 1000 nodes lie up to three deep.
        node->setPosition(static_cast<float>(i % 14) * 50, static_cast<float>(i / 14 % 25) * 50);
        // Cycling through z orders 0, 1 and 2 makes drawing order differ from the order of adding.
        scene->addChild(node, i % 3);
        auto l = TouchListener::create();
        Node* raw = node.get();
        // `asked` is a local taken by reference, so no listener may be called after this function
        // returns.
        l->onTouchBegan = [&asked, raw](Touch* t, Event*) {
            ++asked;
            // The bounds test is there for its cost; `&& false` then refuses the touch even on a
            // hit, so the next listener is asked too.
            return raw->getBoundingBox().containsPoint(t->getLocation()) && false;
        };
        ev->addListenerWithSceneGraphPriority(l, node);
    }
    for (auto _ : state) {
        ev->dispatchTouchBegan(0, {360, 640});
        ev->dispatchTouchEnded(0, {360, 640});
    }
    // Keeps the count observable, so the compiler can't drop the work that feeds it.
    benchmark::DoNotOptimize(asked);
    // Began and ended count together as one pass: 50 us per iteration over 1000 listeners reads as
    // 50 ns.
    state.counters["ns_per_listener"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                                       benchmark::Counter::kInvert);
    d->reset();
}
BENCHMARK(BM_TouchThroughListeners)->Arg(1000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

// Frame times of the game under a hostile web service: the fault tests' scripted run (consent,
// home, the app wall, the map, face care, the exit wall; about 1 300 frames, 1 ms of real time
// between frames so the libcurl worker gets its turn) against each misbehaviour, and offline for
// comparison. One run per case; the counters are the main thread's time per frame: mean, 99th
// percentile and the slowest frame, in ms.
//   ./fault_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>

#include "FaultGame.h"
#include "HostileServer.h"

using namespace mivo::faults;

namespace {

void report(benchmark::State& state, FaultRun run) {
    std::vector<double> ms = run.frameMs;
    std::sort(ms.begin(), ms.end());
    double total = std::accumulate(ms.begin(), ms.end(), 0.0);
    state.SetIterationTime(total / 1000.0);
    state.counters["frames"] = static_cast<double>(ms.size());
    state.counters["mean_ms"] = ms.empty() ? 0 : total / static_cast<double>(ms.size());
    state.counters["p99_ms"] = ms.empty() ? 0 : ms[ms.size() * 99 / 100];
    state.counters["max_ms"] = ms.empty() ? 0 : ms.back();
    state.counters["max_pending"] = static_cast<double>(run.maxPending);
}

void BM_Offline(benchmark::State& state) {
    for (auto _ : state) {
        FaultGame game("");
        report(state, game.play());
    }
}
BENCHMARK(BM_Offline)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Refused(benchmark::State& state) {
    for (auto _ : state) {
        FaultGame game(HostileServer::refusedUrl());
        report(state, game.play());
    }
}
BENCHMARK(BM_Refused)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Hostile(benchmark::State& state) {
    Hostile mode = allHostile()[static_cast<size_t>(state.range(0))];
    state.SetLabel(hostileName(mode));
    for (auto _ : state) {
        HostileServer server(mode);
        FaultGame game(server.baseUrl());
        report(state, game.play());
    }
}
BENCHMARK(BM_Hostile)->DenseRange(0, 12)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

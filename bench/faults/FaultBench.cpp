// Frame times of the game under a hostile web service: the fault tests' scripted run (consent,
// home, the app wall, the map, face care, the exit wall; about 1 300 frames, 1 ms of real time
// between frames so the libcurl worker gets its turn) against each misbehaviour, and offline for
// comparison. One run per case; the counters are the main thread's time per frame: mean, 99th
// percentile and the slowest frame, in ms.
//
// BM_Walls plays the walls journey (tests/scenario/promo_walls_live.scn: the exit wall, the app
// wall scrolled, the map with its banner) and then the map until 63 s of game time, at 720 x 1280
// and 1080 x 1920, offline and against the budget modes (4096 px icons with 2 and with 40 apps a
// list, 500s, 4 MB bodies, a 404 and a 5 MB icon per list, 30 000 apps a list, 1024 px icons with
// 40 apps a list: the largest the game decodes, on the HTTP worker, and scales). Besides the frame
// times it counts the list and icon requests the service saw, the log's bytes and lines, and the
// process's peak resident memory (peak_MB means most when one case runs alone, e.g.
// --benchmark_filter='BM_Walls/1/0/'; the program's own peak, with its OpenGL stack, comes from
// bench/faults/walls). BM_Walls15Minutes plays the same with 30 000 apps a list until 15 minutes.
//   ./fault_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <string>

#include "core/Log.h"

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
    // Which frame it was (game time in s), to tell a scene's build from a network answer.
    auto slowest = std::max_element(run.frameMs.begin(), run.frameMs.end());
    state.counters["max_at_s"] = slowest == run.frameMs.end() ? 0 : static_cast<double>(slowest - run.frameMs.begin()) / 60.0;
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
BENCHMARK(BM_Hostile)->DenseRange(0, static_cast<int>(allHostile().size()) - 1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

struct WallsCase {
    const char* name;
    bool offline;
    Hostile mode;
    int apps;  // a list (0: the mode's own)
};
const WallsCase kWallsCases[] = {
    {"offline", true, Hostile::Silent, 0},
    {"huge_icon_4096:2", false, Hostile::HugeIcon4096, 2},
    {"huge_icon_4096:40", false, Hostile::HugeIcon4096, 40},
    {"status500", false, Hostile::Status500, 0},
    {"huge", false, Hostile::Huge, 0},
    {"stale_icons", false, Hostile::StaleIcons, 0},
    {"many_apps", false, Hostile::ManyApps, 0},
    {"large_icon_1024:40", false, Hostile::LargeIcon1024, 40},
};
const int kWallsSizes[][2] = {{720, 1280}, {1080, 1920}};

void playWalls(benchmark::State& state, double untilSeconds) {
    const WallsCase& c = kWallsCases[state.range(0)];
    const int* size = kWallsSizes[state.range(1)];
    state.SetLabel(std::string(c.name) + " " + std::to_string(size[0]) + "x" + std::to_string(size[1]));
    for (auto _ : state) {
        std::unique_ptr<HostileServer> server;
        if (!c.offline) server = std::make_unique<HostileServer>(c.mode, c.apps);
        FaultGame game(server ? server->baseUrl() : "", 1, size[0], size[1]);
        long long logBytes = 0, logLines = 0;
        petal::setLogSink([&](petal::LogLevel, const std::string& tag, const std::string& text) {
            logBytes += static_cast<long long>(tag.size() + text.size() + 4);
            ++logLines;
        });
        std::string error;
        FaultRun run = game.playScript(MIVO_SOURCE_DIR "/tests/scenario/promo_walls_live.scn", 0.0, error);
        const double played = static_cast<double>(run.frameMs.size()) / 60.0;
        FaultRun rest = game.playScript(MIVO_SOURCE_DIR "/bench/faults/wait.scn", std::max(0.0, untilSeconds - played), error);
        run.frameMs.insert(run.frameMs.end(), rest.frameMs.begin(), rest.frameMs.end());
        run.maxPending = std::max(run.maxPending, rest.maxPending);
        if (!error.empty()) state.SkipWithError(error.c_str());
        report(state, run);
        state.counters["game_s"] = static_cast<double>(run.frameMs.size()) / 60.0;
        state.counters["log_KB"] = static_cast<double>(logBytes) / 1024.0;
        state.counters["log_lines"] = static_cast<double>(logLines);
        state.counters["peak_MB"] = static_cast<double>(peakResidentKb()) / 1024.0;
        if (server) {
            int lists = 0, icons = 0, iconMost = 0;
            for (const auto& [path, count] : server->hits()) {
                if (path.find("appList") != std::string::npos) lists += count;
                if (path.rfind("/icon/", 0) == 0) icons += count, iconMost = std::max(iconMost, count);
            }
            state.counters["list_requests"] = lists;
            state.counters["icon_requests"] = icons;
            state.counters["one_icon_most"] = iconMost;
        }
        petal::setLogSink([](petal::LogLevel, const std::string&, const std::string&) {});
    }
}

void BM_Walls(benchmark::State& state) { playWalls(state, 63.0); }
BENCHMARK(BM_Walls)->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {0, 1}})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Walls15Minutes(benchmark::State& state) { playWalls(state, 900.0); }
BENCHMARK(BM_Walls15Minutes)->Args({6, 0})->Args({0, 0})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

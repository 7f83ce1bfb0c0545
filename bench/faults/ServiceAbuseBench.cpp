// The mivo-service program under hostile clients. Slow clients: N clients each send a byte every
// half read-timeout (5 s) while a plain GET is sent every 250 ms for 12 s; the counters are the
// GET's median and slowest answer in ms, GETs without an answer within 30 s, clients the service
// refused and its resident memory. Oversized requests: a 1 GB body or request line offered as
// fast as the service takes it; the counters are the megabytes it took and its resident memory
// before, after and at its peak, in MB.
//   ./service_abuse_bench [--benchmark_filter=SlowClients]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "HostileClient.h"

using namespace mivo::faults;

namespace {

void BM_SlowClients(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ServiceProcess service(MIVO_SERVICE_PROGRAM);
        if (!service.started()) {
            state.SkipWithError("the service did not start");
            return;
        }
        SlowClients slow(service.port(), clients, 5000);
        std::vector<double> ms;
        int unanswered = 0;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(12);
        while (std::chrono::steady_clock::now() < end) {
            TimedAnswer a = timedGet(service.port(), "/port/api/appList?type=1", 30000);
            if (a.status == "HTTP/1.1 200 OK")
                ms.push_back(a.ms);
            else
                ++unanswered;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        std::sort(ms.begin(), ms.end());
        state.SetIterationTime(ms.empty() ? 0 : ms[ms.size() / 2] / 1000.0);
        state.counters["get_median_ms"] = ms.empty() ? -1 : ms[ms.size() / 2];
        state.counters["get_max_ms"] = ms.empty() ? -1 : ms.back();
        state.counters["gets"] = static_cast<double>(ms.size());
        state.counters["unanswered"] = unanswered;
        state.counters["refused"] = slow.refused();
        state.counters["resident_mb"] = static_cast<double>(service.residentKb()) / 1024.0;
    }
}
BENCHMARK(BM_SlowClients)->Arg(0)->Arg(200)->Arg(400)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Oversized(benchmark::State& state) {
    Oversized mode = allOversized()[static_cast<size_t>(state.range(0))];
    state.SetLabel(oversizedName(mode));
    for (auto _ : state) {
        ServiceProcess service(MIVO_SERVICE_PROGRAM);
        if (!service.started()) {
            state.SkipWithError("the service did not start");
            return;
        }
        timedGet(service.port(), "/port/api/appList?type=1", 30000);
        const long before = service.residentKb();
        auto start = std::chrono::steady_clock::now();
        Offer offer = offerOversized(service.port(), mode, size_t(1) << 30);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.counters["taken_mb"] = static_cast<double>(offer.taken >> 20);
        state.counters["before_mb"] = static_cast<double>(before) / 1024.0;
        state.counters["after_mb"] = static_cast<double>(service.residentKb()) / 1024.0;
        state.counters["peak_mb"] = static_cast<double>(service.peakKb()) / 1024.0;
    }
}
BENCHMARK(BM_Oversized)->DenseRange(0, 2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

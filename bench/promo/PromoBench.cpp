// The cost of the app-list service on the main thread:
//  - BM_ListResponse/<apps>: handling one list response (parse, installed and duplicate checks,
//    the log lines, the badge positions of the popular list), for a normal body of 40 apps and for
//    bodies of 4 MB: about 18 000 apps with real-looking fields, and about 150 000 tiny apps.
//    Log lines are formatted and dropped by the sink (the platform log's own cost is not counted).
//  - BM_PumpTick/<apps>: one tick of the icon pump when every icon is there (the steady state
//    for the rest of the process), for the demo's 44 apps and for 4 MB worth of apps.
//  - BM_PumpTickThroughTheScene: the same 44 apps, one frame of a scene holding only the pump node
//    (the pump's action, its wait and its call).
//   ./promo_bench
#include <benchmark/benchmark.h>

#include <string>

#include "app/MivoConfig.h"
#include "core/Director.h"
#include "core/Log.h"
#include "core/Node.h"
#include "net/HttpClient.h"
#include "net/fake/FakeTransport.h"
#include "promo/AppManager.h"
#include "state/MivoData.h"

using namespace petal;

namespace {

void setUp() {
    static bool ready = [] {
        setLogSink([](LogLevel, const std::string&, const std::string&) {});
        Director::getInstance()->runWithScene(Scene::create());
        HttpClient::setInstance(std::make_unique<HttpClient>(std::make_unique<FakeTransport>()));
        MivoConfig::setServiceUrl("http://service.test");
        MivoData::getInstance()->setAppList({"com.petalplay.salon", "com.petalplay.dolls", "com.other.game"});
        return true;
    }();
    (void)ready;
}

// A list body of about `bytes` bytes (or `count` apps when bytes is 0); `tiny` apps carry only a link.
std::string listBody(size_t count, size_t bytes, bool tiny) {
    std::string body = R"({"code":200,"msg":"ok","data":{"type":5,"apps":[)";
    for (size_t i = 0; bytes ? body.size() < bytes - 300 : i < count; ++i) {
        if (i) body += ",";
        std::string n = std::to_string(i);
        if (tiny) {
            body += "{\"app_link\":\"" + n + "\"}";
            continue;
        }
        body += "{\"app_id\":" + n + ",\"app_name\":\"Princess Salon " + n +
                "\",\"app_link\":\"https://apps.example.com/details?id=com.petalplay.app" + n +
                "\",\"app_image\":\"https://promo.example.com/icons/app" + n +
                ".png\",\"ac_image1\":\"https://promo.example.com/promo/app" + n +
                "_1.png\",\"ac_image2\":\"https://promo.example.com/promo/app" + n + "_2.png\"}";
    }
    return body + "]}}";
}

HttpResponse okResponse(const char* tag, const std::string& body) {
    HttpResponse r;
    r.tag = tag;
    r.succeeded = true;
    r.statusCode = 200;
    r.body.assign(body.begin(), body.end());
    return r;
}

void BM_ListResponse(benchmark::State& state, std::string body) {
    setUp();
    HttpResponse response = okResponse("http_huobao_app", body);
    size_t kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        AppManager::resetInstance();
        AppManager* apps = AppManager::getInstance();
        state.ResumeTiming();
        apps->onResponseCallback(response);
        kept = apps->getHuoBaoList().size();
    }
    state.counters["apps"] = static_cast<double>(kept);
    state.counters["body_MB"] = static_cast<double>(body.size()) / (1024.0 * 1024.0);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK_CAPTURE(BM_ListResponse, normal_40, listBody(40, 0, false))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ListResponse, body_4MB, listBody(0, 4 * 1024 * 1024, false))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListResponse, body_4MB_tiny_apps, listBody(0, 4 * 1024 * 1024, true))
    ->Unit(benchmark::kMillisecond);

// Loads the three lists with the given popular body and gives every app an icon.
AppManager* loadedWithIcons(const std::string& popular) {
    AppManager::resetInstance();
    AppManager* apps = AppManager::getInstance();
    apps->onResponseCallback(okResponse("http_tuichu_app", listBody(12, 0, false)));
    apps->onResponseCallback(okResponse("http_xin_app", listBody(12, 0, false)));
    apps->onResponseCallback(okResponse("http_huobao_app", popular));
    RefPtr<Image> icon = Image::create(4, 4);
    const char* prefixes[] = {"tuichu_", "xin_", "huobao_"};
    const std::vector<APP_TYPE>* lists[] = {&apps->getTuiChuList(), &apps->getXinList(), &apps->getHuoBaoList()};
    std::string png;
    { auto bytes = icon->encodePNG(); png.assign(bytes.begin(), bytes.end()); }
    for (int l = 0; l < 3; ++l)
        for (const APP_TYPE& a : *lists[l]) {
            if (a.icon) continue;
            apps->onResponseCallbackApp(okResponse((prefixes[l] + a.app_name).c_str(), png));
        }
    return apps;
}

void BM_PumpTick(benchmark::State& state, std::string popular) {
    setUp();
    AppManager* apps = loadedWithIcons(popular);
    size_t requests = HttpClient::getInstance()->getPendingCount();
    for (auto _ : state) apps->onIconPump();
    if (HttpClient::getInstance()->getPendingCount() != requests) state.SkipWithError("the pump asked for an icon");
    state.counters["apps"] = static_cast<double>(apps->getTuiChuList().size() + apps->getXinList().size() +
                                                 apps->getHuoBaoList().size());
}
BENCHMARK_CAPTURE(BM_PumpTick, demo_44, listBody(20, 0, false))->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_PumpTick, body_4MB, listBody(0, 4 * 1024 * 1024, false))->Unit(benchmark::kMicrosecond);

void BM_PumpTickThroughTheScene(benchmark::State& state) {
    setUp();
    loadedWithIcons(listBody(20, 0, false));
    Director* director = Director::getInstance();
    if (!director->getRunningScene()->getChildByName(AppManager::kPumpNodeName)) {
        state.SkipWithError("no pump");
        return;
    }
    // One frame of 0.02 s: the pump's wait runs out every frame.
    for (auto _ : state) director->stepFrame(AppManager::kPumpInterval);
}
BENCHMARK(BM_PumpTickThroughTheScene)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();

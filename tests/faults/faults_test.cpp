// A hostile web service on the loopback address: the HTTP client's verdict on every kind of
// misbehaviour, and the game played through a fixed script against each, which must see what it
// sees offline: the same scenes frame by frame and the same buttons on screen, the policy page's and the app
// wall's spinners while their data is missing, a bounded number of
// requests in flight, memory that does not take in the hostile bodies, failed lists asked again,
// and nothing written outside the data folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>

#include "FaultGame.h"
#include "HostileServer.h"
#include "SanitizerBuild.h"
#include "net/HttpClient.h"
#include "net/curl/CurlTransport.h"

using namespace mivo::faults;
using namespace petal;
namespace fs = std::filesystem;

namespace {

constexpr long kGrowthRoomKb = (kAddressSanitizer ? 160 : 64) * 1024;

struct Verdict {
    bool succeeded;  // the client hands the body over
};

// The modes whose lists and policy text are good (their icons misbehave, or the lists are long).
bool servesGoodLists(Hostile mode) {
    switch (mode) {
        case Hostile::BrokenIcon:
        case Hostile::HugeIcon:
        case Hostile::HugeIcon4096:
        case Hostile::LargeIcon1024:
        case Hostile::ManyApps:
        case Hostile::StaleIcons:
            return true;
        default:
            return false;
    }
}

Verdict expected(Hostile mode) {
    switch (mode) {
        case Hostile::Garbage:
        case Hostile::WrongShape:
        case Hostile::DeepNesting:
        case Hostile::HugeStrings:
            return {true};  // well-formed HTTP: the readers above judge the body
        default:
            return {servesGoodLists(mode)};
    }
}

// One GET through the libcurl transport with short limits, its callback run on this thread.
HttpResponse fetch(const std::string& url, std::chrono::milliseconds& took) {
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::function<void()>> tasks;
    HttpClient client(makeCurlTransport(), [&](std::function<void()> task) {
        std::lock_guard<std::mutex> lock(m);
        tasks.push_back(std::move(task));
        cv.notify_all();
    });
    HttpLimits limits;
    limits.connectTimeoutMs = 1500;
    limits.totalTimeoutMs = 2500;
    client.setLimits(limits);
    HttpResponse got;
    int calls = 0;
    auto start = std::chrono::steady_clock::now();
    client.send({url, "fault", [&](const HttpResponse& r) {
                     got = r;
                     ++calls;
                 }});
    auto deadline = start + std::chrono::seconds(10);
    while (calls == 0 && std::chrono::steady_clock::now() < deadline) {
        std::unique_lock<std::mutex> lock(m);
        cv.wait_until(lock, deadline, [&] { return !tasks.empty(); });
        while (!tasks.empty()) {
            auto task = std::move(tasks.front());
            tasks.pop_front();
            lock.unlock();
            task();
            lock.lock();
        }
    }
    took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(calls, 1) << url;
    return got;
}

class HostileTransport : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileTransport, EveryAnswerIsJudgedWithinTheLimits) {
    HostileServer server(GetParam());
    std::string path = servesGoodLists(GetParam()) ? "/icon/1.png" : "/port/api/appList?type=1";
    std::chrono::milliseconds took{};
    HttpResponse r = fetch(server.baseUrl() + path, took);
    EXPECT_EQ(r.succeeded, expected(GetParam()).succeeded) << r.errorText;
    if (!r.succeeded) {
        EXPECT_FALSE(r.errorText.empty());
    }
    EXPECT_LE(r.body.size(), HttpLimits{}.maxBodyBytes);
    EXPECT_LT(took.count(), 2500 + 1500);  // the total limit, and some slack for a loaded machine
    // A redirect off http(s) is never followed: nothing of the local file comes back.
    EXPECT_EQ(r.bodyText().find("root:"), std::string::npos);
    // A 100 MB answer is cut off early, not read to the end.
    EXPECT_LT(server.bytesSent(), 40LL * 1024 * 1024);
}

INSTANTIATE_TEST_SUITE_P(Modes, HostileTransport, ::testing::ValuesIn(allHostile()),
                         [](const auto& info) { return std::string(hostileName(info.param)); });

TEST(HostileTransportRefused, AConnectionRefusedFailsAtOnce) {
    std::chrono::milliseconds took{};
    HttpResponse r = fetch(HostileServer::refusedUrl() + "/port/api/appList?type=1", took);
    EXPECT_FALSE(r.succeeded);
    EXPECT_FALSE(r.errorText.empty());
}

// Folders the game must not write into: the working folder and the home and XDG folders.
class Sandbox {
public:
    Sandbox() {
        char pattern[] = "/tmp/mivo-faults-sandbox-XXXXXX";
        root_ = mkdtemp(pattern);
        for (const char* d : {"cwd", "home", "xdg_data", "xdg_cache", "xdg_config"}) fs::create_directories(root_ / d);
        old_ = fs::current_path();
        fs::current_path(root_ / "cwd");
        setenv("HOME", (root_ / "home").c_str(), 1);
        setenv("XDG_DATA_HOME", (root_ / "xdg_data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (root_ / "xdg_cache").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "xdg_config").c_str(), 1);
    }
    ~Sandbox() {
        fs::current_path(old_);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    // Every file written under the sandbox.
    std::vector<std::string> written() const {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(root_))
            if (!e.is_directory()) out.push_back(e.path().string());
        return out;
    }

private:
    fs::path root_, old_;
};

std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (!e.is_directory()) out.push_back(fs::relative(e.path(), dir).string());
    return out;
}

FaultRun playOffline() {
    FaultGame game("");
    return game.play();
}

// Where in the two runs the scenes first differ, for the failure message.
std::string firstDifference(const FaultRun& a, const FaultRun& b) {
    for (size_t i = 0; i < std::min(a.scenes.size(), b.scenes.size()); ++i)
        if (a.scenes[i] != b.scenes[i]) return "frame " + std::to_string(i) + ": " + a.scenes[i] + " / " + b.scenes[i];
    return "lengths " + std::to_string(a.scenes.size()) + " / " + std::to_string(b.scenes.size());
}

class HostileGame : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileGame, PlaysAsOffline) {
    const FaultRun offline = playOffline();
    ASSERT_TRUE(std::find(offline.scenes.begin(), offline.scenes.end(), "SCENE_MASK") != offline.scenes.end())
        << "the script no longer reaches face care";
    ASSERT_EQ(std::count(offline.touched.begin(), offline.touched.end(), false), 0) << "a scripted button is missing";
    Sandbox sandbox;
    HostileServer server(GetParam());
    FaultRun run;
    std::vector<std::string> data;
    {
        FaultGame game(server.baseUrl());
        run = game.play();
        data = filesIn(game.dataDir());
    }
    EXPECT_EQ(run.scenes, offline.scenes) << firstDifference(run, offline);
    EXPECT_EQ(run.touched, offline.touched);
    // The policy page's spinner turns while its text is missing (offline too); only the modes
    // whose policy answer is good show the text instead.
    EXPECT_TRUE(offline.policySpinner);
    // (the policy is asked for after the lists, and the HTTP worker parses ManyApps' three 3 MB
    // lists first, which takes it seconds in a sanitizer build: whether the text is in when the
    // script looks depends on the machine)
    const bool policyArrives = servesGoodLists(GetParam()) || GetParam() == Hostile::HugeStrings;
    if (GetParam() != Hostile::ManyApps) {
        EXPECT_EQ(run.policySpinner, !policyArrives);
    }
    // The same for the app wall, whose lists only the icon modes answer well.
    EXPECT_TRUE(offline.appWallSpinner);
    const bool listsArrive = servesGoodLists(GetParam()) || GetParam() == Hostile::HugeStrings;
    // (the wall fills its slots in turn: the new-apps list's first icon, which StaleIcons never
    // delivers, keeps its spinner turning; 30 000 apps a list take the HTTP worker seconds to parse
    // in a sanitizer build, so whether ManyApps' first icon is in after 2 s depends on the machine)
    if (GetParam() != Hostile::ManyApps) {
        EXPECT_EQ(run.appWallSpinner, !listsArrive || GetParam() == Hostile::StaleIcons);
    }
    if (servesGoodLists(GetParam())) {
        EXPECT_GE(server.hitsStartingWith("/icon/"), 3) << "the good lists' icons were not asked for";
        // A list keeps at most 60 apps, so at most 180 icons are ever fetched; an icon that
        // arrived (also one refused for its size, or one that does not decode) is never asked
        // again, and one that fails backs off (0 s, at once, then 1, 2, 4, 8 s ... apart: at most
        // 7 requests in the run's 22 s of game time).
        EXPECT_LE(server.hitsStartingWith("/icon/"), 180 + 2 * 3 * 7);
        for (const auto& [path, count] : server.hits()) {
            if (path.rfind("/icon/", 0) != 0) continue;
            const bool failing = GetParam() == Hostile::StaleIcons &&
                                 (path.size() > 6 && (path.compare(path.size() - 6, 6, "_0.png") == 0 ||
                                                      path.compare(path.size() - 6, 6, "_1.png") == 0));
            if (failing) {
                EXPECT_GE(count, 3) << path << ": a failed icon is asked for again";
                EXPECT_LE(count, 7) << path << ": a failing icon backs off";
            } else {
                EXPECT_EQ(count, 1) << path;
            }
        }
    }
    if (GetParam() == Hostile::StaleIcons) {
        // The failing icons did not hold the pump: the other icons of their lists arrived.
        EXPECT_GE(server.hitsStartingWith("/icon/1_"), 6);
        EXPECT_GE(server.hitsStartingWith("/icon/5_2"), 1);
    }
    // Three lists, the policy text and one icon at a time, each asked again at most once at a time.
    EXPECT_LE(run.maxPending, 8u);
    // The hostile bodies are not held (a 100 MB answer, 200 000 levels of nesting, 1 MB strings).
    // (compared with the offline run's growth, with more room under the sanitizers, whose quarantine
    // keeps freed memory resident; a 100 MB body held would still show in the default build)
    // The policy page shows its 1 MB text whole (about 23 MB laid out; the walls cut app names to
    // what a slot shows), so that case has a room of its own.
    const long room = GetParam() == Hostile::HugeStrings ? kGrowthRoomKb + 48 * 1024 : kGrowthRoomKb;
    EXPECT_LT(run.residentGrowthKb, std::max(0L, offline.residentGrowthKb) + room)
        << "offline " << offline.residentGrowthKb << " KB";
    std::printf("resident growth %ld KB, offline %ld KB\n", run.residentGrowthKb, offline.residentGrowthKb);
    EXPECT_EQ(sandbox.written(), std::vector<std::string>{});
    for (const auto& f : data) EXPECT_EQ(f.rfind("settings.json", 0), 0u) << f;
    // A list whose request failed is asked again, backing off: at once, then 1, 2, 4, 8, 16 s
    // apart (each within 20 %), so 5 to 7 requests in the run's 22 s of game time; one that
    // arrived, whatever its body, is not asked again; one never answered stays one request.
    const bool fails = !expected(GetParam()).succeeded;
    const bool answers = GetParam() != Hostile::Silent && GetParam() != Hostile::Drip;
    for (const char* type : {"type=1", "type=2", "type=5"}) {
        int hits = server.hitsStartingWith(std::string("/port/api/appList?") + type);
        if (fails && answers) {
            EXPECT_GE(hits, 3) << type;
            EXPECT_LE(hits, 7) << type << ": a failing list backs off";
        } else {
            EXPECT_EQ(hits, 1) << type;
        }
    }
    // The open policy page keeps asking while its request fails.
    if (fails && answers) {
        EXPECT_GE(server.hitsStartingWith("/port/api/protocal"), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, HostileGame, ::testing::ValuesIn(allHostile()),
                         [](const auto& info) { return std::string(hostileName(info.param)); });

TEST(HostileGameRefused, PlaysAsOffline) {
    const FaultRun offline = playOffline();
    FaultGame game(HostileServer::refusedUrl());
    FaultRun run = game.play();
    EXPECT_EQ(run.scenes, offline.scenes) << firstDifference(run, offline);
    EXPECT_EQ(run.touched, offline.touched);
    EXPECT_TRUE(run.policySpinner);
    EXPECT_TRUE(run.appWallSpinner);
}

}  // namespace

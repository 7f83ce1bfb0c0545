// The soak: a seeded random-touch driver plays the whole game headless for a budget of game time
// (taps, drags, swipes and back presses, weighted toward the named nodes on screen: the buttons and
// the tools), relaunching when the game asks to exit. The app lists and icons are answered from the
// demo catalogue. It must not crash, trip a sanitizer or leak (the sanitizer build checks those); it
// prints its figures per round of game time, and with MIVO_SOAK_FLAT=1 (set by scripts/soak on a
// Release build, where memory figures mean something) checks that memory stays flat: the median of
// the peak resident memory of the last third of the rounds stays within 30 % of the median of the
// first third's (one round or one spike cannot fail it; growth over the run does).
//
// Environment: MIVO_SOAK_SECONDS (game time, default 180), MIVO_SOAK_ROUND (seconds of a round,
// default 60), MIVO_SOAK_SEED (default 1), MIVO_SOAK_FLAT, MIVO_SOAK_REPORT (a file the figures are
// also written to).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/Director.h"
#include "core/Log.h"
#include "net/fake/FakeTransport.h"
#include "state/MivoData.h"
#include "support/GameFixture.h"

using namespace petal;

namespace {

double envNumber(const char* name, double fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    double d = std::strtod(v, &end);
    return (end && *end == '\0' && d > 0) ? d : fallback;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

long residentKb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Target {
    Node* node;
    Rect box;
};

// The flatness verdict on the rounds' peak resident sizes: the median of the first third of the
// rounds (at least one) against the median of the last third.
struct Flatness {
    long firstKb = 0, lastKb = 0;
    size_t rounds = 0;  // in each third
    bool flat = true;
};

long median(std::vector<long> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

Flatness judgeFlatness(const std::vector<long>& peaks) {
    Flatness f;
    if (peaks.size() < 2) return f;
    f.rounds = std::max<size_t>(1, peaks.size() / 3);
    f.firstKb = median(std::vector<long>(peaks.begin(), peaks.begin() + static_cast<long>(f.rounds)));
    f.lastKb = median(std::vector<long>(peaks.end() - static_cast<long>(f.rounds), peaks.end()));
    f.flat = f.lastKb <= f.firstKb * 13 / 10;
    return f;
}

TEST(SoakFlatness, SpikesAndALowFirstRoundPassGrowthFails) {
    auto series = [](size_t n, auto kbOfRound) {
        std::vector<long> v;
        for (size_t i = 0; i < n; ++i) v.push_back(kbOfRound(i));
        return v;
    };
    struct Case {
        const char* what;
        std::vector<long> peaks;
        bool flat;
    } cases[] = {
        {"one round", {40000}, true},
        {"flat at 48-49 MB after a first round of 37 MB, two spikes",
         series(1388, [](size_t i) { return i == 0 ? 37000L : (i == 400 || i == 900) ? 64000L : 48000L + long(i % 3) * 500; }),
         true},
        {"two rounds, the second 50 % up", {40000, 60000}, false},
        {"growing by 20 KB a round", series(1388, [](size_t i) { return 48000L + long(i) * 20; }), false},
        {"ten rounds of three minutes, growing by 8 % a round", series(10, [](size_t i) { return long(40000 * (1 + 0.08 * double(i))); }), false},
        {"ten rounds, flat with a slow start", {36000, 45000, 46000, 46500, 46000, 47000, 46000, 46800, 46500, 46900}, true},
    };
    for (const auto& c : cases) {
        Flatness f = judgeFlatness(c.peaks);
        EXPECT_EQ(f.flat, c.flat) << c.what << ": first " << f.firstKb << " KB, last " << f.lastKb << " KB over " << f.rounds
                                  << " rounds";
    }
}

class SoakTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The fixture keeps every log line; a long run counts them instead.
        setLogSink([this](LogLevel level, const std::string&, const std::string&) {
            ++logLines_;
            if (level == LogLevel::Error) ++errorLines_;
        });
        applists_ = {readFile(std::string(MIVO_DEMO_DIR) + "/applist-1.json"),
                     readFile(std::string(MIVO_DEMO_DIR) + "/applist-2.json"),
                     readFile(std::string(MIVO_DEMO_DIR) + "/applist-5.json")};
        icon_ = readFile(std::string(MIVO_TEST_ASSETS) + "/" + MIVO_SOAK_ICON);
    }

    // The demo catalogue's lists by tag, an icon for every other request.
    void answerNetwork() {
        FakeTransport& net = http();
        net.setRecording(false);
        net.answerTag("http_tuichu_app", FakeReply::ok(applists_[0], 0.3));
        net.answerTag("http_xin_app", FakeReply::ok(applists_[1], 0.3));
        net.answerTag("http_huobao_app", FakeReply::ok(applists_[2], 0.3));
        net.setFallback(icon_.empty() ? FakeReply::failure("no icon") : FakeReply::ok(icon_, 0.05));
    }

    void launch(bool first) {
        if (first) {
            boot();
        } else {
            relaunch();
            ++relaunches_;
        }
        answerNetwork();
    }

    static void openStages() {
        MivoData* data = MivoData::getInstance();
        data->finishFaceCare();
        data->enterMakeupStage();
        data->enterDressStage();
    }

    // Visible named nodes inside the window that are not backgrounds (under 60 % of the window).
    void collect(Node* node, std::vector<Target>& out) {
        if (!node->isVisible()) return;
        for (const auto& child : node->getChildren()) collect(child.get(), out);
        if (node->getName().empty()) return;
        Rect box = node->getWorldBoundingBox();
        Size win = Director::getInstance()->getWinSize();
        float area = box.size.width * box.size.height;
        if (area <= 1.0f || area > 0.6f * win.width * win.height) return;
        float cx = box.origin.x + box.size.width * 0.5f, cy = box.origin.y + box.size.height * 0.5f;
        if (cx < 0 || cy < 0 || cx >= win.width || cy >= win.height) return;
        out.push_back({node, box});
    }

    Vec2 inside(const Rect& box) {
        std::uniform_real_distribution<float> u(0.3f, 0.7f);
        return Vec2(box.origin.x + box.size.width * u(rng_), box.origin.y + box.size.height * u(rng_));
    }

    Vec2 anywhere() {
        Size win = Director::getInstance()->getWinSize();
        std::uniform_real_distribution<float> x(1.0f, win.width - 1.0f), y(1.0f, win.height - 1.0f);
        return Vec2(x(rng_), y(rng_));
    }

    // One random action, then a random pause.
    void act() {
        std::vector<Target> targets;
        if (Node* scene = runningScene()) collect(scene, targets);
        std::uniform_int_distribution<int> pct(0, 99);
        int roll = pct(rng_);
        auto pick = [&]() -> const Target& {
            std::uniform_int_distribution<size_t> i(0, targets.size() - 1);
            return targets[i(rng_)];
        };
        std::uniform_real_distribution<float> seconds(0.1f, 0.8f);
        // The buttons that lead on (home's start, the map's stages, a stage's next), as a player
        // who wants to play rather than browse the walls.
        std::vector<Node*> onward;
        for (const char* path : {"start", "mask", "makeup", "dressup", "show", "nextBtn"})
            if (Node* n = find(path)) onward.push_back(n);
        if (!onward.empty() && roll < 15) {
            std::uniform_int_distribution<size_t> i(0, onward.size() - 1);
            tapWorld(inside(onward[i(rng_)]->getWorldBoundingBox()));
            ++counts_["tap an onward button"];
        } else if (!targets.empty() && roll < 55) {
            tapWorld(inside(pick().box));
            ++counts_["tap a named node"];
        } else if (!targets.empty() && roll < 70) {
            // A tool dragged onto another node (the face, a slot) or anywhere.
            Vec2 from = inside(pick().box);
            Vec2 to = pct(rng_) < 60 ? inside(pick().box) : anywhere();
            dragWorld(from, to, seconds(rng_));
            ++counts_["drag from a named node"];
        } else if (roll < 80) {
            tapWorld(anywhere());
            ++counts_["tap anywhere"];
        } else if (roll < 90) {
            dragWorld(anywhere(), anywhere(), 0.1f);
            ++counts_["swipe"];
        } else if (roll < 95) {
            pressBack();
            ++counts_["back"];
        } else {
            std::uniform_real_distribution<float> idle(0.5f, 3.0f);
            advance(idle(rng_));
            ++counts_["idle"];
        }
        std::uniform_real_distribution<float> pause(0.05f, 0.6f);
        advance(pause(rng_));
    }

    // Frames stepped since the start, across relaunches (which reset the director's count).
    int frameCount() {
        uint64_t now = Director::getInstance()->getFrameCount();
        total_ += static_cast<int>(now >= seen_ ? now - seen_ : now);
        seen_ = now;
        return total_;
    }

    int total_ = 0;
    uint64_t seen_ = 0;
    unsigned long logLines_ = 0, errorLines_ = 0;
    int relaunches_ = 0;
    std::mt19937 rng_;
    std::map<std::string, long> counts_;
    std::vector<std::string> applists_;
    std::string icon_;
};

TEST_F(SoakTest, RandomTouchesAcrossTheGame) {
    const double budget = envNumber("MIVO_SOAK_SECONDS", 180);
    const double round = envNumber("MIVO_SOAK_ROUND", 60);
    const unsigned seed = static_cast<unsigned>(envNumber("MIVO_SOAK_SEED", 1));
    const bool checkFlat = std::getenv("MIVO_SOAK_FLAT") && std::string(std::getenv("MIVO_SOAK_FLAT")) == "1";
    rng_.seed(seed);
    launch(true);
    openStages();

    const int budgetFrames = static_cast<int>(budget * 60);
    const int roundFrames = std::max(60, static_cast<int>(round * 60));
    std::map<std::string, long> sceneFrames;
    std::vector<long> rss;  // the peak resident size of each round
    long roundPeak = 0;
    std::ostringstream report;
    report << "soak: seed " << seed << ", " << budget << " s of game time, rounds of " << round << " s\n";
    int nextRound = roundFrames, lastFrame = 0;
    std::string lastScene = scene();
    int sceneSince = 0;
    while (frameCount() < budgetFrames) {
        act();
        std::string now = scene();
        sceneFrames[now] += frameCount() - lastFrame;
        lastFrame = frameCount();
        if (now != lastScene) {
            lastScene = now;
            sceneSince = frameCount();
        } else if (frameCount() - sceneSince > 90 * 60) {
            // Three minutes in one scene: the back key, as a player would.
            pressBack();
            sceneSince = frameCount();
        }
        if (host().count("onExit") > 0 || Director::getInstance()->isEndRequested()) {
            launch(false);
            if (rss.size() % 2 == 0) openStages();  // as the round began
            lastScene = scene();
        }
        host().clear();
        roundPeak = std::max(roundPeak, residentKb());
        if (frameCount() >= nextRound) {
            rss.push_back(roundPeak);
            roundPeak = 0;
            report << "round " << rss.size() << ": " << frameCount() / 60 << " s, peak resident " << rss.back() / 1024
                   << " MB (" << rss.back() << " KB), scenes";
            for (const auto& [name, n] : sceneFrames) report << " " << name << "=" << n / 60 << "s";
            report << "\n";
            nextRound += roundFrames;
            // Every round starts from a new launch with the same data folder; every other one (the first
            // included) with the stages open, as for a player who finished them (so all scenes see touches while
            // a stage cannot be finished by random play).
            launch(false);
            if (rss.size() % 2 == 0) openStages();
            lastScene = scene();
        }
    }
    report << "actions:";
    for (const auto& [name, n] : counts_) report << " " << name << "=" << n;
    report << "\nrelaunches " << relaunches_ << ", log lines " << logLines_ << " (errors " << errorLines_ << ")\n";
    if (!rss.empty()) {
        long peak = *std::max_element(rss.begin(), rss.end());
        Flatness f = judgeFlatness(rss);
        report << "peak resident in the first round " << rss.front() / 1024 << " MB, in the later rounds "
               << (rss.size() > 1 ? *std::max_element(rss.begin() + 1, rss.end()) : peak) / 1024
               << " MB; median of the first " << f.rounds << " rounds " << f.firstKb / 1024 << " MB, of the last "
               << f.rounds << " " << f.lastKb / 1024 << " MB\n";
    }
    std::printf("%s", report.str().c_str());
    if (const char* path = std::getenv("MIVO_SOAK_REPORT")) std::ofstream(path) << report.str();

    // The driver reached past the front screens (else it tested little).
    EXPECT_GT(sceneFrames["SCENE_MAP"], 0);
    if (checkFlat && rss.size() > 1) {
        Flatness f = judgeFlatness(rss);
        EXPECT_TRUE(f.flat) << "the last " << f.rounds << " rounds' median peak " << f.lastKb / 1024
                            << " MB is over 130 % of the first " << f.rounds << " rounds' " << f.firstKb / 1024 << " MB";
    }
}

}  // namespace

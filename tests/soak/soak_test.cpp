// The soak: a seeded random-touch driver plays the whole game headless for a budget of game time
// (taps, drags, swipes and back presses, weighted toward the named nodes on screen: the buttons and
// the tools), relaunching when the game asks to exit. The app lists and icons are answered from the
// demo catalogue. It must not crash, trip a sanitizer or leak (the sanitizer build checks those); it
// prints its figures per round of game time, and with MIVO_SOAK_FLAT=1 (set by scripts/soak on a
// Release build, where memory figures mean something) checks that the peak resident memory of every
// round stays within 30 % of the first round's.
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
                   << " MB, scenes";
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
        report << "peak resident in the first round " << rss.front() / 1024 << " MB, in the later rounds "
               << (rss.size() > 1 ? *std::max_element(rss.begin() + 1, rss.end()) : peak) / 1024 << " MB\n";
    }
    std::printf("%s", report.str().c_str());
    if (const char* path = std::getenv("MIVO_SOAK_REPORT")) std::ofstream(path) << report.str();

    // The driver reached past the front screens (else it tested little).
    EXPECT_GT(sceneFrames["SCENE_MAP"], 0);
    if (checkFlat && rss.size() > 1) {
        for (size_t i = 1; i < rss.size(); ++i)
            EXPECT_LE(rss[i], rss.front() * 13 / 10) << "round " << i + 1 << " resident " << rss[i] / 1024
                                                     << " MB, after the first round " << rss.front() / 1024 << " MB";
    }
}

}  // namespace

// --watch on the game fixture: a picture of the pack changed on disk reaches the running game
// through the kernel's notification, the scene is built again with the new picture and the game
// state kept; a pack broken mid-edit keeps the last good scene and says what the lint found.
#include "ArtPackWatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/GameFixture.h"
#include "core/FileUtils.h"
#include "render/Sprite.h"
#include "state/MivoData.h"

namespace fs = std::filesystem;
using namespace petal;
using mivo::ArtPackWatch;

namespace {

class ArtPackWatchTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        char tmpl[] = "/tmp/mivo-watch-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        pack_ = fs::path(tmpl) / "pack";
        fs::copy(MIVO_ASSETS, pack_, fs::copy_options::recursive);
    }
    void TearDown() override {
        GameFixture::TearDown();
        fs::remove_all(pack_.parent_path());
    }

    // Steps frames and the watch until it rebuilds the scene or `seconds` of real time pass.
    bool stepUntilRebuilt(ArtPackWatch& watch, double seconds) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            frames(1);
            double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
            if (watch.update(now)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // The game on the copy of the pack, a second launch (the consent stored), at home.
    void bootOnTheCopy() {
        GameBootOptions options;
        options.consent = true;
        setUpPlatform(options);
        FileUtils::getInstance()->setResourceRoot(pack_.string());
        boot(options);
        advance(4);
    }

    // The file replaced the way an editor saves: written beside it, then renamed over it.
    void replace(const std::string& rel, const std::string& content) {
        fs::path tmp = pack_ / (rel + ".part");
        std::ofstream(tmp, std::ios::binary) << content;
        fs::rename(tmp, pack_ / rel);
    }
    std::string read(const std::string& rel) {
        std::ifstream in(pack_ / rel, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path pack_;
};

TEST_F(ArtPackWatchTest, AChangedPictureRebuildsTheSceneWithItAndKeepsTheGame) {
    bootOnTheCopy();
    ASSERT_EQ(scene(), "SCENE_HOME");
    auto* title = dynamic_cast<Sprite*>(find("title"));
    ASSERT_NE(title, nullptr);
    RefPtr<Node> keptTitle(title);  // so that a node built again cannot take its address
    ASSERT_NE(title->getTexture(), nullptr);
    int oldWidth = title->getTexture()->getWidth();

    ArtPackWatch watch;
    std::string error;
    ASSERT_TRUE(watch.start(pack_.string(), error)) << error;
    EXPECT_FALSE(stepUntilRebuilt(watch, 0.3)) << "nothing changed yet";

    // The title picture becomes the start button's (another size).
    std::string start = read("home/start.png");
    replace("home/title.png", start);
    ASSERT_TRUE(stepUntilRebuilt(watch, 5)) << "the change never reached the game";
    auto* rebuilt = dynamic_cast<Sprite*>(find("title"));
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(rebuilt, title) << "the scene was built again";
    ASSERT_NE(rebuilt->getTexture(), nullptr);
    auto* button = dynamic_cast<Sprite*>(find("start"));
    ASSERT_NE(button, nullptr);
    EXPECT_NE(rebuilt->getTexture()->getWidth(), oldWidth);
    EXPECT_EQ(rebuilt->getTexture()->getWidth(), button->getTexture()->getWidth());
    EXPECT_EQ(scene(), "SCENE_HOME");
    EXPECT_TRUE(MivoData::getInstance()->getFirstHome()) << "the game state stays";
    EXPECT_EQ(host().count("showSplash"), 1) << "entering the scene is not done again";
}

TEST_F(ArtPackWatchTest, APackBrokenMidEditKeepsTheLastGoodSceneUntilItIsWhole) {
    bootOnTheCopy();
    ASSERT_EQ(scene(), "SCENE_HOME");
    Node* title = find("title");
    ASSERT_NE(title, nullptr);
    RefPtr<Node> keptTitle(title);  // so that a node built again cannot take its address
    ArtPackWatch watch;
    std::string error;
    ASSERT_TRUE(watch.start(pack_.string(), error)) << error;

    std::string layout = read("Scene1.csb");
    replace("Scene1.csb", layout.substr(0, layout.size() / 2));  // half written
    EXPECT_FALSE(stepUntilRebuilt(watch, 3));
    ASSERT_FALSE(watch.lastProblems().empty());
    EXPECT_NE(watch.lastProblems()[0].find("Scene1.csb"), std::string::npos) << watch.lastProblems()[0];
    EXPECT_EQ(find("title"), title) << "the last good scene stays";
    EXPECT_GE(countLogs("art pack: "), 2u);

    replace("Scene1.csb", layout);  // the rest of the edit
    EXPECT_TRUE(stepUntilRebuilt(watch, 5));
    EXPECT_TRUE(watch.lastProblems().empty());
    EXPECT_NE(find("title"), title);
}

}  // namespace

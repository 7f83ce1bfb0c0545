// The fixture every game test uses: boots the module headless with recording host, audio and
// network, a fresh settings folder and the art pack (or the test's own fixture files), advances game
// time, touches nodes by name path and reads back the scene, the host calls and the sounds.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Math.h"
#include "core/Node.h"
#include "host/RecordingHostChannel.h"

namespace petal {
class Renderer;
class FakeTransport;
class RecordingAudioEngine;
}

// Drops the director's state (scene, listeners, timers), every singleton of the module, the texture
// cache and what the platform set-up installed.
void resetGameModule();

struct GameBootOptions {
    float width = 720;
    float height = 1280;
    float safeTop = 0;          // a notch strip at the top of the window
    bool consent = false;       // "yinsi_agree" stored before start-up
    bool useArtPack = true;     // false: the resource root is the test's fixture folder
};

class GameFixture : public ::testing::Test {
public:
    GameFixture();
    ~GameFixture() override;

protected:
    void SetUp() override;
    void TearDown() override;

    // Boots a fresh module (see GameBootOptions): sets up the platform unless setUpPlatform ran
    // already, registers the delegate and reports the launch finished.
    void boot(const GameBootOptions& options = {});
    // A second launch: drops the module, keeps the settings folder, boots again.
    void relaunch();
    // Sets up the platform only (window, root, settings, backends) without the game module.
    void setUpPlatform(const GameBootOptions& options);

    // Game time in fixed 1/60 s frames (rounded to the nearest whole number of frames).
    void advance(float seconds);
    void frames(int n);

    // Touches. Window pixels with the top-left origin (as scenario scripts), or world points.
    void tap(float x, float y);
    void tapWorld(const petal::Vec2& world);
    void touchDown(const petal::Vec2& world);
    void touchMove(const petal::Vec2& world);
    void touchUp(const petal::Vec2& world);
    // Down at `from`, a move every frame along the line for `seconds`, up at `to` (world points).
    void dragWorld(const petal::Vec2& from, const petal::Vec2& to, float seconds);
    // Taps the centre of the first visible node whose name path ends with `path`; false if none.
    bool tapNode(const std::string& path);
    // Drags from the centre of one node to the centre of another; false if either is missing.
    bool dragNode(const std::string& fromPath, const std::string& toPath, float seconds);
    // World centre of a node's bounding box.
    static petal::Vec2 worldCentre(petal::Node* node);
    void pressBack();

    std::string scene() const;
    petal::Node* runningScene() const;
    // First visible node (with all ancestors) in drawing order from the top whose path ends with `path`.
    petal::Node* find(const std::string& path) const;
    // The same, hidden nodes included.
    petal::Node* findAny(const std::string& path) const;

    RecordingHostChannel& host() { return *host_; }
    petal::RecordingAudioEngine& audio();
    petal::FakeTransport& http();
    const std::vector<std::string>& logs() const { return logs_; }
    size_t countLogs(const std::string& needle) const;

    // Fixture files (used when the art pack is absent or useArtPack is false).
    const std::string& fixtureRoot() const { return fixtureRoot_; }
    const std::string& dataDir() const { return dataDir_; }
    void writeFile(const std::string& relPath, const std::string& content);
    void writeLayout(const std::string& relPath, const std::string& rootJson);
    void writePicture(const std::string& relPath, int w, int h);
    // A small consent dialog: "di" (500 x 400, centred) with "agree", "disagree", "yinsi_lianjie".
    void writeConsentLayout();
    // Whether the art pack is in use for this boot.
    bool usingArtPack() const { return usingArtPack_; }

private:
    GameBootOptions options_;
    std::unique_ptr<petal::Renderer> renderer_;
    RecordingHostChannel* host_ = nullptr;
    petal::FakeTransport* http_ = nullptr;
    std::string tempRoot_, fixtureRoot_, dataDir_;
    std::vector<std::string> logs_;
    bool usingArtPack_ = false;
    bool platformReady_ = false;
    int touchId_ = 0;
};

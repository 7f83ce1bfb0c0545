// Shared fixture of the ui tests: a clean director with a running scene, a temporary resource
// root, captured log lines and touch helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/FileUtils.h"
#include "core/Log.h"
#include "core/Node.h"
#include "render/Image.h"

namespace petal::test {

// Fixtures that derive from this and override SetUp must call UiTest::SetUp before they use scene,
// dir or the file helpers.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director* d = Director::getInstance();
        d->reset();
        d->setWinSize(Size(720, 1280));
        scene = Scene::create();
        d->runWithScene(scene);
        // mkdtemp writes the chosen name over the X characters, so the template has to be a
        // writable array.
        char tmpl[] = "/tmp/petal-ui-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        FileUtils::getInstance()->setResourceRoot(dir);
        FileUtils::getInstance()->clearSearchPaths();
        // The sink holds a pointer to this fixture, so TearDown has to take it away before the
        // fixture is destroyed.
        setLogSink([this](LogLevel, const std::string& tag, const std::string& line) {
            logs.push_back(tag + ": " + line);
        });
    }

    void TearDown() override {
        setLogSink(nullptr);
        // The fixture's own reference to the scene goes before the director is reset.
        scene = nullptr;
        Director::getInstance()->reset();
        std::error_code ec;
        // With an error code passed in, a folder that cannot be removed does not throw out of
        // TearDown.
        std::filesystem::remove_all(dir, ec);
    }

    // The frame time is fixed at 1/60 s and does not follow the clock, so step(30) is half a
    // second on any machine.
    static void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) Director::getInstance()->stepFrame(1.0f / 60.0f);
    }
    static EventDispatcher* events() { return Director::getInstance()->getEventDispatcher(); }
    static void down(Vec2 p, int id = 0) { events()->dispatchTouchBegan(id, p); }
    static void move(Vec2 p, int id = 0) { events()->dispatchTouchMoved(id, p); }
    static void up(Vec2 p, int id = 0) { events()->dispatchTouchEnded(id, p); }
    static void tap(Vec2 p, int id = 0) {
        down(p, id);
        up(p, id);
    }

    // A w x h picture of one opaque colour, written under the resource root.
    void writePicture(const std::string& name, int w, int h) {
        RefPtr<Image> img = Image::create(w, h);
        ASSERT_TRUE(img);
        // A pixel takes four bytes: the first is set to 200 and the fourth, alpha, to 255. The two
        // between keep what Image::create put there.
        for (size_t i = 0; i < img->getDataLen(); i += 4) {
            img->getData()[i] = 200;
            img->getData()[i + 3] = 255;
        }
        // A name may hold subfolders, as in "apps/a.png"; they are made here before the file is
        // written.
        std::filesystem::create_directories(std::filesystem::path(dir + "/" + name).parent_path());
        ASSERT_TRUE(img->saveToPNG(dir + "/" + name));
    }

    void writeFile(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(dir + "/" + name).parent_path());
        FILE* f = fopen((dir + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }

    // Whether one captured line holds every part.
    bool logged(std::initializer_list<std::string> parts) const {
        // The parts may stand in any order within the line, but parts spread over several lines do
        // not count.
        for (const auto& line : logs) {
            bool all = true;
            for (const auto& p : parts) all = all && line.find(p) != std::string::npos;
            if (all) return true;
        }
        return false;
    }
    // Meant for failure messages, as in EXPECT_TRUE(logged(...)) << allLogs().
    std::string allLogs() const {
        std::string s;
        for (const auto& l : logs) s += l + "\n";
        return s;
    }

    RefPtr<Scene> scene;
    std::string dir;
    std::vector<std::string> logs;
};

}  // namespace petal::test

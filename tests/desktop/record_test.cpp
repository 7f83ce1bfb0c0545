// A session played through the window's event path (synthetic mouse and key events into the
// window loop, as SDL delivers them) while it records, then the recording replayed headless by the
// mivo program: the replay reaches the same scenes and paints the same face.
#include <SDL.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "FrameRenderer.h"
#include "GameFrame.h"
#include "Recorder.h"
#include "Session.h"
#include "WindowLoop.h"
#include "core/Director.h"
#include "core/Node.h"
#include "harness/Harness.h"
#include "render/Image.h"
#include "render/Renderer.h"
#include "render/sdl/SdlRenderer.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace petal;

namespace {

constexpr int kW = 360, kH = 640;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int countLines(const std::string& text, const std::string& prefix) {
    int n = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) n += line.rfind(prefix, 0) == 0;
    return n;
}

class Played {
public:
    Played(mivo::Session& session, mivo::WindowLoop& loop) : session_(session), loop_(loop) {}

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            loop_.frame(now_, 1.0 / 60);
            now_ += 1.0 / 60;
        }
    }
    void button(bool down, float x, float y) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(x);
        e.button.y = static_cast<int>(y);
        loop_.queue(e);
    }
    void motion(float x, float y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.state = SDL_BUTTON_LMASK;
        e.motion.x = static_cast<int>(x);
        e.motion.y = static_cast<int>(y);
        loop_.queue(e);
    }
    void key(SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        loop_.queue(e);
        e.type = SDL_KEYUP;
        loop_.queue(e);
    }
    // A click held for a few frames, a little off the node's centre.
    bool click(const std::string& path) {
        Node* n = findNodeByPath(Director::getInstance()->getRunningScene(), path);
        if (!n) return false;
        Vec2 c = nodeWorldCenter(n);
        button(true, c.x + 2, kH - c.y + 1);
        frames(5);
        button(false, c.x + 2, kH - c.y + 1);
        frames(1);
        return true;
    }
    std::string scene() { return session_.currentScene(); }

private:
    mivo::Session& session_;
    mivo::WindowLoop& loop_;
    double now_ = 1000;
};

int runProgram(const std::vector<std::string>& args, const fs::path& log) {
    std::vector<std::string> store = {MIVO_PROGRAM};
    store.insert(store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : store) argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, MIVO_PROGRAM, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

TEST(Record, APlayedSessionReplaysHeadlessToTheSameScenesAndTheSameFace) {
    char tmpl[] = "/tmp/mivo-record-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    fs::path dir = tmpl;
    fs::path script = dir / "played.scn";

    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_LoadLibrary(nullptr);
    std::unique_ptr<SdlRenderer> real = createHeadlessRenderer(kW, kH);
    ASSERT_TRUE(real);
    mivo::GameFrame game = mivo::GameFrame::forWindow(kW, kH);
    RefPtr<Image> played, before;
    std::string recorded;
    {
        mivo::FrameRenderer frame(*real, game, Size{kW, kH});
        Director::getInstance()->setRenderer(&frame);
        mivo::Options options;
        options.width = kW;
        options.height = kH;
        options.offline = true;
        options.assetsDir = MIVO_ASSETS;
        options.dataDir = (dir / "data").string();
        options.picturesDir = (dir / "pictures").string();
        mivo::Session session(options);
        std::string error;
        ASSERT_TRUE(session.prepare(true, error)) << error;
        std::FILE* out = std::fopen(script.c_str(), "w");
        ASSERT_NE(out, nullptr);
        mivo::ScriptRecorder::Start start;
        start.width = kW;
        start.height = kH;
        start.offline = true;
        start.stem = "played";
        mivo::ScriptRecorder recorder(out, start);
        mivo::WindowLoop loop(session, kW, kH, game, kW, kH);
        loop.record(&recorder);
        ASSERT_TRUE(session.launch(error)) << error;
        Played p(session, loop);

        p.frames(40);
        ASSERT_TRUE(p.click("di/agree"));
        p.frames(60 * 4);  // the logo, home, and the splash overlay's 3 s
        ASSERT_EQ(p.scene(), "SCENE_HOME");
        p.key(SDLK_ESCAPE);  // the exit wall over home, closed again
        p.frames(50);
        ASSERT_TRUE(p.click("tuichu_shu/close"));
        p.frames(45);
        ASSERT_TRUE(p.click("start"));
        p.frames(60 * 3);
        ASSERT_EQ(p.scene(), "SCENE_MAP");
        ASSERT_TRUE(p.click("mask"));
        p.frames(60 * 3);
        ASSERT_EQ(p.scene(), "SCENE_MASK");
        // The interstitial overlay the host shows on entering face care: a click dismisses it.
        p.button(true, 20, 20);
        p.frames(2);
        p.button(false, 20, 20);
        p.frames(30);
        // A stroke: the second tool pulled up out of the tray and traced across the forehead, with
        // two mouse moves a frame (the game gets the last of each frame) and a pause on the way.
        Renderer::queueRenderStep([&before](Renderer& r) { before = r.readPixels(); });
        Director::getInstance()->drawScene();
        // The tray's first page: its second tool from the left (the pad).
        Node* page = findNodeByPath(Director::getInstance()->getRunningScene(), "tool/tool1");
        ASSERT_NE(page, nullptr);
        std::vector<Node*> tools;
        for (const auto& child : page->getChildren())
            if (!child->getName().empty() && isVisibleWithAncestors(child.get())) tools.push_back(child.get());
        ASSERT_GE(tools.size(), 2u);
        std::sort(tools.begin(), tools.end(),
                  [](Node* a, Node* b) { return nodeWorldCenter(a).x < nodeWorldCenter(b).x; });
        float x = nodeWorldCenter(tools[1]).x, y = kH - nodeWorldCenter(tools[1]).y;
        p.button(true, x, y);
        p.frames(1);
        for (int i = 1; i <= 12; ++i) {
            p.motion(x, y - 15 * i + 7);
            p.motion(x, y - 15 * i);
            p.frames(1);
        }
        x = 110;
        y = 190;
        for (int i = 1; i <= 40; ++i) {
            p.motion(x + 4 * i, y + (i % 10 < 5 ? i % 5 : 5 - i % 5) * 4);
            p.frames(1);
            if (i == 20) p.frames(4);
        }
        p.button(false, x + 160, y);
        p.frames(40);
        // F12 is taken before the next frame steps: the picture of the window at that point.
        p.key(SDLK_F12);
        Renderer::queueRenderStep([&played](Renderer& r) { played = r.readPixels(); });
        Director::getInstance()->drawScene();
        p.frames(1);
        recorder.finish();
        std::fclose(out);
        loop.record(nullptr);
        Director::getInstance()->setRenderer(nullptr);
        Renderer::clearRenderSteps();
    }
    ASSERT_TRUE(played);
    ASSERT_TRUE(before);
    recorded = readFile(script);
    // The stroke changed the face (the pad wiped the forehead), so the comparison below means something.
    long changed = 0;
    for (int py = 0; py < kH; ++py)
        for (int px = 0; px < kW; ++px) changed += std::abs(played->pixelAt(px, py)[0] - before->pixelAt(px, py)[0]) > 8;
    EXPECT_GT(changed, 2000);

    // The script: the window's size, the scenes as they changed, the tap on the consent button by
    // name, the back key, the host's interstitial, the stroke a move a frame, the screenshot.
    EXPECT_NE(recorded.find("# args: --size 360x640\n# service: offline\n"), std::string::npos) << recorded;
    for (const char* line : {"expect-scene SCENE_LOGO", "expect-scene SCENE_HOME", "expect-scene SCENE_MAP",
                             "expect-scene SCENE_MASK", "tap-node agree", "tap-node close", "tap-node start", "tap-node mask",
                             "key back", "host interstitial-success", "host interstitial-close",
                             "screenshot played-01.png"})
        EXPECT_NE(recorded.find(std::string("\n") + line + "\n"), std::string::npos) << line << "\n" << recorded;
    EXPECT_EQ(countLines(recorded, "move "), 52) << recorded;
    EXPECT_EQ(countLines(recorded, "# drag from "), 1) << recorded;
    EXPECT_EQ(countLines(recorded, "down "), 1) << recorded;

    int status = runProgram({"--headless", "--data-dir", (dir / "replay-data").string(), "--out",
                             (dir / "replay").string(), "--script", script.string()},
                            dir / "replay.log");
    ASSERT_EQ(status, 0) << readFile(dir / "replay.log") << recorded;
    RefPtr<Image> replayed = Image::createFromFile((dir / "replay" / "played-01.png").string());
    ASSERT_TRUE(replayed);
    ASSERT_EQ(replayed->getWidth(), kW);
    ASSERT_EQ(replayed->getHeight(), kH);
    // The same picture; the window drew every frame and the replay only this one, and the
    // software renderer may take another path for a plain draw then (a channel by at most 2).
    int worst = 0;
    long differing = 0;
    for (int py = 0; py < kH; ++py)
        for (int px = 0; px < kW; ++px)
            for (int c = 0; c < 4; ++c) {
                int d = std::abs(played->pixelAt(px, py)[c] - replayed->pixelAt(px, py)[c]);
                worst = std::max(worst, d);
                differing += d > 0;
            }
    EXPECT_LE(worst, 2) << differing << " channel values differ";
    if (worst > 2) played->saveToPNG((dir / "played.png").string());
    if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace

/*
 * Runs short scripts against a fake game and compares what the runner did with what it should have
 * done. Script text goes through the real parser first, so frame counts here depend on its
 * rounding at 60 frames per second. runScript then drives a FakeDriver, which writes touches, key
 * presses, host events, screenshots and frames into one log, and the order in that log is what
 * many of the tests check. The RunResult gives the status, the message and whether the game itself
 * ended the run.
 */
#include "scenario/Runner.h"

#include <gtest/gtest.h>

#include <map>

using namespace mivo::scenario;

namespace {

// Records what the runner does, frame by frame, and plays a tiny game: a scene name, nodes with
// centres and visibility, and an optional frame at which the game asks to exit.
class FakeDriver : public Driver {
public:
    struct Node {
        float x, y;
        NodeState state;
    };

    // Raises the exit flag once the count reaches exitAtFrame, where 0 means the game does not ask
    // by itself. The flag is not cleared again, so each test needs a fresh driver.
    void stepFrame() override {
        ++frame;
        log.push_back("frame");
        if (exitAtFrame > 0 && frame >= exitAtFrame) exit = true;
    }
    void touchDown(float x, float y) override { log.push_back("down " + pt(x, y)); }
    void touchMove(float x, float y) override { log.push_back("move " + pt(x, y)); }
    void touchUp(float x, float y) override { log.push_back("up " + pt(x, y)); }
    void keyBack() override { log.push_back("back"); }
    // Can raise the exit flag without any frame having passed, which lets a test end a run from a
    // host event alone.
    void hostEvent(HostEvent e, const std::string& text) override {
        log.push_back(std::string("host ") + hostEventName(e) + (text.empty() ? "" : " " + text));
        if (e == HostEvent::BannerClose && exitOnBannerClose) exit = true;
    }
    // Gives false for a missing node as well as a hidden one and then leaves x and y untouched, so
    // the caller may use them only after true. nodeState is the call that tells the two cases
    // apart.
    bool findVisibleNode(const std::string& path, float& x, float& y) override {
        auto it = nodes.find(path);
        if (it == nodes.end() || it->second.state != NodeState::Visible) return false;
        x = it->second.x;
        y = it->second.y;
        return true;
    }
    NodeState nodeState(const std::string& path) override {
        auto it = nodes.find(path);
        return it == nodes.end() ? NodeState::Missing : it->second.state;
    }
    std::string currentScene() override { return scene; }
    int windowWidth() override { return width; }
    int windowHeight() override { return height; }
    // The attempt is logged even when it fails. error is set only on failure, and its text ends up
    // in the runner's message.
    bool screenshot(const std::string& file, std::string& error) override {
        log.push_back("shot " + file);
        if (!shotsWork) error = "disk full";
        return shotsWork;
    }
    bool exitRequested() override { return exit; }

    // %g drops trailing zeros, so 10.0f is logged as "10" and the expected logs can use plain
    // numbers.
    static std::string pt(float x, float y) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g,%g", x, y);
        return buf;
    }

    int frame = 0;
    int exitAtFrame = 0;
    bool exit = false;
    bool exitOnBannerClose = false;
    bool shotsWork = true;
    std::string scene = "SCENE_NONE";
    // The bounds for node centres: a visible node at or beyond 720 across or 1280 down cannot be
    // touched.
    int width = 720, height = 1280;
    std::map<std::string, Node> nodes;
    std::vector<std::string> log;
};

// Parses without a window size, so coordinates are not held against the window at this stage. The
// names "t.scn" and "/out" are the ones that come back in the expected messages and screenshot
// paths.
RunResult run(const std::string& text, FakeDriver& d) {
    Script s = parseScript(text);
    EXPECT_TRUE(s.ok()) << (s.errors.empty() ? "" : s.errors[0].reason);
    return runScript(s, "t.scn", "/out", d);
}

using Log = std::vector<std::string>;

}  // namespace

TEST(ScenarioRunner, TouchCommandsAdvanceOneFrameAfterEachPhase) {
    FakeDriver d;
    RunResult r = run("tap 10 20\ndown 1 2\nmove 3 4\nup 5 6\nkey back\n", d);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.message, "");
    // A tap takes two frames, one after the press and one after the release, so the game gets a
    // frame in which the finger is down.
    EXPECT_EQ(d.log, (Log{"down 10,20", "frame", "up 10,20", "frame", "down 1,2", "frame", "move 3,4", "frame",
                          "up 5,6", "frame", "back", "frame"}));
}

TEST(ScenarioRunner, WaitAndDragCountFrames) {
    FakeDriver d;
    run("wait 0.2\n", d);
    EXPECT_EQ(d.frame, 12);

    FakeDriver drag;
    // 0.05 * 60 = 3 moves, at one, two and three thirds of the way: 10,20 then 20,40 then 30,60.
    // The press and the release add a frame each, which makes five in all.
    run("drag 0 0 30 60 0.05\n", drag);  // 3 frames of moves
    EXPECT_EQ(drag.log, (Log{"down 0,0", "frame", "move 10,20", "frame", "move 20,40", "frame", "move 30,60",
                             "frame", "up 30,60", "frame"}));

    FakeDriver instant;
    // Zero frames must not mean zero moves, or the finger would be lifted at 8,8 without having
    // been moved there.
    run("drag 0 0 8 8 0\n", instant);  // still one move to the end point
    EXPECT_EQ(instant.log, (Log{"down 0,0", "frame", "move 8,8", "frame", "up 8,8", "frame"}));
}

TEST(ScenarioRunner, NodeCommandsUseTheNodeCentres) {
    FakeDriver d;
    d.nodes["di/agree"] = {100, 200, Driver::NodeState::Visible};
    d.nodes["face"] = {300, 400, Driver::NodeState::Visible};
    // 0.0167 * 60 = 1.002 rounds to one frame, so the drag has a single move straight to the
    // second node's centre.
    RunResult r = run("tap-node di/agree\ndrag-node di/agree face 0.0167\n", d);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(d.log, (Log{"down 100,200", "frame", "up 100,200", "frame", "down 100,200", "frame", "move 300,400",
                          "frame", "up 300,400", "frame"}));
}

TEST(ScenarioRunner, FailuresNameTheLineWithExpectedAndFound) {
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"wait 0.1\nexpect-scene SCENE_HOME\n", "t.scn:2: expected scene SCENE_HOME, found SCENE_LOGO"},
        {"tap-node start\n", "t.scn:1: expected a visible node 'start', found none"},
        {"tap-node gone\n", "t.scn:1: expected a visible node 'gone', found none"},
        {"drag-node shown gone 1\n", "t.scn:1: expected a visible node 'gone', found none"},
        {"expect-visible gone\n", "t.scn:1: expected node 'gone' visible, found it hidden"},
        {"expect-visible nothing\n", "t.scn:1: expected node 'nothing' visible, found no such node"},
        {"expect-hidden shown\n", "t.scn:1: expected node 'shown' hidden, found it visible"},
        {"expect-hidden nothing\n", "t.scn:1: expected node 'nothing' hidden, found no such node"},
        // A node whose centre no finger can reach: pushed below, above or beside the window.
        {"tap-node bar/below\n", "t.scn:1: expected a node inside the window, found bar/below at (360, 1590)"},
        {"tap-node above\n", "t.scn:1: expected a node inside the window, found above at (10.5, -4)"},
        {"drag-node shown right 1\n", "t.scn:1: expected a node inside the window, found right at (720, 5)"},
        {"drag-node bar/below shown 1\n",
         "t.scn:1: expected a node inside the window, found bar/below at (360, 1590)"},
    };
    for (const auto& c : cases) {
        FakeDriver d;
        d.scene = "SCENE_LOGO";
        d.nodes["shown"] = {1, 1, Driver::NodeState::Visible};
        d.nodes["gone"] = {1, 1, Driver::NodeState::Hidden};
        d.nodes["bar/below"] = {360, 1590, Driver::NodeState::Visible};
        d.nodes["above"] = {10.5f, -4, Driver::NodeState::Visible};
        // The first x outside a window 720 wide, since the last one inside lies just below 720.
        d.nodes["right"] = {720, 5, Driver::NodeState::Visible};
        // The added wait would bring the count to at least 60 frames if the run went on. The
        // longest script that fails first takes 6 frames (0.1 * 60), so a count below 60 proves
        // the stop.
        RunResult r = run(std::string(c.script) + "wait 1\n", d);
        EXPECT_EQ(r.status, 1) << c.script;
        EXPECT_EQ(r.message, c.message);
        EXPECT_LT(d.frame, 60) << "the run must stop at the failure: " << c.script;
        // The trailing space picks out tap-node and drag-node. Their log must be empty even when
        // only the second node of a drag is refused, so both ends have to be checked before the
        // finger goes down.
        if (std::string(c.script).find("-node ") != std::string::npos) {
            EXPECT_TRUE(d.log.empty()) << "a refused node is never touched: " << c.script;
        }
    }

    FakeDriver ok;
    ok.scene = "SCENE_HOME";
    ok.nodes["shown"] = {1, 1, Driver::NodeState::Visible};
    ok.nodes["gone"] = {1, 1, Driver::NodeState::Hidden};
    EXPECT_EQ(run("expect-scene SCENE_HOME\nexpect-visible shown\nexpect-hidden gone\n", ok).status, 0);
}

TEST(ScenarioRunner, ScreenshotsGoToTheOutFolderAndReportWriteErrors) {
    FakeDriver d;
    EXPECT_EQ(run("screenshot a.png\n", d).status, 0);
    // No "frame" entry follows: taking a screenshot does not advance the game.
    EXPECT_EQ(d.log, (Log{"shot /out/a.png"}));

    FakeDriver broken;
    broken.shotsWork = false;
    RunResult r = run("screenshot a.png\n", broken);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.message, "t.scn:1: expected screenshot /out/a.png written, found disk full");
}

TEST(ScenarioRunner, TheGameAskingToExitEndsTheRunWithSuccess) {
    FakeDriver d;
    d.exitAtFrame = 3;
    RunResult r = run("wait 0.01\nwait 1\nexpect-scene SCENE_SHOW\n", d);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(d.frame, 3);
    EXPECT_EQ(r.message, "t.scn:2: the game asked to exit; the run ends here");

    FakeDriver host;
    host.exitOnBannerClose = true;
    RunResult h = run("host banner-close\nwait 1\n", host);
    EXPECT_TRUE(h.exited);
    // The exit request is seen right after the host event, before the wait steps even one frame.
    EXPECT_EQ(host.frame, 0);
}

TEST(ScenarioRunner, HostLinesPassTheirText) {
    FakeDriver d;
    run("host app-list a,b,,c,\nhost interstitial-close\n", d);
    // Host events are passed on with no frame between them, and the list keeps its empty entry and
    // its trailing comma.
    EXPECT_EQ(d.log, (Log{"host app-list a,b,,c,", "host interstitial-close"}));
}

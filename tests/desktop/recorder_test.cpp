// What the recorder writes for what the game got, frame by frame; every script it writes parses
// and steps the same frames when run.
#include "Recorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "scenario/Runner.h"

using mivo::ScriptRecorder;

namespace {

// The body of a recording (the four header lines left out).
std::string record(const std::function<void(ScriptRecorder&)>& play, int* frames = nullptr) {
    // The stream owns a growing buffer and publishes its address and length in these two
    // variables, which are dependable only after a flush or close. That is why the text is copied
    // after fclose, and the buffer is then freed here.
    char* buf = nullptr;
    size_t len = 0;
    std::FILE* out = open_memstream(&buf, &len);
    {
        // The inner scope ends the recorder's life while its stream is still open.
        ScriptRecorder r(out, ScriptRecorder::Start{});
        play(r);
        r.finish();
        // Read after finish(), so the count covers the whole recording.
        if (frames) *frames = r.frames();
    }
    std::fclose(out);
    std::string text(buf, len);
    std::free(buf);
    // Each pass drops one line. With no newline left, npos + 1 wraps to 0 and nothing is erased.
    for (int i = 0; i < 4; ++i) text.erase(0, text.find('\n') + 1);
    return text;
}

// Steps n frames in which nothing else happens. Input recorded before a call belongs to the first
// of them. The default scene adds no expect-scene line to the bodies below.
void frames(ScriptRecorder& r, int n, const char* scene = "SCENE_NONE") {
    for (int i = 0; i < n; ++i) {
        r.frameStarting();
        r.frameStepped(scene);
    }
}

TEST(Recorder, WritesWhatTheGameGotAtItsFrames) {
    struct Case {
        const char* what;
        std::function<void(ScriptRecorder&)> play;
        const char* body;
    } cases[] = {
        {"a press and release in consecutive frames: a tap at the point",
         [](ScriptRecorder& r) {
             // Three frames at 60 a second give 0.05 s. Three more follow the press, of which the
             // tap accounts for two (press and release), leaving one as 0.0167 s.
             frames(r, 3);
             r.touchDown(10, 20.5f, "", "");
             frames(r, 1);
             r.touchUp(10, 20.5f, "");
             frames(r, 2);
         },
         "wait 0.05\ntap 10 20.5\nwait 0.0167\n"},
        {"a held press on a node: tap-node, and the frames it was held as a wait",
         [](ScriptRecorder& r) {
             // Seven frames in all: two for the tap, five left over, 5/60 = 0.0833 s.
             r.touchDown(10, 20, "di/agree", "agree");
             frames(r, 6);
             r.touchUp(10, 20, "agree");
             frames(r, 1);
         },
         "tap-node di/agree\nwait 0.0833\n"},
        {"a long press without moves stays a press",
         [](ScriptRecorder& r) {
             r.touchDown(1, 2, "start", "start");
             // One frame past the limit for a tap. The down line takes the first frame and the
             // wait takes the rest, 0.5 s or 30 frames; the up line takes the last.
             frames(r, ScriptRecorder::kLongestTap + 1);
             r.touchUp(1, 2, "start");
             frames(r, 1);
         },
         "down 1 2\nwait 0.5\nup 1 2\n"},
        {"a drag: a comment with its ends, a move a frame, the pauses as waits",
         [](ScriptRecorder& r) {
             r.touchDown(5, 5, "", "tool1");
             frames(r, 1);
             r.touchMove(6, 7);
             frames(r, 1);
             // The move line has already used its own frame, so just these two idle frames become
             // the wait, 2/60 = 0.0333 s.
             frames(r, 2);
             r.touchMove(8, 9);
             frames(r, 1);
             r.touchUp(8, 9, "face");
             frames(r, 1);
         },
         "# drag from tool1 to face\ndown 5 5\nmove 6 7\nwait 0.0333\nmove 8 9\nup 8 9\n"},
        {"the back key, a host callback between frames and one made while a frame steps, a scene change",
         [](ScriptRecorder& r) {
             r.backKey();
             frames(r, 1);
             // Host lines take no frame of their own. This one precedes the wait for the coming
             // frame, while the callback made inside that frame is written after it.
             r.hostEvent(mivo::scenario::HostEvent::BannerSuccess);
             r.frameStarting();
             r.hostEvent(mivo::scenario::HostEvent::InterstitialSuccess);
             r.frameStepped("SCENE_MASK");
             r.screenshot();
             frames(r, 1, "SCENE_MASK");
         },
         "key back\nhost banner-success\nwait 0.0167\nhost interstitial-success\nexpect-scene SCENE_MASK\n"
         "screenshot shot-01.png\nwait 0.0167\n"},
        {"a scene change during a held tap comes after it",
         [](ScriptRecorder& r) {
             r.touchDown(1, 1, "start", "start");
             // The scene changes on the first held frame, but a tap is a single line that nothing
             // can split, so the expectation follows it. Four frames less the tap's two leave
             // 0.0333 s.
             frames(r, 3, "SCENE_HOME");
             r.touchUp(1, 1, "start");
             frames(r, 1, "SCENE_HOME");
         },
         "tap-node start\nexpect-scene SCENE_HOME\nwait 0.0333\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(record(c.play), c.body) << c.what;
}

// Replays a body against a driver that only counts frames.
class CountingDriver : public mivo::scenario::Driver {
public:
    int frames = 0;
    void stepFrame() override { ++frames; }
    void touchDown(float, float) override {}
    void touchMove(float, float) override {}
    void touchUp(float, float) override {}
    void keyBack() override {}
    void hostEvent(mivo::scenario::HostEvent, const std::string&) override {}
    // Every path resolves to the same point, which is harmless because the touch methods ignore
    // coordinates.
    bool findVisibleNode(const std::string&, float& x, float& y) override {
        x = y = 1;
        return true;
    }
    NodeState nodeState(const std::string&) override { return NodeState::Visible; }
    std::string currentScene() override { return scene; }
    int windowWidth() override { return 720; }
    int windowHeight() override { return 1280; }
    bool screenshot(const std::string&, std::string&) override { return true; }
    bool exitRequested() override { return false; }
    std::string scene = "SCENE_NONE";
};

TEST(Recorder, AScriptItWritesStepsTheFramesThatWerePlayed) {
    int played = 0;
    std::string body = record(
        [](ScriptRecorder& r) {
            // 216067 frames, a little over an hour.
            frames(r, 3601 * 60 + 7);  // a pause longer than one wait line may be
            r.touchDown(3, 3, "", "");
            frames(r, 2);
            r.touchMove(4, 4);
            frames(r, 1);
            r.touchUp(4, 4, "");
            frames(r, 19);
        },
        &played);
    mivo::scenario::Script script = mivo::scenario::parseScript(body);
    ASSERT_TRUE(script.ok()) << script.errors[0].reason << "\n" << body;
    CountingDriver driver;
    mivo::scenario::RunResult result = mivo::scenario::runScript(script, "rec.scn", "", driver);
    EXPECT_EQ(result.status, 0) << result.message;
    // Waits are written rounded, 0.0167 s being 1.002 frames, so this holds only if each converts
    // back to whole frames and the split pause loses none: 216067 + 2 + 1 + 19 = 216089.
    EXPECT_EQ(driver.frames, played) << body;
}

}  // namespace

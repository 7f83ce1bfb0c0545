/*
 * Plays a parsed script against the driver, one command at a time, until the list ends, a check
 * fails or the game asks to exit. Touch, key and wait commands advance the game through frame(),
 * which also watches for the exit request, while checks and screenshots step no frame of their
 * own. A false return means that the run is over, and it travels up to go(), which hands back the
 * result collected so far.
 */
#include "scenario/Runner.h"

#include <algorithm>
#include <cstdio>

namespace mivo::scenario {

namespace {

// Lives for one script: the stop flag and the frame count are not reset. It keeps references to
// the two strings, so they must outlive it.
class Run {
public:
    Run(const std::string& file, const std::string& outDir, Driver& driver)
        : file_(file), outDir_(outDir), driver_(driver) {}

    RunResult go(const Script& script) {
        for (const Command& c : script.commands) {
            line_ = c.line;
            if (!exec(c) || stopped_) break;
        }
        return result_;
    }

private:
    // Steps one frame; false once the game asked to exit (the run ends there).
    bool frame() {
        if (stopped_) return false;
        driver_.stepFrame();
        // The frame in which the game asks to exit is counted too.
        ++result_.framesRun;
        return checkExit();
    }

    // Zero frames succeed without stepping, so "wait 0" leaves the game as it was.
    bool frames(int n) {
        for (int i = 0; i < n; ++i)
            if (!frame()) return false;
        return true;
    }

    // An exit counts as a pass with status 0, and the script's remaining lines, checks included,
    // are not run.
    bool checkExit() {
        if (!driver_.exitRequested()) return true;
        stopped_ = true;
        result_.exited = true;
        result_.status = 0;
        result_.message = where() + "the game asked to exit; the run ends here";
        return false;
    }

    // Returns false so that a caller can record the failure and end its command in one return
    // statement.
    bool fail(const std::string& expected, const std::string& found) {
        stopped_ = true;
        result_.status = 1;
        result_.message = where() + "expected " + expected + ", found " + found;
        return false;
    }

    std::string where() const { return file_ + ":" + std::to_string(line_) + ": "; }

    bool drag(float x1, float y1, float x2, float y2, int n) {
        // At least one move is needed: it keeps the division below from dividing by zero and
        // brings a zero-second drag to its end point before the release.
        n = std::max(n, 1);
        driver_.touchDown(x1, y1);
        if (!frame()) return false;
        for (int i = 1; i <= n; ++i) {
            // From x 100 to 200 with n 4 the moves go to 125, 150, 175 and 200; with the press and
            // release frames the drag takes 6 frames.
            float t = static_cast<float>(i) / static_cast<float>(n);
            driver_.touchMove(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t);
            if (!frame()) return false;
        }
        driver_.touchUp(x2, y2);
        return frame();
    }

    // The centre of a visible node that a finger can touch: a node pushed off the window (e.g. below
    // it by a tall notch strip) fails the run, so a scenario cannot pass for a button nobody can reach.
    bool reachableNode(const std::string& path, float& x, float& y) {
        if (!driver_.findVisibleNode(path, x, y)) return fail("a visible node '" + path + "'", "none");
        if (x >= 0 && y >= 0 && x < static_cast<float>(driver_.windowWidth()) &&
            y < static_cast<float>(driver_.windowHeight()))
            return true;
        return fail("a node inside the window", path + " at (" + number(x) + ", " + number(y) + ")");
    }

    // A coordinate for a message: whole pixels without decimals, else one decimal.
    static std::string number(float v) {
        char buf[32];
        if (v == static_cast<float>(static_cast<long long>(v)))
            std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
        else
            std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
        return buf;
    }

    bool exec(const Command& c) {
        // The game may have asked to exit while starting up, before the first line.
        if (!checkExit()) return false;
        switch (c.kind) {
            case CommandKind::Wait: return frames(c.frames);
            case CommandKind::Tap:
                // Press and release need a frame each, or the game would get both before the same
                // step.
                driver_.touchDown(c.x1, c.y1);
                if (!frame()) return false;
                driver_.touchUp(c.x1, c.y1);
                return frame();
            case CommandKind::Down: driver_.touchDown(c.x1, c.y1); return frame();
            case CommandKind::Move: driver_.touchMove(c.x1, c.y1); return frame();
            case CommandKind::Up: driver_.touchUp(c.x1, c.y1); return frame();
            case CommandKind::Drag: return drag(c.x1, c.y1, c.x2, c.y2, c.frames);
            case CommandKind::TapNode: {
                float x = 0, y = 0;
                if (!reachableNode(c.path1, x, y)) return false;
                driver_.touchDown(x, y);
                if (!frame()) return false;
                driver_.touchUp(x, y);
                return frame();
            }
            case CommandKind::DragNode: {
                float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
                // Both ends are looked up before the finger goes down, so the target is where the
                // second node stood at the start, even if the drag moves it.
                if (!reachableNode(c.path1, x1, y1) || !reachableNode(c.path2, x2, y2)) return false;
                return drag(x1, y1, x2, y2, c.frames);
            }
            case CommandKind::KeyBack: driver_.keyBack(); return frame();
            // A host event steps no frame, so a later command must advance the game if the effect
            // needs time to show.
            case CommandKind::Host: driver_.hostEvent(c.hostEvent, c.text); return checkExit();
            case CommandKind::Screenshot: {
                std::string error;
                std::string path = outDir_.empty() ? c.text : outDir_ + "/" + c.text;
                if (!driver_.screenshot(path, error)) return fail("screenshot " + path + " written", error);
                return true;
            }
            case CommandKind::ExpectScene: {
                std::string scene = driver_.currentScene();
                if (scene != c.text) {
                    std::string hint = driver_.sceneHint(c.text, scene);
                    return fail("scene " + c.text, scene + (hint.empty() ? "" : " (" + hint + ")"));
                }
                return true;
            }
            case CommandKind::ExpectVisible:
            case CommandKind::ExpectHidden: {
                bool wantVisible = c.kind == CommandKind::ExpectVisible;
                Driver::NodeState state = driver_.nodeState(c.path1);
                std::string expected = "node '" + c.path1 + (wantVisible ? "' visible" : "' hidden");
                // A missing node fails expect-hidden as well, so a mistyped path cannot pass as a
                // hidden node.
                if (state == Driver::NodeState::Missing) return fail(expected, "no such node");
                if (wantVisible && state != Driver::NodeState::Visible) return fail(expected, "it hidden");
                if (!wantVisible && state != Driver::NodeState::Hidden) return fail(expected, "it visible");
                return true;
            }
        }
        return true;
    }

    const std::string& file_;
    const std::string& outDir_;
    Driver& driver_;
    RunResult result_;
    int line_ = 0;
    bool stopped_ = false;
};

}  // namespace

RunResult runScript(const Script& script, const std::string& file, const std::string& outDir, Driver& driver) {
    return Run(file, outDir, driver).go(script);
}

}  // namespace mivo::scenario

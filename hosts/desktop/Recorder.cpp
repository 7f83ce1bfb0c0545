/*
 * Writes played input as a scenario script by keeping two clocks: frame_ counts the frames played,
 * and next_ is the frame the script has reached. emitWaitTo turns the gap into pending wait time,
 * which line writes out before its own text. While a finger is down, items are held in gesture_,
 * because only the release tells a tap from a drag; flushGesture then writes them.
 */
#include "Recorder.h"

#include <cmath>
#include <ctime>

namespace mivo {

std::string scriptNumber(double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

namespace {

std::string point(float x, float y) {
    // Two decimals hold a scaled mouse position closely enough; most positions are whole pixels.
    return scriptNumber(std::round(x * 100.0) / 100.0) + " " + scriptNumber(std::round(y * 100.0) / 100.0);
}

// A value for an "# args:" line, quoted when a shell would split it.
std::string shellWord(const std::string& v) {
    // An empty value needs quotes too, or the shell would drop it. A quote inside closes the
    // string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    if (!v.empty() && v.find_first_of(" \t'\"\\#") == std::string::npos) return v;
    std::string out = "'";
    for (char c : v) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

ScriptRecorder::ScriptRecorder(std::FILE* out, const Start& start) : out_(out), start_(start) {
    std::time_t now = std::time(nullptr);
    char when[32] = "";
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
    line(std::string("# Recorded in the mivo window (--record) on ") + when + ", " +
         (start.firstLaunch ? "a first launch. Replay it headless with a fresh data folder:"
                            : "a launch with the consent stored. Replay it with the data folder of a launch that "
                              "agreed:"));
    line(std::string("#   mivo --headless --data-dir ") + (start.firstLaunch ? "\"$(mktemp -d)\"" : "DIR") +
         " --script FILE --out DIR");
    std::string args = "# args: --size " + std::to_string(start.width) + "x" + std::to_string(start.height);
    if (start.safeTop > 0) args += " --safe-top " + std::to_string(start.safeTop);
    if (start.installed) args += " --installed " + (start.installed->empty() ? "''" : shellWord(*start.installed));
    line(args);
    line(std::string("# service: ") + (start.offline ? "offline" : "live"));
    std::fflush(out_);
}

void ScriptRecorder::line(const std::string& text) {
    // The time before a command is one wait line (or more, for a very long pause).
    while (pendingWait_ > 0) {
        int n = std::min(pendingWait_, static_cast<int>(scenario::kMaxSeconds) * scenario::kFramesPerSecond);
        std::fprintf(out_, "wait %s\n", scriptNumber(static_cast<double>(n) / scenario::kFramesPerSecond).c_str());
        pendingWait_ -= n;
    }
    std::fputs(text.c_str(), out_);
    std::fputc('\n', out_);
}

void ScriptRecorder::emitWaitTo(int frame) {
    // With next_ at 10, frame 25 adds 15 frames of wait and moves next_ to 25. An earlier frame
    // adds nothing, since the script cannot go back.
    if (frame <= next_) return;
    pendingWait_ += frame - next_;
    next_ = frame;
}

void ScriptRecorder::emit(const Item& item) {
    if (pressed_) {
        gesture_.push_back(item);
        return;
    }
    emitWaitTo(item.frame);
    line(item.text);
    // Screenshots, host events and scene checks take no frame of the script, so they leave next_
    // alone.
    if (item.consumes) next_ = std::max(next_, item.frame + 1);
}

void ScriptRecorder::touchDown(float x, float y, const std::string& tapPath, const std::string& node) {
    if (pressed_) return;  // one finger
    pressed_ = true;
    moved_ = false;
    downFrame_ = frame_;
    downX_ = lastX_ = x;
    downY_ = lastY_ = y;
    downTapPath_ = tapPath;
    downNode_ = node;
    gesture_.clear();
    gesture_.push_back({frame_, true, "down " + point(x, y)});
}

void ScriptRecorder::touchMove(float x, float y) {
    if (!pressed_) return;
    moved_ = true;
    lastX_ = x;
    lastY_ = y;
    gesture_.push_back({frame_, true, "move " + point(x, y)});
}

void ScriptRecorder::touchUp(float x, float y, const std::string& node) {
    if (!pressed_) return;
    flushGesture(x, y, node);
    std::fflush(out_);
}

void ScriptRecorder::flushGesture(float x, float y, const std::string& node) {
    // The press has to end before the items are emitted: with pressed_ still set, emit would put
    // them back into gesture_.
    std::vector<Item> items = std::move(gesture_);
    gesture_.clear();
    pressed_ = false;
    int upFrame = frame_;
    if (!moved_) {
        // A press without moves: a tap on the node when one is there, else a tap at the point;
        // the first item is the down line.
        items.erase(items.begin());
        bool quick = upFrame == downFrame_ + 1;
        if (!downTapPath_.empty() && upFrame - downFrame_ <= kLongestTap) {
            emit({downFrame_, true, "tap-node " + downTapPath_});
            // A tap counts as two frames, press and release. For a press at frame 100 released at
            // 105 with nothing held between, next_ becomes 102 and the closing emitWaitTo(106)
            // makes up the other 4.
            next_ = downFrame_ + 2;
            for (const auto& item : items) emit(item);
            emitWaitTo(upFrame + 1);
            return;
        }
        if (quick) {
            emit({downFrame_, true, "tap " + point(downX_, downY_)});
            next_ = downFrame_ + 2;
            for (const auto& item : items) emit(item);
            return;
        }
        // Neither form of tap fits, so the down line goes back in front and the press keeps its
        // real length.
        items.insert(items.begin(), {downFrame_, true, "down " + point(downX_, downY_)});
    } else {
        std::string comment = "# drag";
        if (!downNode_.empty()) comment += " from " + downNode_;
        if (!node.empty()) comment += " to " + node;
        if (comment != "# drag") {
            // Puts the wait before the comment, not between the comment and its down line.
            emitWaitTo(downFrame_);
            line(comment);
        }
    }
    items.push_back({upFrame, true, "up " + point(x, y)});
    for (const auto& item : items) emit(item);
}

void ScriptRecorder::backKey() {
    emit({frame_, true, "key back"});
    std::fflush(out_);
}

void ScriptRecorder::hostEvent(scenario::HostEvent event, const std::string& text) {
    std::string l = std::string("host ") + scenario::hostEventName(event);
    if (event == scenario::HostEvent::AppList) l += " " + text;
    // During a step frame_ does not yet count the frame being played, so the event gets the number
    // frameStepped is about to reach.
    emit({stepping_ ? frame_ + 1 : frame_, false, l});
    std::fflush(out_);
}

void ScriptRecorder::screenshot() {
    char name[64];
    std::snprintf(name, sizeof name, "-%02d.png", ++shots_);
    emit({frame_, false, "screenshot " + start_.stem + name});
    std::fflush(out_);
}

void ScriptRecorder::frameStepped(const std::string& scene) {
    stepping_ = false;
    ++frame_;
    if (scene == scene_) return;
    scene_ = scene;
    emit({frame_, false, "expect-scene " + scene});
    std::fflush(out_);
}

void ScriptRecorder::finish() {
    if (finished_) return;
    finished_ = true;
    // Marking the press as moved keeps flushGesture from turning it into a tap, so its down and up
    // lines are both written.
    if (pressed_) {
        // The window closed during a press: it ends where it is.
        moved_ = true;
        flushGesture(lastX_, lastY_, "");
    }
    emitWaitTo(frame_);
    // Written directly because line would add a line of text after the wait.
    if (pendingWait_ > 0) {
        // The time after the last command, to the end of the recording.
        std::fprintf(out_, "wait %s\n", scriptNumber(static_cast<double>(pendingWait_) / scenario::kFramesPerSecond).c_str());
        pendingWait_ = 0;
    }
    std::fflush(out_);
}

}  // namespace mivo

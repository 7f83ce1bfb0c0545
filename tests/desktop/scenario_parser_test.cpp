/*
 * Checks that scenario text becomes commands with the right fields, and that bad text becomes
 * errors with a line number and a reason. Parsing does not stop at a bad line: errors gather in
 * the Script next to its commands, and ok() tells whether the script can be used. Times are turned
 * into whole frames at 60 per second during parsing, so the tests compare frame counts and not
 * seconds. The last test covers the step before parsing, where readScriptFile loads the text under
 * a size limit.
 */
#include "scenario/Scenario.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "scenario/ScriptFile.h"

using namespace mivo::scenario;

namespace {

// Parses text that must hold exactly one command and returns it. The checks are EXPECT and not
// ASSERT because a gtest ASSERT cannot be used in a function that returns a value. An empty result
// therefore gives a default Command, so the caller's checks can go on without reading past the end
// of the list.
Command only(std::string_view text, ParseOptions options = {}) {
    Script s = parseScript(text, options);
    EXPECT_TRUE(s.ok()) << text << ": " << (s.errors.empty() ? "" : s.errors[0].reason);
    EXPECT_EQ(s.commands.size(), 1u) << text;
    return s.commands.empty() ? Command{} : s.commands[0];
}

}  // namespace

TEST(ScenarioParser, EveryCommandParsesIntoItsFields) {
    Command c = only("wait 0.5");
    EXPECT_EQ(c.kind, CommandKind::Wait);
    // Half a second at 60 frames per second: 0.5 * 60 = 30.
    EXPECT_EQ(c.frames, 30);

    c = only("tap 10 20.5");
    EXPECT_EQ(c.kind, CommandKind::Tap);
    EXPECT_FLOAT_EQ(c.x1, 10);
    EXPECT_FLOAT_EQ(c.y1, 20.5f);

    EXPECT_EQ(only("down 1 2").kind, CommandKind::Down);
    EXPECT_EQ(only("move 1 2").kind, CommandKind::Move);
    EXPECT_EQ(only("up 1 2").kind, CommandKind::Up);

    // The first pair is the start point and lands in x1 and y1, the second is the end point in x2
    // and y2. The last number is a time: 0.25 * 60 = 15 frames.
    c = only("drag 1 2 3 4 0.25");
    EXPECT_EQ(c.kind, CommandKind::Drag);
    EXPECT_FLOAT_EQ(c.x2, 3);
    EXPECT_FLOAT_EQ(c.y2, 4);
    EXPECT_EQ(c.frames, 15);

    c = only("tap-node di/agree");
    EXPECT_EQ(c.kind, CommandKind::TapNode);
    EXPECT_EQ(c.path1, "di/agree");

    c = only("drag-node tool/tool1/bi1 face 1");
    EXPECT_EQ(c.kind, CommandKind::DragNode);
    EXPECT_EQ(c.path1, "tool/tool1/bi1");
    EXPECT_EQ(c.path2, "face");
    EXPECT_EQ(c.frames, 60);

    EXPECT_EQ(only("key back").kind, CommandKind::KeyBack);

    c = only("screenshot home.png");
    EXPECT_EQ(c.kind, CommandKind::Screenshot);
    EXPECT_EQ(c.text, "home.png");

    c = only("expect-scene SCENE_HOME");
    EXPECT_EQ(c.kind, CommandKind::ExpectScene);
    EXPECT_EQ(c.text, "SCENE_HOME");

    EXPECT_EQ(only("expect-visible start").kind, CommandKind::ExpectVisible);
    EXPECT_EQ(only("expect-hidden start").kind, CommandKind::ExpectHidden);
}

TEST(ScenarioParser, HostEvents) {
    struct Case {
        const char* line;
        HostEvent event;
        const char* text;
    } cases[] = {
        {"host banner-success", HostEvent::BannerSuccess, ""},
        {"host banner-close", HostEvent::BannerClose, ""},
        {"host interstitial-success", HostEvent::InterstitialSuccess, ""},
        {"host interstitial-close", HostEvent::InterstitialClose, ""},
        {"host app-list com.a.b,com.c.d", HostEvent::AppList, "com.a.b,com.c.d"},
        {"host app-list a,b,,c,", HostEvent::AppList, "a,b,,c,"},
        {"host app-list", HostEvent::AppList, ""},
        // The text is the rest of the line, inner spaces kept, the comment and line end dropped.
        {"host   app-list  a, b  # two names\r", HostEvent::AppList, "a, b"},
    };
    for (const auto& c : cases) {
        Command cmd = only(c.line);
        EXPECT_EQ(cmd.kind, CommandKind::Host) << c.line;
        EXPECT_EQ(cmd.hostEvent, c.event) << c.line;
        EXPECT_EQ(cmd.text, c.text) << c.line;
    }
}

TEST(ScenarioParser, CommentsBlankLinesAndLineNumbers) {
    // A byte-order mark at the very start, CRLF line ends and a last line without a line end are
    // all accepted.
    Script s = parseScript(
        "\xEF\xBB\xBF# first launch\r\n"
        "\n"
        "   \t\n"
        "wait 1 # settle\r\n"
        "tap-node a#b\n"
        "tap 5 5");
    ASSERT_TRUE(s.ok());
    ASSERT_EQ(s.commands.size(), 3u);
    EXPECT_EQ(s.commands[0].line, 4);
    EXPECT_EQ(s.commands[0].frames, 60);
    // '#' starts a comment only at the start of a word.
    EXPECT_EQ(s.commands[1].path1, "a#b");
    EXPECT_EQ(s.commands[1].line, 5);
    EXPECT_EQ(s.commands[2].line, 6);
}

// Rounds to nearest and does not cut off: 0.0083 * 60 = 0.498 gives 0 frames, while 0.0084 * 60 =
// 0.504 gives 1. The largest time taken is 3600 seconds, which is 216000 frames.
TEST(ScenarioParser, TimesRoundToTheNearestFrame) {
    struct Case {
        const char* line;
        int frames;
    } cases[] = {
        {"wait 0", 0},        {"wait 0.2", 12},  {"wait 0.0083", 0}, {"wait 0.0084", 1},
        {"wait 2.7", 162},    {"wait 1.", 60},   {"wait .5", 30},    {"wait 3600", 216000},
    };
    for (const auto& c : cases) EXPECT_EQ(only(c.line).frames, c.frames) << c.line;
}

// Number forms that the C library's float parsing would take, such as 1e3, nan, inf and 0x10, must
// be refused as bad times. A negative coordinate is an error even though no window size is passed
// here.
TEST(ScenarioParser, BadLinesNameTheirLineAndReason) {
    struct Case {
        const char* line;
        const char* reasonPart;
    } cases[] = {
        {"jump 1 2", "unknown command 'jump'"},
        {"wait", "missing argument"},
        {"wait 1 2", "too many arguments"},
        {"wait soon", "bad time 'soon'"},
        {"wait -1", "out of range"},
        {"wait 1e3", "bad time"},
        {"wait nan", "bad time"},
        {"wait inf", "bad time"},
        {"wait 3600.1", "out of range"},
        {"wait 0x10", "bad time"},
        {"tap 10", "missing argument"},
        {"tap 10 y", "bad y coordinate"},
        {"tap -1 5", "x coordinate"},
        {"drag 1 2 3 4", "usage: drag X1 Y1 X2 Y2 S"},
        {"tap-node", "missing argument"},
        {"tap-node a//b", "bad node path"},
        {"tap-node /a", "bad node path"},
        {"expect-visible a/", "bad node path"},
        {"drag-node a b", "missing argument"},
        {"key home", "unknown key 'home'"},
        {"key", "missing argument"},
        {"host", "missing argument"},
        {"host banner-open", "unknown host event 'banner-open'"},
        {"host banner-close now", "takes none"},
        {"screenshot shot", "must end in .png"},
        {"screenshot .png", "must end in .png"},
        {"screenshot ../x.png", "plain file name"},
        {"screenshot a/b.png", "plain file name"},
        {"screenshot .hidden.png", "must not start with"},
        {"screenshot a.png b.png", "too many arguments"},
        {"expect-scene HOME", "unknown scene 'HOME'"},
        {"expect-scene scene_home", "unknown scene"},
    };
    for (const auto& c : cases) {
        std::string text = std::string("wait 1\n") + c.line + "\nwait 1\n";
        Script s = parseScript(text);
        // ASSERT and not EXPECT, because the next checks read errors[0], which must exist.
        ASSERT_EQ(s.errors.size(), 1u) << c.line;
        EXPECT_EQ(s.errors[0].line, 2) << c.line;
        EXPECT_NE(s.errors[0].reason.find(c.reasonPart), std::string::npos)
            << c.line << " -> " << s.errors[0].reason;
    }
}

TEST(ScenarioParser, EveryBadLineIsReportedAndFormattedWithTheFile) {
    Script s = parseScript("wait 1\nbogus\nwait x\ntap 1 1\n");
    ASSERT_EQ(s.errors.size(), 2u);
    EXPECT_EQ(formatError("a.scn", s.errors[0]), "a.scn:2: unknown command 'bogus'");
    EXPECT_EQ(s.errors[1].line, 3);
}

TEST(ScenarioParser, CoordinatesMustLieInTheWindowWhenItsSizeIsKnown) {
    // With a size given, a coordinate must be at least 0 and less than the width or height. On a
    // 720 wide window 719.9 passes and 720 fails. Both ends of a drag are checked: "drag 0 0 719
    // 1280 1" fails on the y of its end point alone.
    ParseOptions window{720, 1280};
    struct Case {
        const char* line;
        bool ok;
    } cases[] = {
        {"tap 0 0", true},         {"tap 719 1279", true},        {"tap 719.9 1279.9", true},
        {"tap 720 5", false},      {"tap 5 1280", false},         {"drag 0 0 719 1280 1", false},
        {"move 360 640", true},    {"down 1000 10", false},
    };
    for (const auto& c : cases) {
        Script s = parseScript(c.line, window);
        EXPECT_EQ(s.ok(), c.ok) << c.line;
        // Both conditions are needed: if a bad line were wrongly accepted, errors would be empty
        // and errors[0] must not be read.
        if (!c.ok && !s.ok()) {
            EXPECT_NE(s.errors[0].reason.find("outside the window"), std::string::npos);
        }
    }
}

TEST(ScenarioParser, HostileBytesGiveErrorsNotCrashes) {
    // The NUL is added as a single char because a string built from a plain literal would end at
    // the first NUL, and the parser would not get to see the bytes after it.
    std::string nul = std::string("wait 1\ntap-node a") + '\0' + "b\n";
    Script s = parseScript(nul);
    ASSERT_EQ(s.errors.size(), 1u);
    EXPECT_EQ(s.errors[0].line, 2);

    Script ctl = parseScript("\x01\x02 \x7f\n");
    ASSERT_EQ(ctl.errors.size(), 1u);
    // The reason must hold the four visible characters \x01, not the raw control byte, so that
    // printing it cannot disturb a terminal.
    EXPECT_NE(ctl.errors[0].reason.find("\\x01"), std::string::npos);

    EXPECT_TRUE(parseScript("").ok());
    EXPECT_TRUE(parseScript("\n\n\n").commands.empty());
}

// A word quoted in an error shows its invisible characters as one escape per byte, so a zero-width
// space appears as \xe2\x80\x8b. Without this the message would seem to reject a correct command.
// Visible text outside ASCII is left alone.
TEST(ScenarioParser, InvisibleCharactersInsideALineAreShownAsEscapes) {
    struct Case {
        std::string line;
        const char* shown;
    } cases[] = {
        {"\xEF\xBB\xBFwait 1", "'\\xef\\xbb\\xbfwait'"},           // a byte-order mark pasted mid-file
        {"wa\xE2\x80\x8Bit 1", "'wa\\xe2\\x80\\x8bit'"},           // a zero-width space
        {"tap-node\xC2\x85 a", "'tap-node\\xc2\\x85'"},              // a C1 control
        {"caf\xC3\xA9 1", "'caf\xC3\xA9'"},                             // visible text stays as it is
    };
    for (const auto& c : cases) {
        Script s = parseScript("wait 1\n" + c.line + "\n");
        ASSERT_EQ(s.errors.size(), 1u) << c.line;
        EXPECT_NE(s.errors[0].reason.find(c.shown), std::string::npos) << s.errors[0].reason;
    }
}

TEST(ScenarioParser, AReportOfManyErrorsStopsAfterTwentyAndCountsTheRest) {
    std::string binary;
    for (int i = 0; i < 794; ++i) binary += "\x89\x01garbage\n";
    Script s = parseScript(binary);
    ASSERT_EQ(s.errors.size(), 794u);
    std::vector<std::string> report = errorReport("b.scn", s.errors);
    // One entry more than the limit, because the last entry counts the errors left out: 794 - 20 =
    // 774.
    ASSERT_EQ(report.size(), kMaxReportedErrors + 1);
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(report[0].rfind("b.scn:1: unknown command", 0), 0u) << report[0];
    EXPECT_EQ(report.back(), "b.scn: 774 more errors not shown");

    Script few = parseScript("bogus\nbogus\n");
    // Below the limit there is no closing count, so two errors give two entries.
    EXPECT_EQ(errorReport("f.scn", few.errors).size(), 2u);
}

TEST(ScenarioScriptFile, OnlyARegularFileUpToTheLimitIsRead) {
    namespace fs = std::filesystem;
    // mkdtemp writes the final name over the X characters, so this must be a writable array, and
    // dir can be set only after the call.
    char tmpl[] = "/tmp/mivo-script-file-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    fs::path dir = tmpl;
    // The temporary stream closes at the end of the statement, so the bytes are on disk before
    // readScriptFile opens the file.
    std::ofstream(dir / "good.scn") << "wait 1\n";
    std::ofstream(dir / "limit.scn") << std::string(kMaxScriptBytes, '#');
    std::ofstream(dir / "big.scn") << std::string(kMaxScriptBytes + 1, '#');
    // The limit is inclusive: kMaxScriptBytes passes and one byte more fails. /dev/zero has no end
    // and reports no useful size, so the limit must also hold while reading.
    struct Case {
        fs::path path;
        bool ok;
        const char* errorPart;
    } cases[] = {
        {dir / "good.scn", true, ""},
        {dir / "limit.scn", true, ""},
        {dir / "big.scn", false, "larger than 4 MB"},
        {dir, false, "folder"},
        {"/dev/zero", false, "larger than 4 MB"},
        {dir / "missing.scn", false, "No such file"},
    };
    for (const auto& c : cases) {
        std::string text, error;
        EXPECT_EQ(readScriptFile(c.path.string(), text, error), c.ok) << c.path;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.path << " -> " << error;
        // Holds for refused files too: an endless source must not leave more than the limit in
        // text.
        EXPECT_LE(text.size(), kMaxScriptBytes);
    }
    std::string text, error;
    ASSERT_TRUE(readScriptFile((dir / "good.scn").string(), text, error));
    EXPECT_EQ(text, "wait 1\n");
    fs::remove_all(dir);
}

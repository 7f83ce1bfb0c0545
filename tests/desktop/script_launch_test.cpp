// What a headless launch takes from a script's own lines and from the command line, and how pixel
// coordinates are refitted to another window (no game: the launch is prepared, not run).
#include "ScriptLaunch.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "scenario/Directives.h"
#include "scenario/Refit.h"

namespace fs = std::filesystem;
using namespace mivo;
using namespace mivo::scenario;

namespace {

class ScriptLaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/script-launch-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name) << text;
        return (dir_ / name).string();
    }
    ScriptLaunch prepare(const std::string& script, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--headless", "--out", (dir_ / "out").string(), "--script",
                                         (dir_ / script).string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return prepareScriptLaunch(args);
    }
    static std::string joined(const std::vector<std::string>& lines) {
        std::string s;
        for (const auto& l : lines) s += l + "\n";
        return s;
    }

    fs::path dir_;
};

TEST(Directives, ReadsTheLinesAScriptGivesItselfAndRefusesBadOnes) {
    Directives d = readDirectives(
        "\xEF\xBB\xBF# args: --size 1080x1920\r\n#args:--installed a.b\n# service: live\n# after: a.scn\n"
        "# then: b.scn\n# expect-picture: mivo-0001.png\n# sizes: 720x1280\ntap 1 1 # args: --x\n");
    ASSERT_TRUE(d.errors.empty()) << d.errors[0].reason;
    ASSERT_EQ(d.args.size(), 2u);
    EXPECT_EQ(d.args[0].value, "--size 1080x1920");
    EXPECT_EQ(d.args[1].value, "--installed a.b");
    EXPECT_EQ(d.args[1].line, 2);
    EXPECT_EQ(d.service->value, "live");
    EXPECT_EQ(d.after->value, "a.scn");
    EXPECT_EQ(d.then->value, "b.scn");
    ASSERT_EQ(d.pictures.size(), 1u);
    EXPECT_EQ(d.pictures[0].line, 6);

    struct Case {
        const char* text;
        const char* reason;
    } cases[] = {
        {"# service: online\n", "expected live or offline"},
        {"# after: ../x.scn\n", "a script in the same folder"},
        {"# then:\n", "a script in the same folder"},
        {"# expect-picture: out/p.png\n", "a plain file name"},
        {"# after: a.scn\n# after: b.scn\n", "a second '# after:' line (the first is line 1)"},
    };
    for (const auto& c : cases) {
        Directives bad = readDirectives(c.text);
        ASSERT_EQ(bad.errors.size(), 1u) << c.text;
        EXPECT_NE(bad.errors[0].reason.find(c.reason), std::string::npos) << bad.errors[0].reason;
    }
}

TEST(Directives, ArgsSplitLikeAShell) {
    std::vector<std::string> words;
    std::string error;
    ASSERT_TRUE(splitShellWords("--installed 'a b,c' --assets \"my pack\" x\\ y", words, error));
    EXPECT_EQ(words, (std::vector<std::string>{"--installed", "a b,c", "--assets", "my pack", "x y"}));
    EXPECT_FALSE(splitShellWords("--installed 'a", words, error));
    EXPECT_EQ(error, "an open single quote");
}

TEST(Refit, PointsFollowTheStageAndTheTraysAsTheGameFitsThem) {
    struct Case {
        WindowSize from, to;
        float x, y, wantX, wantY;
    } cases[] = {
        // Scaled by the widths, kept at the scaled distance from the bottom edge.
        {{1080, 1920}, {720, 1280}, 540, 960, 360, 640},
        {{1080, 1920}, {480, 800}, 967, 1815, 430, 753},
        {{1080, 1920}, {1080, 2400}, 100, 200, 100, 680},
        // Into the 9:16 frame of a wide window (405 wide from x 437 in 1280x720), and out of it.
        {{1080, 1920}, {1280, 720}, 540, 960, 640, 360},
        {{1280, 720}, {1080, 1920}, 640, 360, 541, 960},
        // The last pixel stays inside the window.
        {{1080, 1920}, {480, 800}, 1079, 1919, 479, 799},
    };
    for (const auto& c : cases) {
        float x = c.x, y = c.y;
        refitPoint(c.from, c.to, x, y);
        EXPECT_EQ(x, c.wantX) << c.x << "," << c.y << " to " << c.to.width << "x" << c.to.height;
        EXPECT_EQ(y, c.wantY) << c.x << "," << c.y << " to " << c.to.width << "x" << c.to.height;
    }
}

TEST(Refit, ScriptsRefitPixelCommandsOnlyAndNameLinesThatFallOutside) {
    Script s = parseScript("tap 540 960\ndrag 0 1900 1079 1900 0.5\ntap-node start\nwait 1\ntap 540 10\n",
                           ParseOptions{1080, 1920});
    ASSERT_TRUE(s.ok());
    refitScript(s, {1080, 1920}, {480, 800});
    EXPECT_EQ(s.commands[0].x1, 240);
    EXPECT_EQ(s.commands[0].y1, 373);
    EXPECT_EQ(s.commands[1].x2, 479);
    EXPECT_EQ(s.commands[1].frames, 30) << "a drag's time is not a coordinate";
    EXPECT_EQ(s.commands[2].path1, "start");
    ASSERT_EQ(s.errors.size(), 1u) << "near the top of a taller window the point lies above a shorter one";
    EXPECT_EQ(s.errors[0].line, 5);
    EXPECT_NE(s.errors[0].reason.find("(540, 10) of the script's 1080x1920 window falls outside the 480x800 window"),
              std::string::npos)
        << s.errors[0].reason;
}

TEST_F(ScriptLaunchTest, TheCommandLineWinsOverTheScriptsArgs) {
    write("s.scn", "# args: --installed a.b --safe-top 30 --size 1080x1920\ntap 540 960\n");
    ScriptLaunch own = prepare("s.scn");
    ASSERT_TRUE(own.ok()) << joined(own.errors);
    EXPECT_EQ(own.options.width, 1080);
    EXPECT_EQ(*own.options.installed, "a.b");
    EXPECT_EQ(own.options.safeTop, 30);
    EXPECT_EQ(own.parts[0].script.commands[0].x1, 540) << "at its own size a script is not refitted";

    ScriptLaunch cmd = prepare("s.scn", {"--installed", "c.d", "--size", "720x1280"});
    ASSERT_TRUE(cmd.ok()) << joined(cmd.errors);
    EXPECT_EQ(*cmd.options.installed, "c.d");
    EXPECT_EQ(cmd.options.safeTop, 30) << "what the command line does not give stays the script's";
    EXPECT_EQ(cmd.options.width, 720);
    EXPECT_EQ(cmd.parts[0].script.commands[0].x1, 360) << "refitted from the script's size";

    ScriptLaunch same = prepare("s.scn", {"--installed=a.b", "--size=1080x1920"});
    EXPECT_TRUE(same.ok()) << joined(same.errors);
}

TEST_F(ScriptLaunchTest, AScriptWithoutASizeIsTakenAsWrittenForTheRunsWindow) {
    write("s.scn", "tap 300 600\n");
    ScriptLaunch l = prepare("s.scn", {"--size", "360x640"});
    ASSERT_TRUE(l.ok()) << joined(l.errors);
    EXPECT_EQ(l.parts[0].script.commands[0].x1, 300);
    write("t.scn", "tap 300 700\n");
    ScriptLaunch outside = prepare("t.scn", {"--size", "360x640"});
    ASSERT_FALSE(outside.ok());
    EXPECT_NE(outside.errors[0].find("t.scn:1: y coordinate outside the window (0 to 639)"), std::string::npos)
        << outside.errors[0];
}

TEST_F(ScriptLaunchTest, ServiceLinesApplyOnlyWhenTheCommandLineNamesNoServiceOption) {
    write("off.scn", "# service: offline\nwait 1\n");
    write("live.scn", "# service: live\nwait 1\n");
    write("plain.scn", "# args: --offline\nwait 1\n");
    EXPECT_TRUE(prepare("off.scn").options.offline);
    EXPECT_FALSE(prepare("live.scn").options.offline);
    ScriptLaunch url = prepare("off.scn", {"--service-url", "http://127.0.0.1:9/"});
    ASSERT_TRUE(url.ok()) << joined(url.errors);
    EXPECT_FALSE(url.options.offline);
    ScriptLaunch url2 = prepare("plain.scn", {"--service-url", "http://127.0.0.1:9/"});
    ASSERT_TRUE(url2.ok()) << "the command line's service drops the script's --offline: " << joined(url2.errors);
    EXPECT_EQ(*url2.options.serviceUrl, "http://127.0.0.1:9/");
    EXPECT_TRUE(prepare("live.scn", {"--offline"}).options.offline);
}

TEST_F(ScriptLaunchTest, AJourneyRunsItsEarlierScriptsFirstAndNamesTheirLines) {
    fs::create_directories(dir_ / "sub");
    write("sub/a.scn", "# args: --size 1080x1920\n# expect-picture: p.png\ntap 540 960\n");
    write("sub/b.scn", "# after: a.scn\n# args: --size 1080x1920\n# then: c.scn\nwait 1\n");
    ScriptLaunch l = prepare("sub/b.scn", {"--size", "720x1280"});
    ASSERT_TRUE(l.ok()) << joined(l.errors);
    ASSERT_EQ(l.parts.size(), 2u);
    EXPECT_EQ(l.parts[0].name, (dir_ / "sub/a.scn").string());
    EXPECT_EQ(l.parts[0].script.commands[0].x1, 360);
    ASSERT_EQ(l.pictures.size(), 1u);
    EXPECT_EQ(l.pictures[0].file, "p.png");
    EXPECT_EQ(l.thenName, (dir_ / "sub/c.scn").string());
    EXPECT_EQ(l.commandCount(), 2u);

    write("sub/bad.scn", "wait x\n");
    write("sub/d.scn", "# after: bad.scn\nwait 1\n");
    ScriptLaunch bad = prepare("sub/d.scn");
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.errors[0], (dir_ / "sub/bad.scn").string() + ":1: bad time 'x' (seconds, e.g. 0.5)");

    write("sub/e.scn", "# after: nowhere.scn\nwait 1\n");
    ScriptLaunch missing = prepare("sub/e.scn");
    EXPECT_TRUE(missing.missingScript);
    EXPECT_NE(missing.errors[0].find("e.scn:1: '# after: nowhere.scn': the script's folder has no nowhere.scn"),
              std::string::npos)
        << missing.errors[0];

    write("sub/f.scn", "# after: g.scn\n");
    write("sub/g.scn", "# after: f.scn\n");
    ScriptLaunch loop = prepare("sub/f.scn");
    ASSERT_FALSE(loop.ok());
    EXPECT_NE(loop.errors[0].find("closes a loop"), std::string::npos) << loop.errors[0];
}

TEST_F(ScriptLaunchTest, ArgsThatSayWhatTheRunIsAreRefusedAndPathsAreTheScriptsFolders) {
    write("r.scn", "# args: --out /tmp/elsewhere\nwait 1\n");
    ScriptLaunch r = prepare("r.scn");
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.errors[0].find("r.scn:1: '# args:' cannot give --out"), std::string::npos) << r.errors[0];

    write("q.scn", "# args: --installed 'a\nwait 1\n");
    EXPECT_NE(prepare("q.scn").errors.at(0).find("q.scn:1: '# args:' has an open single quote"), std::string::npos);

    write("p.scn", "# args: --pictures-dir shots\nwait 1\n");
    fs::path elsewhere = dir_ / "cwd";
    fs::create_directories(elsewhere);
    fs::path before = fs::current_path();
    fs::current_path(elsewhere);
    ScriptLaunch p = prepare("p.scn");
    fs::current_path(before);
    ASSERT_TRUE(p.ok()) << joined(p.errors);
    EXPECT_EQ(p.options.picturesDir, (dir_ / "shots").string());
}

TEST(WithScript, ReplacesTheScriptOfACommandLine) {
    EXPECT_EQ(withScript({"--headless", "--script=a.scn", "--size", "1x1", "--script", "b.scn"}, "c.scn"),
              (std::vector<std::string>{"--headless", "--size", "1x1", "--script", "c.scn"}));
}

}  // namespace

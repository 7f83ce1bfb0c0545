// End-to-end checks of the mivo program: it is run as a child process, headless and offline.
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
#include <string>
#include <vector>

#include "render/Image.h"

// Runs the mivo program and judges it by what a caller can see: its exit status, its two output
// streams and the files it leaves. The fixture gives each test a temporary folder; writeScript
// puts scripts there, start spawns the program with its streams sent to files, and finish waits
// for it and gathers an Outcome. run joins those two steps, and runScript adds the usual headless
// options. In these tests status 0 means the run succeeded, 1 that an expectation failed, and 2
// that the program refused to start the run.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// status holds the exit code, 128 plus the signal number when a signal ended the child, or -1 when
// it could not be started.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// A file that cannot be opened reads as an empty string, with no error, so a test that compares
// contents has to rule out empty ones itself.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class MivoProgram : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/mivo-program-test-XXXXXX";
        // mkdtemp replaces the X characters in place, which is why tmpl is a writable array and
        // not a pointer to a literal.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        fs::create_directories(dir_ / "out");
        fs::create_directories(dir_ / "data");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Writing a name again replaces the earlier script. The temporary stream closes at the end of
    // its statement, so the whole text is in the file before a child is started.
    fs::path writeScript(const std::string& name, const std::string& text) {
        fs::path p = dir_ / name;
        std::ofstream(p) << text;
        return p;
    }

    // Starts mivo with args; `unset` names environment variables removed for the child, `cwd` is
    // its working folder (empty: this one). Its output goes to files that finish() reads.
    pid_t start(const std::vector<std::string>& args, const std::vector<std::string>& unset = {},
                const std::vector<std::string>& set = {}, const fs::path& cwd = {}) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string kv = *e;
            bool drop = false;
            // rfind with position 0 is a prefix test. The "=" is part of the prefix, so removing
            // DISPLAY leaves a variable whose name merely begins with DISPLAY.
            for (const auto& u : unset) drop = drop || kv.rfind(u + "=", 0) == 0;
            // An inherited variable that is about to be set is dropped first, so the child sees
            // one value for it: "SDL_VIDEODRIVER=x11" has its "=" at index 15, and the 16
            // characters "SDL_VIDEODRIVER=" are the prefix to match.
            for (const auto& s : set) drop = drop || kv.rfind(s.substr(0, s.find('=') + 1), 0) == 0;
            if (!drop) env.push_back(kv);
        }
        for (const auto& s : set) env.push_back(s);
        std::vector<char*> envp;
        // The pointers are taken only after env is complete, because a later push_back could move
        // the strings and leave them dangling. The same holds for argv below, and both arrays must
        // end with a null pointer.
        for (auto& s : env) envp.push_back(s.data());
        envp.push_back(nullptr);

        std::vector<std::string> argvStore = {MIVO_PROGRAM};
        argvStore.insert(argvStore.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& s : argvStore) argv.push_back(s.data());
        argv.push_back(nullptr);

        // Both names are the same for every child of a test, so one child has to be finished
        // before the next is started.
        fs::path outFile = dir_ / "stdout.txt", errFile = dir_ / "stderr.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // O_TRUNC empties the file for each start, so output of an earlier run in the same test
        // cannot satisfy a later check.
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // This changes the folder of the child alone; the test process stays where it is. The
        // output files are unaffected, since dir_ is an absolute path.
        if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
        pid_t pid = 0;
        int rc = posix_spawn(&pid, MIVO_PROGRAM, &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        // posix_spawn returns an error number instead of setting errno, and pid means nothing
        // after a failure, so that case becomes -1 for finish.
        return rc == 0 ? pid : -1;
    }
    Outcome finish(pid_t pid) {
        Outcome o;
        // Passing -1 on to waitpid would make it wait for any child of this process.
        if (pid < 0) return o;
        int status = 0;
        waitpid(pid, &status, 0);
        // A child ended by SIGKILL, signal 9, gives 137, which cannot be mistaken for the codes 0,
        // 1 and 2 that the tests expect.
        o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // The files are read only after the wait, when the child can no longer add to them.
        o.out = readFile(dir_ / "stdout.txt");
        o.err = readFile(dir_ / "stderr.txt");
        return o;
    }
    Outcome run(const std::vector<std::string>& args, const std::vector<std::string>& unset = {},
                const std::vector<std::string>& set = {}, const fs::path& cwd = {}) {
        return finish(start(args, unset, set, cwd));
    }

    // All runs of one test share the data and out folders, so a second run finds what the first
    // one stored unless the test clears it in between. The extra options come after the fixed
    // ones.
    Outcome runScript(const fs::path& script, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--headless", "--offline", "--data-dir", (dir_ / "data").string(),
                                         "--out", (dir_ / "out").string(), "--script", script.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return run(args);
    }

    fs::path dir_;
};

// Width and height from a PNG file's header; false when it is not a PNG.
bool pngSize(const fs::path& p, uint32_t& w, uint32_t& h) {
    std::string data = readFile(p);
    // A PNG starts with an 8-byte signature, then the first chunk's 4-byte length and its type
    // IHDR at offset 12. Width and height follow at 16 and 20, so 24 bytes are the least that can
    // be read here.
    if (data.size() < 24 || data.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || data.compare(12, 4, "IHDR") != 0)
        return false;
    // PNG numbers are big-endian: the bytes 0, 0, 1, 104 give 256 + 104 = 360. Reading through
    // unsigned char keeps bytes above 127 from turning negative before the shift.
    auto be32 = [&](size_t at) {
        const auto* b = reinterpret_cast<const unsigned char*>(data.data() + at);
        return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
    };
    w = be32(16);
    h = be32(20);
    return true;
}

}  // namespace

TEST_F(MivoProgram, HeadlessScreenshotHasTheWindowSize) {
    fs::path script = writeScript("shot.scn", "# a tiny run\nwait 0.5\nscreenshot first.png\nwait 0.1\n");
    Outcome o = runScript(script, {"--size", "360x640"});
    ASSERT_EQ(o.status, 0) << o.err;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(pngSize(dir_ / "out" / "first.png", w, h));
    EXPECT_EQ(w, 360u);
    EXPECT_EQ(h, 640u);
}

TEST_F(MivoProgram, ABadScriptLineExitsWithTwoAndItsNumberBeforeAnythingRuns) {
    fs::path script = writeScript("bad.scn", "screenshot early.png\nwait 1\ntap-node\nwait 1\n");
    Outcome o = runScript(script);
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find(script.string() + ":3: missing argument"), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(dir_ / "out" / "early.png")) << "nothing may run before the script is checked";

    // The line is well formed, but 700 lies below a window 640 high, so coordinates are checked
    // against --size before the run as well.
    fs::path outside = writeScript("outside.scn", "tap 10 700\n");
    Outcome off = runScript(outside, {"--size", "360x640"});
    EXPECT_EQ(off.status, 2);
    EXPECT_NE(off.err.find(":1: y coordinate outside the window"), std::string::npos) << off.err;
}

TEST_F(MivoProgram, AFailedExpectationExitsWithOneAndNamesTheLine) {
    fs::path script = writeScript("expect.scn", "wait 0.1\nexpect-scene SCENE_SHOW\nscreenshot late.png\n");
    Outcome o = runScript(script);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find(script.string() + ":2: expected scene SCENE_SHOW, found SCENE_"), std::string::npos)
        << o.err;
    EXPECT_FALSE(fs::exists(dir_ / "out" / "late.png"));
}

TEST_F(MivoProgram, UsageErrorsExitWithTwo) {
    // The list ends with --ca-file and no value; withCaFile works on a copy and supplies it. The
    // other options are complete, so the certificate path is what gets refused.
    std::vector<std::string> headless = {"--headless", "--offline", "--out", (dir_ / "out").string(), "--script",
                                         writeScript("short.scn", "wait 0.1\n").string(), "--ca-file"};
    auto withCaFile = [&](const fs::path& file) {
        std::vector<std::string> args = headless;
        args.push_back(file.string());
        return args;
    };
    struct Case {
        std::vector<std::string> args;
        const char* errorPart;
    } cases[] = {
        {{"--size", "big"}, "--size wants WxH"},
        {{"--headless", "--out", "/tmp"}, "--headless needs --script"},
        {{"--headless", "--out", "/tmp", "--script", "/nonexistent/x.scn"}, "cannot read the script"},
        {{"--safe-top", "641"}, "at most half the window height"},
        {{"--headless", "--out", "/tmp", "--script", "x.scn", "--record", "r.scn"}, "--record needs a window"},
        {withCaFile(dir_ / "missing.pem"), "--ca-file: cannot read the file"},
        {withCaFile(dir_), "--ca-file: cannot read the file"},
    };
    for (const auto& c : cases) {
        Outcome o = run(c.args);
        EXPECT_EQ(o.status, 2);
        EXPECT_NE(o.err.find(c.errorPart), std::string::npos) << o.err;
    }
}

TEST_F(MivoProgram, WithoutADisplayTheWindowModeSaysHowToRunHeadless) {
    // Forcing the x11 driver while DISPLAY is removed makes opening a window fail even when the
    // tests run inside a desktop session.
    Outcome o = run({"--offline", "--data-dir", (dir_ / "data").string()}, {"DISPLAY", "WAYLAND_DISPLAY"},
                    {"SDL_VIDEODRIVER=x11"});
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("--headless --script FILE --out DIR"), std::string::npos) << o.err;
}

TEST_F(MivoProgram, WithoutALoginSessionOnlyOurOwnLinesArePrinted) {
    // Here SDL_VIDEODRIVER is removed too, so SDL chooses a driver by itself in an environment
    // that names no display or runtime folder.
    Outcome o = run({"--offline", "--data-dir", (dir_ / "data").string()},
                    {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER"});
    EXPECT_EQ(o.status, 2);
    // The whole error stream is compared, so one extra line printed by a library would fail the
    // test.
    EXPECT_EQ(o.err,
              "mivo: no display to open a window on (only a driver without windows is available).\n"
              "To run without a window: mivo --headless --script FILE --out DIR [other options]\n");
}

TEST_F(MivoProgram, OfflineRunsAreReproducibleFrameByFrame) {
    // The run passes the consent dialog when the game has one; a missing node only ends it early.
    fs::path script = writeScript("again.scn", "wait 0.7\nscreenshot a.png\ntap 254 462\nwait 2.4\nscreenshot b.png\n");
    std::string pictures[2][2];
    for (int run = 0; run < 2; ++run) {
        // Without a new data folder the second run would start from what the first one stored, and
        // the two would not be the same launch.
        fs::remove_all(dir_ / "data");
        fs::create_directories(dir_ / "data");
        Outcome o = runScript(script, {"--size", "360x640"});
        ASSERT_EQ(o.status, 0) << o.err;
        pictures[run][0] = readFile(dir_ / "out" / "a.png");
        pictures[run][1] = readFile(dir_ / "out" / "b.png");
    }
    // Two missing pictures would both read as empty and compare equal.
    ASSERT_FALSE(pictures[0][0].empty());
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing the binary contents of both
    // pictures.
    EXPECT_TRUE(pictures[0][0] == pictures[1][0]);
    EXPECT_TRUE(pictures[0][1] == pictures[1][1]);
}

// The art pack the build wrote, beside the program's build folder.
fs::path builtArtPack() { return fs::path(MIVO_PROGRAM).parent_path().parent_path().parent_path() / "assets"; }

TEST_F(MivoProgram, ScriptsThatAreNotSmallFilesAreRefusedBeforeAnythingRuns) {
    // The padding is one long comment line, so the script would be valid if size did not matter; 5
    // MiB puts it over the limit.
    fs::path big = writeScript("big.scn", "wait 0.1\n" + std::string(5 * 1024 * 1024, '#') + "\n");
    fs::create_directories(dir_ / "folder.scn");
    struct Case {
        fs::path script;
        const char* errorPart;
    } cases[] = {
        {big, "larger than 4 MB"},
        {dir_ / "folder.scn", "it is a folder"},
    };
    for (const auto& c : cases) {
        Outcome o = runScript(c.script);
        EXPECT_EQ(o.status, 2) << c.script;
        EXPECT_NE(o.err.find("mivo: cannot read the script " + c.script.string() + ": " + c.errorPart),
                  std::string::npos)
            << o.err;
        // The success message must be absent as well, since a refused script must not look like
        // one that passed.
        EXPECT_EQ(o.out.find("every expectation held"), std::string::npos) << o.out;
    }
}

TEST_F(MivoProgram, ABinaryScriptReportsTwentyErrorsAndCountsTheRest) {
    std::string binary;
    for (int i = 0; i < 300; ++i) binary += "\x89PNG\x01\x02\n";
    Outcome o = runScript(writeScript("binary.scn", binary));
    EXPECT_EQ(o.status, 2);
    // Each of the 300 lines is an error: 20 are printed and one more line counts the remaining 300
    // - 20 = 280, which makes 21 line breaks.
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 21) << o.err;
    EXPECT_NE(o.err.find("binary.scn: 280 more errors not shown"), std::string::npos) << o.err;
}

TEST_F(MivoProgram, RelativePathOptionsWorkFromAnotherFolder) {
    // Run from the test folder with every path relative to it: the pack must load its pictures and
    // the first launch must pass, as with absolute paths.
    fs::create_symlink(builtArtPack(), dir_ / "pack");
    // This is a first launch, so the script has to accept the consent dialog before it can reach
    // the home scene.
    writeScript("first.scn",
                "wait 0.7\nexpect-visible di/agree\ntap-node di/agree\nwait 2\nexpect-scene SCENE_HOME\n"
                "screenshot home.png\n");
    // Neither data/run nor shots exists yet, so the program has to create both, below the child's
    // working folder.
    Outcome o = run({"--headless", "--offline", "--size", "360x640", "--assets", "pack", "--data-dir", "data/run",
                     "--out", "shots", "--script", "first.scn"},
                    {}, {}, dir_);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err.find("file not found"), std::string::npos) << o.err;
    EXPECT_TRUE(fs::exists(dir_ / "shots" / "home.png"));
    EXPECT_TRUE(fs::exists(dir_ / "data" / "run" / "settings.json")) << "the consent is stored in --data-dir";
    EXPECT_NE(o.out.find("first.scn: 6 commands ran"), std::string::npos) << "messages name the script as given: "
                                                                           << o.out;
}

TEST_F(MivoProgram, AFolderThatIsNotAnArtPackIsRefusedWithOneLine) {
    // The three folders fail at different points: the first two lack the consent layout, while
    // layoutOnly has it and is refused for the next file looked for, logo.png.
    fs::create_directories(dir_ / "empty");
    fs::create_directories(dir_ / "sources" / "common");  // like the generator's sources
    std::ofstream(dir_ / "sources" / "CMakeLists.txt") << "add_executable(gen gen.cpp)\n";
    std::ofstream(dir_ / "sources" / "common" / "logo.cpp") << "int main() {}\n";
    fs::create_directories(dir_ / "layoutOnly" / "yinsizhengce_res");
    std::ofstream(dir_ / "layoutOnly" / "yinsizhengce_res" / "yinsi_view_shu.csb") << "{}";
    struct Case {
        fs::path assets;
        const char* missing;
    } cases[] = {
        {dir_ / "empty", "yinsizhengce_res/yinsi_view_shu.csb"},
        {dir_ / "sources", "yinsizhengce_res/yinsi_view_shu.csb"},
        {dir_ / "layoutOnly", "logo.png"},
    };
    fs::path script = writeScript("s.scn", "wait 0.1\n");
    for (const auto& c : cases) {
        Outcome o = runScript(script, {"--assets", c.assets.string()});
        EXPECT_EQ(o.status, 2) << c.assets;
        // The match is exact: only the first missing file is named, in a single line, however many
        // others are absent.
        EXPECT_EQ(o.err, "mivo: --assets: " + c.assets.string() + " is not an art pack (it has no " + c.missing + ")\n");
    }
    // The same script with the real pack succeeds, so the refusals above come from the folders and
    // not from the script.
    Outcome ok = runScript(script, {"--assets", builtArtPack().string()});
    EXPECT_EQ(ok.status, 0) << ok.err;
}

TEST_F(MivoProgram, ThenRunsAFreshLaunchWithTheSameOptionsAndDataFolder) {
    // The name after "then:" is looked up beside the script that gives it: the launch line checked
    // below shows second.scn in dir_, although the child runs in the test's own working folder.
    writeScript("first.scn", "# then: second.scn\nwait 0.7\ntap-node di/agree\nwait 0.3\nexpect-scene SCENE_LOGO\n");
    // The second launch starts at the logo: the game is new (a fresh process) but the consent is kept.
    writeScript("second.scn", "# args: --installed a.b\nwait 0.1\nexpect-scene SCENE_LOGO\n");
    Outcome o = runScript(dir_ / "first.scn", {"--size", "360x640"});
    EXPECT_EQ(o.status, 0) << o.err;
    // Only commands count, not the "# then:" line: wait, tap-node, wait and expect-scene make 4.
    EXPECT_NE(o.out.find("first.scn: 4 commands ran"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("mivo: launch 2: " + (dir_ / "second.scn").string()), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("second.scn: 2 commands ran"), std::string::npos) << o.out;

    // A failing second launch fails the run, and says why the game is not where it expects.
    fs::remove_all(dir_ / "data");
    // The first launch stores the consent again, so the second one starts at the logo and its wait
    // for SCENE_NONE fails. The longer message points to the data folder as the reason.
    writeScript("second.scn", "wait 0.1\nexpect-scene SCENE_NONE\n");
    Outcome failed = runScript(dir_ / "first.scn", {"--size", "360x640"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find("second.scn:2: expected scene SCENE_NONE, found SCENE_LOGO (the data folder " +
                              (dir_ / "data").string() +
                              " holds the consent answer of an earlier run; a fresh --data-dir starts a first launch)"),
              std::string::npos)
        << failed.err;

    // Every launch is checked before the first one runs.
    fs::remove_all(dir_ / "data");
    // The chain is now three scripts long with the error in the last, so the check has to follow
    // every "then:" line, not just the first.
    writeScript("second.scn", "# then: third.scn\nwait 0.1\n");
    writeScript("third.scn", "tap-node\n");
    Outcome bad = runScript(dir_ / "first.scn", {"--size", "360x640"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("third.scn:1: missing argument"), std::string::npos) << bad.err;
    // Accepting the consent in the first launch would have written settings.json, so its absence
    // shows that this launch did not run.
    EXPECT_FALSE(fs::exists(dir_ / "data" / "settings.json")) << "nothing may run before every launch is checked";
}

TEST_F(MivoProgram, ALaterLaunchsScriptOnAFreshFolderSaysWhy) {
    // The opposite case: the data folder is empty, so the game still waits for consent and the
    // hint says that no answer is stored.
    Outcome o = runScript(writeScript("later.scn", "wait 0.3\nexpect-scene SCENE_LOGO\n"), {"--size", "360x640"});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("later.scn:2: expected scene SCENE_LOGO, found SCENE_NONE (the data folder " +
                         (dir_ / "data").string() + " holds no consent answer"),
              std::string::npos)
        << o.err;
}

TEST_F(MivoProgram, AScriptWithNoCommandsHasNothingToRun) {
    // An empty file and one with only comments and blank lines, one comment being indented, are
    // both accepted with status 0. The exact match on the output shows that nothing else is
    // reported.
    for (const char* text : {"", "# only a comment\n\n   # and another\n"}) {
        fs::path script = writeScript("empty.scn", text);
        Outcome o = runScript(script);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out, script.string() + ": nothing to run: the script has no commands\n");
    }
}

TEST_F(MivoProgram, AnExpectedPictureMustBeLeftByTheRun) {
    // The expectation sits in a comment line, yet it has a line number to report. It is judged by
    // what the run leaves in the out folder, and this script takes no picture, so it fails with
    // status 1.
    fs::path script = writeScript("picture.scn", "# expect-picture: mivo-0001.png\nwait 0.1\n");
    Outcome o = runScript(script, {"--size", "360x640"});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find(script.string() + ":1: expected a picture mivo-0001.png of the game's 360x640 pixels in " +
                         (dir_ / "out").string() + ", found none"),
              std::string::npos)
        << o.err;

    // A picture of that name from an earlier run would make the game save under another name.
    std::ofstream(dir_ / "out" / "mivo-0001.png") << "old";
    Outcome stale = runScript(script, {"--size", "360x640"});
    // Status 2, not 1: the leftover picture is noticed before the run, and the check below shows
    // that it was not overwritten.
    EXPECT_EQ(stale.status, 2);
    EXPECT_NE(stale.err.find("mivo-0001.png is already there"), std::string::npos) << stale.err;
    EXPECT_EQ(readFile(dir_ / "out" / "mivo-0001.png"), "old");
}

TEST_F(MivoProgram, WithWatchAPictureChangedDuringAWaitShowsAfterIt) {
    // The test changes a picture, so it works on its own copy; the built pack is also used by
    // other tests.
    fs::copy(builtArtPack(), dir_ / "pack", fs::copy_options::recursive);
    fs::path script = writeScript("watch.scn",
                                  "# args: --size 360x640\nwait 0.7\ntap-node di/agree\nwait 3.8\n"
                                  "expect-scene SCENE_HOME\nscreenshot before.png\nwait 3\nscreenshot after.png\n");
    // start is used instead of run because the picture has to change while the child is still
    // running. The script's last wait of 3 seconds is the time available for that.
    pid_t pid = start({"--headless", "--offline", "--watch", "--assets", (dir_ / "pack").string(), "--data-dir",
                       (dir_ / "data").string(), "--out", (dir_ / "out").string(), "--script", script.string()});
    ASSERT_GT(pid, 0);
    // Headless frames run at real time with --watch: the first screenshot comes after about 4.5 s.
    for (int i = 0; i < 600 && !fs::exists(dir_ / "out" / "before.png"); ++i) usleep(50 * 1000);
    // The loop above gives up after 600 polls of 50 ms, about 30 seconds; if the child ended
    // early, finish still collects its status and error text for the assertion below.
    usleep(200 * 1000);  // the picture written out whole
    // The title becomes the start button's picture, saved as an editor does (beside it, then renamed).
    fs::copy_file(dir_ / "pack" / "home" / "start.png", dir_ / "pack" / "home" / "title.png.part");
    // A rename within one folder replaces the name in a single step, so the program never finds a
    // partly copied title.png.
    fs::rename(dir_ / "pack" / "home" / "title.png.part", dir_ / "pack" / "home" / "title.png");
    Outcome o = finish(pid);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("art pack: home/title.png changed"), std::string::npos) << o.err;
    petal::RefPtr<petal::Image> before = petal::Image::createFromFile((dir_ / "out" / "before.png").string());
    petal::RefPtr<petal::Image> after = petal::Image::createFromFile((dir_ / "out" / "after.png").string());
    ASSERT_TRUE(before && after);
    // Where the title was (the top of home), most pixels changed.
    int changed = 0;
    // Only the green channel is compared, and a difference of 16 or less does not count as a
    // change.
    for (int y = 70; y < 140; ++y)
        for (int x = 110; x < 250; ++x) changed += std::abs(before->pixelAt(x, y)[1] - after->pixelAt(x, y)[1]) > 16;
    // The area is 140 by 70, or 9800 pixels, and more than 3266 of them must differ. That leaves
    // room for places where both pictures look alike.
    EXPECT_GT(changed, 140 * 70 / 3);
}

/*
 * Drives a desktop host through its static calls, its clock and its pointer input, and checks
 * return values, reported events, opened links and files. A helper builds hosts whose callbacks
 * write into a recorder, and tests compare the recorded lists. The host's time is whatever a test
 * last passed to update, in seconds, so loads and overlay times are checked without waiting. The
 * tests of the browser and of the pictures folder change environment variables and put them back
 * afterwards.
 */
#include "DesktopHost.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using mivo::DesktopHost;
using mivo::DesktopHostConfig;
using mivo::DesktopHostEvents;

namespace {

// Must outlive the host made with it, because the callbacks keep a reference; the tests therefore
// declare it before the host.
struct Recorder {
    std::vector<std::string> events;
    std::vector<std::string> opened;
};

// Builds a host with a fixed 720 by 1280 window size. The link opener only records the link and
// answers true, as if a browser had started, so tests using this helper launch none.
std::unique_ptr<DesktopHost> makeHost(Recorder& rec, bool window, bool openLinks = false,
                                      const std::string& pictures = "") {
    DesktopHostConfig config;
    config.window = window;
    config.openLinks = openLinks;
    config.width = 720;
    config.height = 1280;
    config.picturesDir = pictures;
    DesktopHostEvents events;
    events.bannerSuccess = [&rec] { rec.events.push_back("bannerSuccess"); };
    events.bannerClose = [&rec] { rec.events.push_back("bannerClose"); };
    events.interstitialSuccess = [&rec] { rec.events.push_back("interstitialSuccess"); };
    events.interstitialCloseComplete = [&rec] { rec.events.push_back("interstitialCloseComplete"); };
    events.exitRequested = [&rec] { rec.events.push_back("exit"); };
    return std::make_unique<DesktopHost>(config, events, [&rec](const std::string& url) {
        rec.opened.push_back(url);
        return true;
    });
}

// Returns whether the host answered the call, which says nothing about whether the call had an
// effect.
bool callVoid(DesktopHost& host, const char* method) { return host.callStaticVoid(kMivoHostHelperClass, method, kSigVoid); }

std::string tempDir() {
    // A writable array, since mkdtemp replaces the X characters in place; the returned pointer
    // leads into it and is copied into a string before the array goes.
    char tmpl[] = "/tmp/mivo-host-test-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    return dir ? dir : "/tmp";
}

using Events = std::vector<std::string>;

}  // namespace

TEST(DesktopHost, AnswersOnlyItsHelperClassMethodsAndSignatures) {
    Recorder rec;
    auto host = makeHost(rec, true);
    std::string out;
    EXPECT_TRUE(callVoid(*host, "showBanner"));
    EXPECT_TRUE(callVoid(*host, "onAllInit"));
    EXPECT_FALSE(callVoid(*host, "noSuchMethod"));
    // From here each refused call is wrong in one respect: the class, the signature, or the kind
    // of call for that method. showBanner gives no string, so asking it for one fails even with
    // the string signature, and onMore takes no argument.
    EXPECT_FALSE(host->callStaticVoid("org/other/Helper", "showBanner", kSigVoid));
    EXPECT_FALSE(host->callStaticVoid(kMivoHostHelperClass, "showBanner", kSigString));
    EXPECT_FALSE(host->callStaticString(kMivoHostHelperClass, "showBanner", kSigString, out));
    EXPECT_FALSE(host->callStaticString(kMivoHostHelperClass, "getBannerHeight", kSigVoid, out));
    EXPECT_FALSE(host->callStaticVoidString(kMivoHostHelperClass, "onApp", kSigVoid, "http://x"));
    EXPECT_FALSE(host->callStaticVoidString(kMivoHostHelperClass, "onMore", kSigVoidString, "x"));
    EXPECT_TRUE(host->callStaticString(kMivoHostHelperClass, "getBannerHeight", kSigString, out));
    EXPECT_EQ(out, "100");  // 50 dp on a 720-pixel-wide window of 360 dp
}

TEST(DesktopHost, BannerHeightFollowsTheShortSideOfTheWindow) {
    struct Case {
        int width, height;
        const char* banner;
    };
    // The short side counts as 360 dp and the banner is 50 dp high. So 1080 wide gives 3 pixels
    // per dp and 150, while 1280 by 720 gives 2 and 100, the same as when upright.
    for (const Case& c : {Case{720, 1280, "100"}, Case{1280, 720, "100"}, Case{1080, 2400, "150"}, Case{360, 640, "50"}}) {
        DesktopHostConfig config;
        config.width = c.width;
        config.height = c.height;
        DesktopHost host(config, DesktopHostEvents{}, [](const std::string&) { return true; });
        std::string out;
        EXPECT_TRUE(host.callStaticString(kMivoHostHelperClass, "getBannerHeight", kSigString, out));
        EXPECT_EQ(out, c.banner) << c.width << "x" << c.height;
    }
}

TEST(DesktopHost, BannerLoadsOnceShortlyAfterShowAndTheCloseBoxClosesIt) {
    Recorder rec;
    auto host = makeHost(rec, true);
    // Sets the clock before the request, so the load time must count from 10.0 and not from zero.
    host->update(10.0);
    callVoid(*host, "showBanner");
    EXPECT_FALSE(host->bannerShown());
    host->update(10.0 + DesktopHost::kBannerLoadSeconds * 0.9);
    EXPECT_TRUE(rec.events.empty());
    host->update(10.0 + DesktopHost::kBannerLoadSeconds);
    EXPECT_EQ(rec.events, (Events{"bannerSuccess"}));
    EXPECT_TRUE(host->bannerShown());

    // The game asks again after the success: the loaded banner shows without a second report.
    callVoid(*host, "showBanner");
    host->update(20.0);
    EXPECT_EQ(rec.events, (Events{"bannerSuccess"}));

    // The origin is at the top left with y going down, so the strip covers 1180 to 1280. A press
    // at 1270 lands on it and one at 1000 above it.
    DesktopHost::Rect banner = host->bannerRect();
    EXPECT_FLOAT_EQ(banner.h, 100);
    EXPECT_FLOAT_EQ(banner.y + banner.h, 1280);
    // A press on the strip outside the close box is the banner's, but closes nothing.
    EXPECT_TRUE(host->pointerDown(10, 1270));
    EXPECT_TRUE(host->pointerUp(10, 1270));
    EXPECT_TRUE(host->bannerShown());
    // A press above the strip belongs to the game.
    EXPECT_FALSE(host->pointerDown(10, 1000));
    EXPECT_FALSE(host->pointerUp(10, 1000));

    DesktopHost::Rect box = host->bannerCloseBox();
    float cx = box.x + box.w / 2, cy = box.y + box.h / 2;
    EXPECT_TRUE(host->pointerDown(cx, cy));
    EXPECT_TRUE(host->pointerUp(cx, cy));
    EXPECT_EQ(rec.events, (Events{"bannerSuccess", "bannerClose"}));
    EXPECT_FALSE(host->bannerShown());

    // The next request loads a new banner.
    callVoid(*host, "showBanner");
    // The clock still stood at 20.0 when the new request came, so the full load time has to pass
    // again.
    host->update(20.0 + DesktopHost::kBannerLoadSeconds);
    EXPECT_EQ(rec.events, (Events{"bannerSuccess", "bannerClose", "bannerSuccess"}));
}

TEST(DesktopHost, HiddenBannerStillReportsItsLoadButIsNotDrawn) {
    Recorder rec;
    auto host = makeHost(rec, true);
    callVoid(*host, "showBanner");
    // Hiding a banner that is still loading does not cancel the load, so the success is still
    // reported. The strip is not shown, and a press where it would be is left to the game.
    callVoid(*host, "hideBanner");
    host->update(1.0);
    EXPECT_EQ(rec.events, (Events{"bannerSuccess"}));
    EXPECT_FALSE(host->bannerShown());
    EXPECT_FALSE(host->pointerDown(10, 1270));
}

TEST(DesktopHost, OverlaysCloseOnATapOrAfterTheirTime) {
    Recorder rec;
    auto host = makeHost(rec, true);
    host->update(0);
    callVoid(*host, "showInterstitial");
    // Reported from within the call itself, with no update in between, unlike the banner's
    // success.
    EXPECT_EQ(rec.events, (Events{"interstitialSuccess"}));
    EXPECT_EQ(host->overlay(), DesktopHost::Overlay::Interstitial);
    // Touches anywhere are the overlay's; the release dismisses it.
    EXPECT_TRUE(host->pointerDown(300, 300));
    EXPECT_TRUE(host->pointerMove(310, 300));
    EXPECT_TRUE(host->pointerUp(310, 300));
    EXPECT_EQ(rec.events, (Events{"interstitialSuccess", "interstitialCloseComplete"}));
    EXPECT_EQ(host->overlay(), DesktopHost::Overlay::None);

    callVoid(*host, "showSplash");
    EXPECT_EQ(host->overlay(), DesktopHost::Overlay::Splash);
    // The splash was asked for at time 0. It is still up 0.1 s before its time is over and gone
    // exactly at that time, so the limit itself counts as over.
    host->update(DesktopHost::kSplashSeconds - 0.1);
    EXPECT_EQ(host->overlay(), DesktopHost::Overlay::Splash);
    host->update(DesktopHost::kSplashSeconds);
    EXPECT_EQ(host->overlay(), DesktopHost::Overlay::None);

    // Two at once: the second waits for the first and gets its whole time once shown.
    host->update(100);
    callVoid(*host, "showInterstitial");
    callVoid(*host, "showSplash");
    // One update both ends the interstitial and puts the waiting splash in its place.
    host->update(100 + DesktopHost::kInterstitialSeconds);
    EXPECT_EQ(host->overlay(), DesktopHost::Overlay::Splash);
    // Running out of time reports the same close event as a tap does.
    EXPECT_EQ(rec.events.back(), "interstitialCloseComplete");
    // The splash counts from the moment it appeared. Counted from its request at 100, its time
    // would be over earlier by the whole length of the interstitial.
    host->update(100 + DesktopHost::kInterstitialSeconds + DesktopHost::kSplashSeconds - 0.1);
    EXPECT_EQ(host->overlay(), DesktopHost::Overlay::Splash);
    host->update(100 + DesktopHost::kInterstitialSeconds + DesktopHost::kSplashSeconds);
    EXPECT_EQ(host->overlay(), DesktopHost::Overlay::None);
}

TEST(DesktopHost, HeadlessReportsNothingByItselfAndShowsNothing) {
    Recorder rec;
    // Links are allowed here, so an unopened link below can only be due to running without a
    // window.
    auto host = makeHost(rec, false, true);
    for (const char* m : {"showBanner", "showInterstitial", "showSplash", "onCommon", "onMore", "onAllInit"})
        EXPECT_TRUE(callVoid(*host, m)) << m;
    host->update(100.0);
    EXPECT_TRUE(rec.events.empty());
    EXPECT_FALSE(host->bannerShown());
    EXPECT_EQ(host->overlay(), DesktopHost::Overlay::None);
    EXPECT_FALSE(host->pointerDown(10, 1270));
    EXPECT_TRUE(host->callStaticVoidString(kMivoHostHelperClass, "onApp", kSigVoidString, "https://a.example/"));
    EXPECT_TRUE(rec.opened.empty()) << "headless runs open no browser";
    std::string height;
    // The height comes from the configured size, so it is known without a window too.
    EXPECT_TRUE(host->callStaticString(kMivoHostHelperClass, "getBannerHeight", kSigString, height));
    EXPECT_EQ(height, "100");
}

TEST(DesktopHost, OnlyHttpAndHttpsLinksAreOpenedAndOnlyWhenAllowed) {
    struct Case {
        std::string link;
        bool opened;
    } cases[] = {
        {"http://example.com/app?id=com.a.b", true},
        {"https://example.com/", true},
        {"HTTPS://EXAMPLE.COM/", true},
        {"https://example.com/\xe5\x90\x8d\xff\xfe", true},  // not UTF-8: passed on byte for byte
        {"market://details?id=com.a.b", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"-http://x", false},
        {"http://", false},
        {"http://a b", false},
        {"http://a\nb", false},
        {"", false},
    };
    for (const auto& c : cases) {
        Recorder rec;
        auto host = makeHost(rec, true, true);
        // True for refused links as well: the host has handled the call, and only the recorder
        // tells whether the link went out.
        EXPECT_TRUE(host->callStaticVoidString(kMivoHostHelperClass, "onApp", kSigVoidString, c.link));
        if (c.opened) {
            ASSERT_EQ(rec.opened.size(), 1u) << c.link;
            EXPECT_EQ(rec.opened[0], c.link);
        } else {
            EXPECT_TRUE(rec.opened.empty()) << c.link;
        }
    }
    Recorder rec;
    auto host = makeHost(rec, true, false);
    host->callStaticVoidString(kMivoHostHelperClass, "onApp", kSigVoidString, "https://example.com/");
    EXPECT_TRUE(rec.opened.empty()) << "without --open-links links are only logged";
}

TEST(DesktopHost, PrintableEscapesControlBytesAndBrokenUtf8) {
    EXPECT_EQ(DesktopHost::printable("abc"), "abc");
    // Well-formed UTF-8 passes unchanged; here two characters of three bytes each.
    EXPECT_EQ(DesktopHost::printable("\xe4\xb8\xad\xe6\x96\x87"), "\xe4\xb8\xad\xe6\x96\x87");
    // An escape is a backslash, an x and two hex digits, so the b after 0a is the letter from the
    // input. With the escape byte spelled out, the rest of the colour sequence is plain text to a
    // terminal.
    EXPECT_EQ(DesktopHost::printable("a\nb\x1b[31m"), "a\\x0ab\\x1b[31m");
    EXPECT_EQ(DesktopHost::printable("\xff\xc0\xaf"), "\\xff\\xc0\\xaf");
    // The first byte announces three and only two are there, so both are escaped one by one.
    EXPECT_EQ(DesktopHost::printable("\xe4\xb8"), "\\xe4\\xb8");
    EXPECT_EQ(DesktopHost::printable("\xed\xa0\x80"), "\\xed\\xa0\\x80");  // a surrogate
}

TEST(DesktopHost, PictureNamesAreNewFilesInThePicturesFolder) {
    std::string root = tempDir();
    // Neither level exists yet, so the host has to make both folders.
    std::string dir = root + "/shots/deep";
    Recorder rec;
    auto host = makeHost(rec, false, false, dir);
    std::string first, second;
    ASSERT_TRUE(host->callStaticString(kMivoHostHelperClass, "getSDPictures", kSigString, first));
    EXPECT_EQ(first, dir + "/mivo-0001.png");
    struct stat st {};
    EXPECT_EQ(stat(dir.c_str(), &st), 0) << "the folder is made";
    // Takes the next number, so the host has to step over it.
    std::ofstream(dir + "/mivo-0002.png") << "taken";
    ASSERT_TRUE(host->callStaticString(kMivoHostHelperClass, "getSDPictures", kSigString, second));
    // Number 1 is not given out again although no picture was written under it: the count goes on
    // from the last name, and 2 is taken.
    EXPECT_EQ(second, dir + "/mivo-0003.png");
    EXPECT_EQ(host->lastPicture(), second);
    EXPECT_TRUE(callVoid(*host, "savePrintScreen"));
    EXPECT_TRUE(callVoid(*host, "sendEmailPrintScreen"));

    Recorder bad;
    // A plain file where a folder would have to be, so making the pictures folder fails.
    std::ofstream(root + "/file") << "x";
    auto blocked = makeHost(bad, false, false, root + "/file/sub");
    // Starts with text of its own, so the check below proves that the host wrote the empty answer.
    // The call still returns true: a failure shows as an empty name.
    std::string none = "?";
    EXPECT_TRUE(blocked->callStaticString(kMivoHostHelperClass, "getSDPictures", kSigString, none));
    EXPECT_EQ(none, "");
    std::filesystem::remove_all(root);
}

TEST(DesktopHost, OnExitAsksToEndTheProgram) {
    Recorder rec;
    auto host = makeHost(rec, false);
    EXPECT_FALSE(host->exitRequested());
    EXPECT_TRUE(callVoid(*host, "onExit"));
    EXPECT_TRUE(host->exitRequested());
    // The exit is reported without a window too, unlike the banner and the overlays. The host only
    // sets its flag and reports, and the program runs on.
    EXPECT_EQ(rec.events, (Events{"exit"}));
}

TEST(DesktopHost, TheBrowserGetsTheLinkAsItsOnlyArgumentWithNoShell) {
    // A stand-in xdg-open first on PATH writes its argument count and arguments to a file.
    std::string root = tempDir();
    std::string argsFile = root + "/args.txt";
    // This file can appear only if something runs the touch command inside the link.
    std::string marker = root + "/shell-ran";
    {
        std::ofstream script(root + "/xdg-open");
        // Prints the argument count and then each argument on a line of its own. The output path
        // comes through the environment, which leaves the argument list to the link alone.
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$MIVO_TEST_ARGS\"\n";
    }
    ASSERT_EQ(chmod((root + "/xdg-open").c_str(), 0755), 0);
    const char* oldPath = std::getenv("PATH");
    // Copied because setenv below may change or free the text that getenv pointed to.
    std::string savedPath = oldPath ? oldPath : "";
    setenv("PATH", (root + ":" + savedPath).c_str(), 1);
    setenv("MIVO_TEST_ARGS", argsFile.c_str(), 1);

    // Holds a command substitution, backquotes, separators, quotes, a space and bytes that are not
    // UTF-8. A shell would split or run parts of it, and the comparison below would fail.
    const std::string link = "https://a.example/x?q=$(touch " + marker + ")&b=`id`;c|d'e\"f \xe5\x90\x8d\xff";
    bool started = DesktopHost::spawnBrowser(link);
    int status = -1;
    // Waiting also makes sure that the script has finished writing before its file is read.
    pid_t child = started ? waitpid(-1, &status, 0) : -1;  // the only child of this test
    // Restored before the assertions, because a failed ASSERT leaves the test at once and later
    // tests would run with the changed PATH.
    setenv("PATH", savedPath.c_str(), 1);
    unsetenv("MIVO_TEST_ARGS");
    ASSERT_TRUE(started);
    ASSERT_GT(child, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::ifstream in(argsFile, std::ios::binary);
    std::string count, arg;
    std::getline(in, count);
    std::getline(in, arg);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(arg, link);  // byte for byte, even where it is not UTF-8
    struct stat st {};
    EXPECT_NE(stat(marker.c_str(), &st), 0) << "a shell ran the link";
    std::filesystem::remove_all(root);
}

TEST(DesktopHostPictures, ThePicturesFolderComesFromUserDirsWhenItIsAUsablePath) {
    char tmpl[] = "/tmp/mivo-user-dirs-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string config = tmpl;
    std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    // Kept to tell an unset variable from an empty one at the end; the text to restore is the
    // copy, as setenv may invalidate this pointer.
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    std::string savedConfig = oldConfig ? oldConfig : "";
    // The folder need not exist, since only the text of the resulting path is compared.
    setenv("HOME", "/home/player", 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // A value must be closed by its quote with nothing after it, and be absolute or start with
    // $HOME followed by a slash or the end, which $HOMEWORK does not. Otherwise the result is
    // Pictures in the home folder. A bad line does not stop the search: the last row takes the
    // good line after it. The row with a zero byte gives its length, 29, because a plain literal
    // would end at that byte.
    struct Case {
        std::string file;
        std::string dir;
    } cases[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/player/Bilder"},
        {"XDG_PICTURES_DIR=\"/mnt/pics\"\n", "/mnt/pics"},
        {"XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\"\"\n", "/home/player/My \"Pics\""},
        {"XDG_PICTURES_DIR=\"$HOME\"\n", "/home/player"},
        {"", "/home/player/Pictures"},
        {"XDG_PICTURES_DIR=\"relative/pics\"\n", "/home/player/Pictures"},
        {"XDG_PICTURES_DIR=\"$HOMEWORK/pics\"\n", "/home/player/Pictures"},
        {std::string("XDG_PICTURES_DIR=\"$HOME/a\0b\"\n", 29), "/home/player/Pictures"},
        {"XDG_PICTURES_DIR=\"$HOME/a\"$HOME/b\"\n", "/home/player/Pictures"},
        {"XDG_PICTURES_DIR=\"$HOME/unclosed\n", "/home/player/Pictures"},
        {"XDG_PICTURES_DIR=\"/bad\x01\"\nXDG_PICTURES_DIR=\"/good\"\n", "/good"},
    };
    for (const auto& c : cases) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the host reads it; trunc drops the previous row.
        std::ofstream(config + "/user-dirs.dirs", std::ios::binary | std::ios::trunc) << c.file;
        EXPECT_EQ(DesktopHost::defaultPicturesDir(), c.dir) << c.file;
    }
    setenv("HOME", oldHome.c_str(), 1);
    if (oldConfig)
        setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(config);
}

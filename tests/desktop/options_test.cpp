/*
 * Checks how a list of command-line words turns into a set of options or into an error text.
 * parseOptions gets the words without a program name in front, and its result is read by asking
 * ok() first and then looking at the options or the error. Parsing leaves paths as typed. Making
 * them absolute is a separate later step, makePathsAbsolute, which rewrites the same options in
 * place and reports failure through its own error string.
 */
#include "Options.h"

#include <gtest/gtest.h>

#include <filesystem>

using mivo::parseOptions;

TEST(MivoOptions, DefaultsAreAPhoneSizedWindow) {
    auto r = parseOptions(std::vector<std::string>{});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.options.width, 720);
    EXPECT_EQ(r.options.height, 1280);
    EXPECT_EQ(r.options.safeTop, 0);
    EXPECT_FALSE(r.options.headless);
    EXPECT_FALSE(r.options.offline);
    // An unset optional tells "not given" apart from any given value, which a plain default such
    // as 0 for safeTop cannot do.
    EXPECT_FALSE(r.options.serviceUrl.has_value());
    EXPECT_FALSE(r.options.installed.has_value());
}

TEST(MivoOptions, EveryOptionOfTheCommandLine) {
    // The list mixes both spellings of a value, as the next word ("--size", "1080x1920") and after
    // an equals sign ("--safe-top=80"), so dropping either form fails here.
    auto r = parseOptions(std::vector<std::string>{
        "--size", "1080x1920", "--safe-top=80", "--data-dir", "/tmp/d", "--assets", "/tmp/a",
        "--pictures-dir", "/tmp/p", "--service-url", "http://127.0.0.1:8080", "--ca-file=/tmp/ca.pem",
        "--installed", "a.b,c.d",
        "--open-links", "--headless", "--script", "s.scn", "--out=/tmp/o"});
    ASSERT_TRUE(r.ok()) << r.error;
    const auto& o = r.options;
    EXPECT_EQ(o.width, 1080);
    EXPECT_EQ(o.height, 1920);
    EXPECT_EQ(o.safeTop, 80);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.assetsDir, "/tmp/a");
    EXPECT_EQ(o.picturesDir, "/tmp/p");
    EXPECT_EQ(o.serviceUrl.value_or(""), "http://127.0.0.1:8080");
    EXPECT_EQ(o.caFile, "/tmp/ca.pem");
    EXPECT_EQ(o.installed.value_or("?"), "a.b,c.d");
    EXPECT_TRUE(o.openLinks);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.scriptPath, "s.scn");
    EXPECT_EQ(o.outDir, "/tmp/o");

    // --offline needs a parse of its own, because it is refused together with the --service-url
    // used above.
    auto offline = parseOptions(std::vector<std::string>{"--offline", "--installed="});
    ASSERT_TRUE(offline.ok()) << offline.error;
    EXPECT_TRUE(offline.options.offline);
    // The "?" fallback makes an option that was left unset fail here instead of passing for one
    // given with nothing after the equals sign.
    EXPECT_EQ(offline.options.installed.value_or("?"), "");
}

TEST(MivoOptions, UsageErrorsSayWhatIsWrong) {
    // errorPart is a piece of the message, so the wording around it may change. An args list must
    // hold at least one word, because the failure output reads args[0].
    struct Case {
        std::vector<std::string> args;
        const char* errorPart;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--size"}, "--size needs a value"},
        {{"--size", "720"}, "--size wants WxH"},
        {{"--size", "720x"}, "--size wants WxH"},
        {{"--size", "10x10"}, "from 64 to 4096"},
        {{"--size", "4097x1280"}, "from 64 to 4096"},
        {{"--size", "99999x1280"}, "from 64 to 4096"},
        {{"--size", "-720x1280"}, "--size wants WxH"},
        {{"--safe-top", "abc"}, "--safe-top wants"},
        {{"--safe-top", "1280"}, "at most half the window height (640 pixels)"},
        {{"--size", "360x640", "--safe-top", "321"}, "at most half the window height (320 pixels), got 321"},
        {{"--service-url", "ftp://x"}, "http:// or https://"},
        {{"--service-url", "file:///etc/passwd"}, "http:// or https://"},
        {{"--service-url", "http://x", "--offline"}, "exclude each other"},
        {{"--offline=yes"}, "takes no value"},
        {{"--data-dir="}, "non-empty"},
        {{"--ca-file"}, "--ca-file needs a value"},
        {{"--headless"}, "--headless needs --script"},
        {{"--headless", "--script", "a.scn"}, "--headless needs --out"},
        {{"--script", "a.scn"}, "--script needs --headless"},
        {{"--out", "dir"}, "--out needs --headless"},
        {{"stray"}, "unknown option 'stray'"},
    };
    // Form and range fail with different messages: "720x" is not WxH, while "99999x1280" is well
    // formed but too large. The --safe-top limit follows the height in force, 640 for the default
    // 1280 and 320 after --size 360x640.
    for (const auto& c : cases) {
        auto r = parseOptions(c.args);
        EXPECT_FALSE(r.ok()) << c.args[0];
        EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << c.args[0] << " -> " << r.error;
    }
}

TEST(MivoOptions, HelpWinsOverLaterChecks) {
    // --headless without --script is an error by itself, so ok() here shows that --help skips that
    // check.
    auto r = parseOptions(std::vector<std::string>{"--headless", "--help"});
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.options.help);
}

TEST(MivoOptions, ANotchStripOfHalfTheWindowIsTheMost) {
    // The limit is inclusive: 640 / 2 = 320 passes, while 321 is refused in the table of usage
    // errors.
    EXPECT_TRUE(parseOptions(std::vector<std::string>{"--size", "360x640", "--safe-top", "320"}).ok());
    EXPECT_TRUE(parseOptions(std::vector<std::string>{"--size", "1080x1920", "--safe-top", "60"}).ok());
}

TEST(MivoOptions, RelativePathsBecomeAbsoluteAgainstTheCurrentFolder) {
    auto r = parseOptions(std::vector<std::string>{"--data-dir", "d", "--assets", "build/assets/", "--pictures-dir",
                                                   "./p", "--ca-file", "certs/ca.pem", "--headless", "--script", "../s.scn",
                                                   "--out", "/abs/o"});
    ASSERT_TRUE(r.ok()) << r.error;
    std::string error;
    ASSERT_TRUE(mivo::makePathsAbsolute(r.options, error)) << error;
    std::filesystem::path cwd = std::filesystem::current_path();
    // A reference, so the checks after the second makePathsAbsolute call see whatever that call
    // did to r.options.
    const auto& o = r.options;
    EXPECT_EQ(o.dataDir, (cwd / "d").string());
    EXPECT_EQ(o.assetsDir, (cwd / "build/assets").string());
    EXPECT_EQ(o.picturesDir, (cwd / "p").string());
    EXPECT_EQ(o.caFile, (cwd / "certs/ca.pem").string());
    // The ".." is folded away and not kept in the path: from /a/b the script becomes /a/s.scn.
    EXPECT_EQ(o.scriptPath, (cwd.parent_path() / "s.scn").string());
    EXPECT_EQ(o.scriptName, "../s.scn") << "messages name the script as it was given";
    EXPECT_EQ(o.outDir, "/abs/o");
    EXPECT_TRUE(mivo::makePathsAbsolute(r.options, error)) << "a second call changes nothing";
    EXPECT_EQ(o.dataDir, (cwd / "d").string());
}

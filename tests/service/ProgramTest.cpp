// The mivo-service program: its announcement line, answers, clean stop and option errors.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <httplib.h>

namespace {

// A started program and the read end of its output. The caller owns both: it has to wait for the
// pid and close the stream. A pid of -1 means that nothing was started, so tests check for a pid
// above 0 first.
struct Child {
    pid_t pid = -1;
    FILE* out = nullptr;
};

// Runs the program with args; its standard output (and, with errorsToo, its errors) go to `out`.
Child spawn(std::vector<std::string> args, bool errorsToo = false) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    pid_t pid = ::fork();
    // The child points its output at the pipe, drops the spare descriptors and becomes the
    // program. If that fails it leaves through _exit with 127, so it never goes on to run the
    // tests a second time.
    if (pid == 0) {
        ::dup2(fds[1], 1);
        if (errorsToo) ::dup2(fds[1], 2);
        ::close(fds[0]);
        ::close(fds[1]);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(MIVO_SERVICE_PROGRAM));
        // These pointers lead into args, which this function holds by value, so they stay valid up
        // to the exec. The list must end with a null pointer.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(MIVO_SERVICE_PROGRAM, argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    // The parent has closed its copy of the write end by now. If it kept it, reading to the end of
    // the output would never finish, even after the child had gone.
    return {pid, ::fdopen(fds[0], "r")};
}

// Waits for the child and turns its end into one number, as a shell does: the exit status, or 128
// plus the signal. A program killed by SIGTERM (15) gives 143, so a test that expects 0 proves the
// program caught the signal and ended by itself.
int waitExit(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(ServiceProgram, AnnouncesItsAddressServesAndStopsOnTerm) {
    Child child = spawn({"--delay-ms", "1", "--fail-rate", "0"});
    ASSERT_GT(child.pid, 0);
    char line[256] = {};
    // Reading the line blocks until the program has announced itself, which serves as the wait for
    // it to be ready. No port was asked for, so the line is also the only way to learn it.
    ASSERT_NE(std::fgets(line, sizeof line, child.out), nullptr);
    int port = 0;
    ASSERT_EQ(std::sscanf(line, "listening on http://127.0.0.1:%d", &port), 1) << line;
    httplib::Client client("127.0.0.1", port);
    auto res = client.Get("/port/api/appList?type=5");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    ::kill(child.pid, SIGTERM);
    EXPECT_EQ(waitExit(child.pid), 0);
    std::fclose(child.out);
}

// Reads until the write end is closed, which for a spawned program means until it exits.
std::string readRest(FILE* f) {
    std::string text;
    char buf[4096];
    while (size_t n = std::fread(buf, 1, sizeof buf, f)) text.append(buf, n);
    return text;
}

TEST(ServiceProgram, BadOptionsExitWithStatusTwoAndSayWhy) {
    // Values are tried both as a separate argument and after an equals sign, and the message must
    // repeat the option or value as it was typed.
    struct Case {
        std::vector<std::string> args;
        const char* firstLine;
    } cases[] = {
        {{"--port", "abc"}, "mivo-service: --port wants 0..65535, got abc"},
        {{"--port=70000"}, "mivo-service: --port wants 0..65535, got 70000"},
        {{"--fail-rate", "2"}, "mivo-service: --fail-rate wants a number from 0 to 1, got 2"},
        {{"--delay-ms=-1"}, "mivo-service: --delay-ms wants 0..600000, got -1"},
        {{"--bogus", "1"}, "mivo-service: unknown option --bogus"},
        {{"--bogus"}, "mivo-service: unknown option --bogus"},
        {{"--bogus=1"}, "mivo-service: unknown option --bogus=1"},
        {{"stray"}, "mivo-service: unknown option stray"},
        {{"--data"}, "mivo-service: --data needs a value"},
        {{"--data="}, "mivo-service: --data needs a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        Child child = spawn(c.args, true);
        ASSERT_GT(child.pid, 0);
        // The output is drained before the wait. The other way round, a child with more to say
        // than the pipe holds would block, and both sides would wait for ever.
        std::string text = readRest(child.out);
        EXPECT_EQ(waitExit(child.pid), 2);
        // Only the first line is compared, so more text may follow it. Without a line break, find
        // gives npos and the whole text is taken.
        EXPECT_EQ(text.substr(0, text.find('\n')), c.firstLine) << text;
        std::fclose(child.out);
    }
}

TEST(ServiceProgram, OptionsMayBeWrittenWithAnEqualsSign) {
    // Port 0 is in the accepted range and leaves the choice of a free port to the system.
    Child child = spawn({"--delay-ms=1", "--fail-rate=0", "--port=0"});
    ASSERT_GT(child.pid, 0);
    char line[256] = {};
    ASSERT_NE(std::fgets(line, sizeof line, child.out), nullptr);
    int port = 0;
    ASSERT_EQ(std::sscanf(line, "listening on http://127.0.0.1:%d", &port), 1) << line;
    ::kill(child.pid, SIGTERM);
    EXPECT_EQ(waitExit(child.pid), 0);
    std::fclose(child.out);
}

TEST(ServiceProgram, MissingCatalogueExitsWithStatusOne) {
    Child child = spawn({"--data", "/nonexistent/catalogue"});
    ASSERT_GT(child.pid, 0);
    // Status 1 tells a catalogue that cannot be used from a bad command line, which gives 2.
    EXPECT_EQ(waitExit(child.pid), 1);
    std::fclose(child.out);
}

}  // namespace

namespace {

// A file that cannot be opened reads as an empty string, so a missing output fails the comparison
// in the caller.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(CataloguePublish, WritesAnswersWithAbsoluteUrlsUnderTheRequestPaths) {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("publish-test-" + std::to_string(::getpid()));
    fs::create_directories(root / "cat/icons");
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete before the program runs.
    std::ofstream(root / "cat/applist-2.json")
        << R"({"data":{"apps":[{"app_id":1,"app_name":"A","app_link":"x=p","app_image":"icons/a.png"}]}})";
    std::ofstream(root / "cat/policy-1.html") << "<p>x</p>";
    std::ofstream(root / "cat/icons/a.png") << "png";
    std::ofstream(root / "outside.png") << "secret";
    // The link sits inside the catalogue but leads out of it. It must not appear in the output, or
    // publishing would copy a file from elsewhere.
    fs::create_symlink(root / "outside.png", root / "cat/icons/link.png");

    // The base address ends in a slash and the picture path has none in front; the expected answer
    // joins them with exactly one.
    std::string command = std::string(MIVO_PUBLISH_PROGRAM) + " --base-url https://promo.example.com/ --data " +
                          (root / "cat").string() + " --out " + (root / "out").string() + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // A static file has no query, so the type becomes part of the name: what the service answers
    // for appList?type=2 is written as appList-2.json.
    EXPECT_EQ(readAll((root / "out/port/api/appList-2.json").string()),
              R"({"data":{"apps":[{"app_id":1,"app_name":"A","app_link":"x=p","app_image":"https://promo.example.com/icons/a.png"}]}})");
    EXPECT_EQ(readAll((root / "out/port/api/protocal-1.json").string()), R"({"data":{"p_content":"<p>x</p>"}})");
    EXPECT_EQ(readAll((root / "out/icons/a.png").string()), "png");
    EXPECT_FALSE(fs::exists(root / "out/icons/link.png"));
    fs::remove_all(root);
}

TEST(CataloguePublish, ABadCommandLineSaysWhy) {
    struct Case {
        const char* args;
        const char* errorPart;
    } cases[] = {
        {"--out x", "--base-url and --out are needed"},
        {"--base-url=http://h", "--base-url and --out are needed"},
        {"--base-url ftp://h --out x", "http:// or https://"},
        {"--base-url http:///path --out x", "http:// or https://"},
        {"--base-url http://h --out x --bogus 1", "unknown option '--bogus'"},
        {"--base-url http://h --out", "--out needs a value"},
    };
    for (const Case& c : cases) {
        // popen hands over standard output alone, so the errors are sent there too.
        std::string command = std::string(MIVO_PUBLISH_PROGRAM) + " " + c.args + " 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string out;
        char buffer[256];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        // pclose returns a wait status, not the exit code, hence the macros in the check below.
        int status = ::pclose(pipe);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << c.args;
        EXPECT_NE(out.find(c.errorPart), std::string::npos) << c.args << " -> " << out;
    }
}

}  // namespace

// The development web service as a library: answers, catalogue confinement, failure injection,
// life cycle and the choice of service address.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include <httplib.h>

#include "json/JsonValue.h"
#include "service/DemoService.h"
#include "service/ServiceAddress.h"

namespace fs = std::filesystem;
using petal::JsonValue;

namespace {

// Creates the parent folders first, so a fixture can name a nested path such as icons/a b.png or
// pack/inner.txt directly. Binary mode keeps bytes such as \x89 and NUL as given. The stream is a
// temporary, closed at the end of its statement, so the file is complete on disk when this returns
// and a service may read it.
void writeFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// A throwaway catalogue on disk, one per instance. Its files are chosen in pairs of good and bad
// input: a valid list and a broken one, pictures inside the folder and a secret outside it that a
// link inside points to. Tests that add or rename files here must keep the 404 cases below in
// step.
class TempCatalogue {
public:
    TempCatalogue() {
        // The process id keeps test processes running at the same time apart, and the counter does
        // the same for several catalogues within one process.
        root_ = fs::temp_directory_path() / ("svc-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        // The catalogue is the sub-folder cat rather than the root itself, which leaves room
        // beside it for files that must not be reachable and for the web folder, all removed with
        // the root.
        fs::create_directories(root_ / "cat");
        // The three pictures cover the three forms a list may hold: a relative path with a space
        // that needs encoding, a path from the root, and a full URL on another host that has to
        // stay as it is.
        writeFile(dir() / "applist-1.json", R"({"data":{"apps":[
            {"app_id":1,"app_name":"A b","app_link":"l?id=p.a","app_image":"icons/a b.png","ac_image1":"/icons/a.png","ac_image2":"https://cdn.example.com/x.png"}]}})");
        // The file exists but does not parse, so a request for type=2 tests the handling of broken
        // content, not of a missing file.
        writeFile(dir() / "applist-2.json", "not json");
        writeFile(dir() / "policy-1.html", "<p>Hi&nbsp;there</p>");
        writeFile(dir() / "icons/a b.png", "\x89PNG fake");
        writeFile(dir() / "icons/a.png", "\x89PNG fake");
        writeFile(root_ / "secret.txt", "secret");
        // The link's own path lies inside the catalogue while its target does not, so comparing
        // path text alone would let it through.
        fs::create_symlink(root_ / "secret.txt", dir() / "link.txt");
    }
    // The error_code overload reports a failed removal instead of throwing, which a destructor
    // must not do. remove_all deletes the symbolic link itself and does not follow it.
    ~TempCatalogue() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    fs::path dir() const { return root_ / "cat"; }

private:
    static inline int counter_ = 0;
    fs::path root_;
};

// Member order matters: the catalogue is built first and destroyed last, so its folder exists for
// as long as the service can read from it, and the client goes before the service it talks to.
class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        mivo::DemoServiceOptions options;
        options.catalogueDir = catalogue.dir().string();
        std::string error;
        // A fatal failure in SetUp skips the test body, so no test runs against a service that did
        // not start. The client is made afterwards because the port is known only once the service
        // is up.
        ASSERT_TRUE(service.start(options, &error)) << error;
        client = std::make_unique<httplib::Client>("127.0.0.1", service.port());
    }
    TempCatalogue catalogue;
    mivo::DemoService service;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(ServiceTest, ListAnswerNamesPicturesByAbsoluteUrlsOnItsOwnAddress) {
    auto res = client->Get("/port/api/appList?type=1");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    JsonValue app = JsonValue::parse(res->body)["data"]["apps"].at(0);
    // The space comes back as %20 and the address of this very service is put in front: icons/a
    // b.png becomes baseUrl() followed by /icons/a%20b.png.
    EXPECT_EQ(app.stringOr("app_image", ""), service.baseUrl() + "/icons/a%20b.png");
    EXPECT_EQ(app.stringOr("ac_image1", ""), service.baseUrl() + "/icons/a.png");
    EXPECT_EQ(app.stringOr("ac_image2", ""), "https://cdn.example.com/x.png");
    // Picture fields are rewritten, but the link is passed on untouched although it too is
    // relative.
    EXPECT_EQ(app.stringOr("app_link", ""), "l?id=p.a");
    // Fetches the same encoded path that the list advertised, which shows that it is decoded back
    // to the file name with the space.
    auto icon = client->Get("/icons/a%20b.png");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->status, 200);
    EXPECT_EQ(icon->get_header_value("Content-Type"), "image/png");
}

TEST_F(ServiceTest, PolicyAnswerWrapsTheMarkup) {
    auto res = client->Get("/port/api/protocal?p_type=1");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // Compares the whole string after parsing, so the markup must survive JSON escaping unchanged,
    // with &nbsp; still an entity and not a decoded space.
    EXPECT_EQ(JsonValue::parse(res->body)["data"]["p_content"].asString(), "<p>Hi&nbsp;there</p>");
}

TEST_F(ServiceTest, AnswersNothingOutsideTheCatalogue) {
    // Covers parent segments plain, percent-encoded in both letter cases and with backslashes, the
    // link that leads out, folders, a doubled slash, and query values that are missing, unknown or
    // contain a path.
    const char* paths[] = {
        "/../secret.txt", "/icons/../../secret.txt", "/%2e%2e/secret.txt", "/icons/%2E%2E/%2E%2E/secret.txt",
        "/link.txt", "/icons", "/icons/", "//etc/passwd", "/icons/missing.png", "/icons\\..\\..\\secret.txt",
        "/port/api/appList?type=../secret", "/port/api/appList?type=9", "/port/api/appList",
        "/port/api/appList?type=2", "/port/api/protocal?p_type=1234", "/port/api/protocal?p_type=%2e%2e",
    };
    for (const char* p : paths) {
        SCOPED_TRACE(p);
        auto res = client->Get(p);
        // Refusal has to be a proper answer: a dropped connection would fail here before the
        // status is looked at.
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 404);
        // Several requested paths contain the word themselves, so this also fails if the 404 page
        // repeats the path, not just if it leaks the file.
        EXPECT_EQ(res->body.find("secret"), std::string::npos);
    }
}

// The kind of failure depends on how many requests the service has already seen, so the order of
// requests matters: 500, dropped, 500, dropped. Both rounds use one service, which shows that the
// pattern repeats.
TEST(ServiceFailures, FullFailRateAlternatesServerErrorsAndDroppedConnections) {
    TempCatalogue catalogue;
    mivo::DemoService service;
    mivo::DemoServiceOptions options;
    options.catalogueDir = catalogue.dir().string();
    options.failRate = 1.0;
    ASSERT_TRUE(service.start(options));
    for (int round = 0; round < 2; ++round) {
        httplib::Client client("127.0.0.1", service.port());
        auto first = client.Get("/port/api/appList?type=1");
        ASSERT_TRUE(first);
        EXPECT_EQ(first->status, 500);
        httplib::Client other("127.0.0.1", service.port());
        // A picture is requested this time, so injected failures are shown to reach static files
        // as well as the list.
        auto second = other.Get("/icons/a.png");
        // The streamed message is evaluated only when the expectation fails, that is when a
        // response exists, so reading its status there is valid.
        EXPECT_FALSE(second) << "status " << second->status;
    }
}

TEST(ServiceLifeCycle, StartsStopsAndRestartsOnTheSamePort) {
    TempCatalogue catalogue;
    mivo::DemoServiceOptions options;
    options.catalogueDir = catalogue.dir().string();
    mivo::DemoService first;
    ASSERT_TRUE(first.start(options));
    EXPECT_TRUE(first.isRunning());
    EXPECT_GT(first.port(), 0);
    EXPECT_EQ(first.baseUrl(), "http://127.0.0.1:" + std::to_string(first.port()));

    mivo::DemoService clash;
    // From here on the options carry the concrete port that the first service was given. It serves
    // both the clash and the later restart.
    options.port = first.port();
    std::string error;
    EXPECT_FALSE(clash.start(options, &error));
    EXPECT_NE(error.find("could not bind"), std::string::npos) << error;

    first.stop();
    // A second stop on a stopped service must be harmless.
    first.stop();
    EXPECT_FALSE(first.isRunning());
    mivo::DemoService again;
    // Binds the port that the clash could not have, so it succeeds only if stop() really released
    // it.
    ASSERT_TRUE(again.start(options, &error)) << error;
    httplib::Client client("127.0.0.1", again.port());
    auto res = client.Get("/port/api/protocal?p_type=1");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
}

TEST(ServiceLifeCycle, StopDoesNotWaitOutTheDelay) {
    TempCatalogue catalogue;
    mivo::DemoServiceOptions options;
    options.catalogueDir = catalogue.dir().string();
    // Ten minutes, far beyond the guards below, so a stop that waited for the delay could not pass
    // by luck.
    options.delayMs = 600000;
    auto service = std::make_unique<mivo::DemoService>();
    ASSERT_TRUE(service->start(options));
    int port = service->port();
    auto answer = std::async(std::launch::async, [port] {
        httplib::Client client("127.0.0.1", port);
        // Longer than the 60-second guard on the answer, so the client's own timeout cannot be
        // what ends the request in time.
        client.set_read_timeout(120, 0);
        return static_cast<bool>(client.Get("/port/api/protocal?p_type=1"));
    });
    // Give the request time to reach its delay (if it has not, stop() has nothing to cut short).
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // stop() runs on another thread so that its duration can be bounded by wait_for; a direct call
    // that hung would block the test itself.
    auto stopped = std::async(std::launch::async, [&service] { service->stop(); });
    // Generous guard: without the cut the stop would wait ten minutes.
    ASSERT_EQ(stopped.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    // The value is dropped on purpose: whether the interrupted request gets an answer or an error
    // is left open, as long as the client returns.
    answer.get();
    EXPECT_FALSE(service->isRunning());
}

TEST(ServiceLifeCycle, RefusesBadOptions) {
    TempCatalogue catalogue;
    struct Case {
        std::string dir;
        int port;
        double failRate;
        const char* errorHas;
    };
    // Each case spoils one option and keeps the others valid, so the expected text can come only
    // from that option's check. 70000 exceeds the highest TCP port, 65535, and 1.5 and -0.1 lie on
    // either side of the accepted rates; 1.0 itself is used as valid above.
    const Case cases[] = {
        {(catalogue.dir() / "nowhere").string(), 0, 0.0, "catalogue folder not found"},
        {catalogue.dir().string(), 70000, 0.0, "port out of range"},
        {catalogue.dir().string(), 0, 1.5, "fail rate"},
        {catalogue.dir().string(), 0, -0.1, "fail rate"},
    };
    for (const auto& c : cases) {
        mivo::DemoService service;
        mivo::DemoServiceOptions options;
        options.catalogueDir = c.dir;
        options.port = c.port;
        options.failRate = c.failRate;
        std::string error;
        EXPECT_FALSE(service.start(options, &error));
        EXPECT_NE(error.find(c.errorHas), std::string::npos) << error;
        EXPECT_FALSE(service.isRunning());
    }
}

TEST(ServiceAddress, CommandLineThenBuildSettingThenEmbeddedService) {
    // The command line wins although a build setting is present, and the trailing slash is removed
    // so that paths starting with a slash can be appended.
    auto cli = mivo::resolveServiceUrl(std::string("http://svc.example.com:8080/"), false, "http://build");
    EXPECT_EQ(cli.url, "http://svc.example.com:8080");
    EXPECT_EQ(cli.origin, "command line");
    // Trailing slashes are all removed, not just one: two are given here and none remain.
    auto build = mivo::resolveServiceUrl(std::nullopt, false, "http://build.example.com//");
    EXPECT_EQ(build.url, "http://build.example.com");
    EXPECT_EQ(build.origin, "build setting");
    EXPECT_EQ(mivo::resolveServiceUrl(std::string(""), false, "http://b").origin, "build setting");
    // Resolving to a given address must not start the embedded service as a side effect.
    EXPECT_EQ(mivo::embeddedService(), nullptr);

    auto embedded = mivo::resolveServiceUrl(std::nullopt, false, "");
    ASSERT_EQ(embedded.origin, "embedded demo service") << embedded.error;
    ASSERT_NE(mivo::embeddedService(), nullptr);
    EXPECT_EQ(embedded.url, mivo::embeddedService()->baseUrl());
    EXPECT_EQ(mivo::resolveServiceUrl(std::nullopt, false, "").url, embedded.url);   // started once
    httplib::Client client("127.0.0.1", mivo::embeddedService()->port());
    // The temporary catalogue answers type=2 with 404, so the 200 here comes from the embedded
    // service's own catalogue.
    auto res = client.Get("/port/api/appList?type=2");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // The embedded service is shared by the whole process. Leaving it running would break the next
    // test, which expects none.
    mivo::stopEmbeddedService();
    EXPECT_EQ(mivo::embeddedService(), nullptr);
}

TEST(ServiceAddress, OfflineIsALoopbackPortThatRefusesConnections) {
    // Both other sources are supplied, so the result shows that offline overrides them.
    auto offline = mivo::resolveServiceUrl(std::string("http://given"), true, "http://build");
    EXPECT_EQ(offline.origin, "offline");
    EXPECT_EQ(offline.url, mivo::offlineServiceUrl());
    // rfind with position 0 can match only at the start, which makes this a prefix test. It also
    // guards the substr below.
    ASSERT_EQ(offline.url.rfind("http://127.0.0.1:", 0), 0u);
    int port = std::stoi(offline.url.substr(17));
    httplib::Client client("127.0.0.1", port);
    auto res = client.Get("/port/api/appList?type=1");
    EXPECT_FALSE(res);
    // Connection means that nothing accepted the client, as opposed to a server that accepted and
    // then hung up. Callers thus fail at once instead of running into a timeout.
    EXPECT_EQ(res.error(), httplib::Error::Connection);
    EXPECT_EQ(mivo::embeddedService(), nullptr);
}

}  // namespace

namespace {

// A service with a web folder beside its catalogue: the page, its program file, a hidden file and a
// sub-folder that must stay unserved, and a file outside the folder.
class WebPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A sibling of cat under the same temporary root, so the catalogue's destructor removes it
        // too.
        web = catalogue.dir().parent_path() / "web";
        writeFile(web / "mivo.html", "<!doctype html><p>page</p>");
        // The explicit length is needed because the bytes begin with NUL: built from the pointer
        // alone, the string would be empty.
        writeFile(web / "mivo.wasm", std::string("\0asm\1\0\0\0", 8));
        writeFile(web / "mivo.js", "var Module; // a script long enough to be worth compressing, " + std::string(2000, 'x'));
        // The program and its two copies hold different plain text instead of real compressed
        // data, so a test can tell from the body which file was sent.
        writeFile(web / "mivo.0123456789abcdef.wasm", "the program");
        writeFile(web / "mivo.0123456789abcdef.wasm.br", "brotli copy");
        writeFile(web / "mivo.0123456789abcdef.wasm.gz", "gzip copy");
        writeFile(web / "mivo.html.gz", "gzip page");
        writeFile(web / "mivo.webmanifest", "{\"name\":\"Mivo\"}");
        // This file and the next three really exist and hold the word that the tests search for,
        // so a 404 for them proves that they are withheld, not absent.
        writeFile(web / ".hidden", "secret");
        writeFile(web / "CMakeCache.txt", "secret");
        writeFile(web / "Makefile", "secret");
        writeFile(web / "pack/inner.txt", "secret");
        mivo::DemoServiceOptions options;
        options.catalogueDir = catalogue.dir().string();
        options.webDir = web.string();
        std::string error;
        ASSERT_TRUE(service.start(options, &error)) << error;
        client = std::make_unique<httplib::Client>("127.0.0.1", service.port());
    }
    TempCatalogue catalogue;
    fs::path web;
    mivo::DemoService service;
    std::unique_ptr<httplib::Client> client;
};

}  // namespace

TEST_F(WebPageTest, ServesThePageAtTheRootAndItsFilesWithTheirTypesBesideTheCatalogue) {
    struct Case {
        const char* path;
        const char* type;
        const char* start;
    } cases[] = {
        {"/", "text/html; charset=utf-8", "<!doctype html>"},
        {"/mivo.html", "text/html; charset=utf-8", "<!doctype html>"},
        {"/mivo.wasm", "application/wasm", "\0asm"},
        {"/mivo.js", "text/javascript; charset=utf-8", "var Module"},
        {"/policy-1.html", "text/html; charset=utf-8", "<p>Hi"},  // the catalogue's, still served
        {"/icons/a.png", "image/png", "\x89PNG"},
    };
    // The table mixes both folders, which shows that adding a web folder does not hide the
    // catalogue's files.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto res = client->Get(c.path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->get_header_value("Content-Type"), c.type);
        // "\0asm" has its length only as a literal of four bytes.
        size_t n = std::strlen(c.start) ? std::strlen(c.start) : 4;
        // Passing the length keeps the leading NUL in the expected text. For "<p>Hi" five bytes
        // are compared, for the program file four.
        EXPECT_EQ(res->body.substr(0, n), std::string(c.start, n));
    }
    auto list = client->Get("/port/api/appList?type=1");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->status, 200);
}

TEST_F(WebPageTest, ServesNothingHiddenNestedOrOutsideTheWebFolder) {
    // Two of these climb out of the folder and name files that are served under their direct
    // paths, so the refusal is about the route taken, not the target.
    for (const char* p : {"/.hidden", "/CMakeCache.txt", "/Makefile", "/pack/inner.txt", "/pack", "/../cat/policy-1.html", "/%2e%2e/web/mivo.html",
                          "/mivo.html/", "/missing.js"}) {
        SCOPED_TRACE(p);
        auto res = client->Get(p);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 404);
        EXPECT_EQ(res->body.find("secret"), std::string::npos);
    }
}

TEST_F(WebPageTest, EveryAnswerAllowsOtherOriginsAndPreflightsAreAnswered) {
    // The last path is a 404: without the header there, a page on another origin could not read
    // the error status.
    for (const char* p : {"/", "/port/api/appList?type=1", "/missing"}) {
        SCOPED_TRACE(p);
        auto res = client->Get(p, {{"Origin", "http://other.example"}});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), "*");
    }
    auto pre = client->Options("/port/api/appList?type=1",
                               {{"Origin", "http://other.example"}, {"Access-Control-Request-Method", "GET"}});
    ASSERT_TRUE(pre);
    EXPECT_EQ(pre->status, 204);
    EXPECT_EQ(pre->get_header_value("Access-Control-Allow-Origin"), "*");
    // Searches for GET instead of comparing the whole value, so the service may list further
    // methods.
    EXPECT_NE(pre->get_header_value("Access-Control-Allow-Methods").find("GET"), std::string::npos);
}

TEST_F(WebPageTest, SendsTheCopyCompressedAtBuildTimeThatTheRequestAcceptsAndNeverCompressesPerRequest) {
    // The client would otherwise try to unpack bodies marked gzip or br, and these are plain text,
    // so the comparison needs them as sent.
    client->set_decompress(false);
    // The rows fix the choice: brotli before gzip when both are accepted, even if gzip is listed
    // first; q=0 rules a coding out; names ignore letter case; * accepts any coding; and a missing
    // copy falls back to the next accepted one or to the file itself.
    struct Case {
        const char* path;
        const char* accept;  // nullptr: no Accept-Encoding header
        const char* body;    // the start of the body sent
        const char* coding;  // the Content-Encoding, "" for none
    } cases[] = {
        {"/mivo.0123456789abcdef.wasm", "gzip, deflate, br", "brotli copy", "br"},
        {"/mivo.0123456789abcdef.wasm", "gzip, deflate", "gzip copy", "gzip"},
        {"/mivo.0123456789abcdef.wasm", "br;q=0, gzip;q=0.5", "gzip copy", "gzip"},
        {"/mivo.0123456789abcdef.wasm", "BR", "brotli copy", "br"},
        {"/mivo.0123456789abcdef.wasm", "*", "brotli copy", "br"},
        {"/mivo.0123456789abcdef.wasm", "identity", "the program", ""},
        {"/mivo.0123456789abcdef.wasm", "br;q=0,gzip;q=0", "the program", ""},
        {"/mivo.0123456789abcdef.wasm", nullptr, "the program", ""},
        {"/", "gzip, deflate, br", "gzip page", "gzip"},  // only the gzip copy is there
        // No copy beside it: the file as it is, although the server could compress it.
        {"/mivo.js", "gzip, deflate, br", "var Module;", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " accepting " + (c.accept ? c.accept : "(nothing)"));
        httplib::Headers headers;
        if (c.accept) headers.emplace("Accept-Encoding", c.accept);
        auto res = client->Get(c.path, headers);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->body.substr(0, std::strlen(c.body)), c.body);
        EXPECT_EQ(res->get_header_value("Content-Encoding"), c.coding);
    }
    auto wasm = client->Get("/mivo.0123456789abcdef.wasm", {{"Accept-Encoding", "br"}});
    ASSERT_TRUE(wasm);
    // The type is that of the program, not of the .br file that was read. Vary tells caches to
    // keep answers for different Accept-Encoding values apart, and the length is that of the copy,
    // 11 bytes.
    EXPECT_EQ(wasm->get_header_value("Content-Type"), "application/wasm");
    EXPECT_EQ(wasm->get_header_value("Vary"), "Accept-Encoding");
    EXPECT_EQ(wasm->get_header_value("Content-Length"), std::to_string(std::strlen("brotli copy")));
}

// The rule follows the source as well as the name: /mivo.html and /policy-1.html are both pages,
// yet the catalogue's is no-store. The long lifetime of 31536000 seconds, 365 days, is for the
// name with the hexadecimal part, since changed contents would get a new name.
TEST_F(WebPageTest, FilesNamedByTheirContentsAreKeptTheOthersRevalidatedAndTheServiceAnswersNeverStored) {
    struct Case {
        const char* path;
        const char* cacheControl;
    } cases[] = {
        {"/mivo.0123456789abcdef.wasm", "public, max-age=31536000, immutable"},
        {"/", "no-cache"},
        {"/mivo.html", "no-cache"},
        {"/mivo.js", "no-cache"},
        {"/mivo.webmanifest", "no-cache"},
        {"/port/api/appList?type=1", "no-store"},
        {"/policy-1.html", "no-store"},
        {"/icons/a.png", "no-store"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto res = client->Get(c.path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        // get_header_value returns a single value, so a second, contradicting header would go
        // unnoticed without this count.
        EXPECT_EQ(res->get_header_value_count("Cache-Control"), 1u);
        EXPECT_EQ(res->get_header_value("Cache-Control"), c.cacheControl);
    }
    auto manifest = client->Get("/mivo.webmanifest");
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->get_header_value("Content-Type"), "application/manifest+json; charset=utf-8");
}

TEST(WebPageFolder, AFolderWithoutThePageIsRefusedAtStart) {
    TempCatalogue catalogue;
    mivo::DemoServiceOptions options;
    options.catalogueDir = catalogue.dir().string();
    // An existing folder is used, so the start fails for want of the page and not because the
    // folder is missing.
    options.webDir = (catalogue.dir() / "icons").string();
    mivo::DemoService service;
    std::string error;
    EXPECT_FALSE(service.start(options, &error));
    EXPECT_NE(error.find("no mivo.html"), std::string::npos) << error;
}

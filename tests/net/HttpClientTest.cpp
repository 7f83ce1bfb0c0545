// The libcurl client against a real loopback server.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include <httplib.h>

#include "MainQueue.h"
#include "net/HttpClient.h"

using petal::HttpClient;
using petal::HttpRequest;
using petal::HttpResponse;

namespace {

// Runs the HTTP client over real sockets, against a server in the same process whose routes
// answer, redirect, hang, break off or send too much. A result comes back as a task in MainQueue,
// and the callback fires only when the test thread runs that task. The fixture's fetch wraps this
// round trip for one request, while tests of parallel, queued or abandoned requests drive the
// queue themselves. The server is built first because its port, and so every URL, is known only
// once it is bound.
class LoopbackServer {
public:
    LoopbackServer() {
        // One request per connection, so many parallel clients never wait for an idle keep-alive.
        server_.set_keep_alive_max_count(1);
        server_.Get("/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
        server_.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_param_value("n"), "text/plain");
        });
        server_.Get("/status500", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("broken", "text/plain");
        });
        server_.Get("/status404", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        // Holds the request until the destructor sets released_, or for 20 seconds at most.
        // Clients with a short time limit give up long before that, and the release lets the
        // server shut down without sitting out the wait.
        server_.Get("/hang", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(mutex_);
            release_.wait_for(lock, std::chrono::seconds(20), [this] { return released_; });
            res.set_content("late", "text/plain");
        });
        server_.Get("/truncated", [](const httplib::Request&, httplib::Response& res) {
            // The header promises 1000 bytes, but the first call writes 10 and the second, at
            // offset 10, returns false, which ends the connection. The client sees status 200 and
            // then a body that stops short.
            res.set_content_provider(1000, "text/plain", [](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset > 0) return false;
                sink.write("0123456789", 10);
                return true;
            });
        });
        server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            // 4194305 bytes, one more than the limit of 4194304 that the fault table expects in
            // the error text.
            res.set_content(std::string(4 * 1024 * 1024 + 1, 'x'), "application/octet-stream");
        });
        server_.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
            // A chunked response carries no Content-Length, so the client can find out that it is
            // too large only by counting what arrives. Blocks of 64 KiB go out until the offset
            // reaches 5 MiB, which is 80 blocks.
            res.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
                if (offset >= 5 * 1024 * 1024) {
                    sink.done();
                    return true;
                }
                std::string block(64 * 1024, 'y');
                sink.write(block.data(), block.size());
                return true;
            });
        });
        server_.Get("/exactly-limit", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(4 * 1024 * 1024, 'z'), "application/octet-stream");
        });
        server_.Get("/to-ftp", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("ftp://127.0.0.1/file.txt");
        });
        server_.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        server_.Get("/to-ok", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
        server_.Get("/json", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"data": {"n": 3}})", "application/json");
        });
        // Bound on this thread before the listener starts, so port_ is set before any URL is built
        // and is not written again while the server runs.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The order matters: the hung handlers are released first, because stopping the server and
    // joining its thread would otherwise wait for them. The flag is set under the mutex so that a
    // handler about to wait cannot miss the wake-up.
    ~LoopbackServer() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            released_ = true;
        }
        release_.notify_all();
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable release_;
    // Guarded by mutex_ and never set back, so a /hang request that comes in after the release is
    // answered at once.
    bool released_ = false;
};

// A loopback port that is bound but never listens: connections are refused at once.
class DeadPort {
public:
    // The port in addr stays 0, which lets the system pick a free one; getsockname then reads back
    // which it was.
    DeadPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    // The socket stays open until here, so no other process can take the port and start answering
    // on it during the test.
    ~DeadPort() { ::close(fd_); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/x"; }

private:
    int fd_ = -1;
    int port_ = 0;
};

class HttpClientTest : public ::testing::Test {
protected:
    // No transport is passed, so the client uses its own, which talks to real sockets.
    HttpClientTest() : client(nullptr, queue.poster()) {}

    // Sends one request and runs the main queue until its callback has run.
    HttpResponse fetch(const std::string& url, const std::string& tag = "t", bool parseJson = false) {
        HttpResponse got;
        int calls = 0;
        std::thread::id where;
        client.send({url, tag,
                     [&](const HttpResponse& r) {
                         got = r;
                         where = std::this_thread::get_id();
                         ++calls;
                     },
                     parseJson});
        EXPECT_TRUE(queue.runUntil([&] { return calls > 0; }));
        // Runs whatever else was posted by now, so that a second callback for the same request
        // would show up in the count below.
        queue.drain();
        EXPECT_EQ(calls, 1);
        // The callback must run on the thread that drains the queue, not on the one that did the
        // transfer.
        EXPECT_EQ(where, std::this_thread::get_id());
        return got;
    }

    // Members are destroyed in reverse order: the client goes first, while the queue it posts to
    // and the server it talks to still exist.
    LoopbackServer server;
    MainQueue queue;
    HttpClient client;
};

TEST_F(HttpClientTest, SuccessCarriesBodyStatusAndTag) {
    HttpResponse r = fetch(server.url("/ok"), "http_yinsizhengce");
    EXPECT_TRUE(r.succeeded);
    EXPECT_EQ(r.statusCode, 200);
    EXPECT_EQ(r.bodyText(), "hello");
    EXPECT_EQ(r.tag, "http_yinsizhengce");
    EXPECT_EQ(r.url, server.url("/ok"));
    EXPECT_TRUE(r.errorText.empty());
}

// A request that asks for JSON gets its body parsed before the callback is posted (on the
// transport's thread); a body that is no JSON is parsed once, to nothing; a failure is not parsed.
TEST_F(HttpClientTest, AJsonRequestArrivesParsed) {
    DeadPort dead;
    struct Case {
        std::string url;
        bool parseJson, parsed, present;
    } cases[] = {
        {server.url("/json"), true, true, true},
        {server.url("/ok"), true, true, false},
        {dead.url(), true, false, false},
        {server.url("/json"), false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url + (c.parseJson ? " parsed" : ""));
        HttpResponse r = fetch(c.url, "t", c.parseJson);
        EXPECT_EQ(r.jsonParsed, c.parsed);
        EXPECT_EQ(r.json.isPresent(), c.present);
        if (c.present) {
            EXPECT_EQ(r.json["data"]["n"].asInt32(), 3);
        }
        // bodyJson() gives the same tree either way.
        if (r.succeeded) {
            // Stays empty for "hello", which is no JSON, so looking up a number in it must give no
            // value. For /json it is 3, whether the body was parsed beforehand or only now. The
            // refused connection never gets here.
            std::optional<int32_t> n;
            if (r.bodyText() != "hello") n = 3;
            EXPECT_EQ(r.bodyJson()["data"]["n"].asInt32(), n);
        }
    }
}

TEST_F(HttpClientTest, RedirectWithinHttpIsFollowed) {
    HttpResponse r = fetch(server.url("/to-ok"));
    EXPECT_TRUE(r.succeeded) << r.errorText;
    EXPECT_EQ(r.bodyText(), "hello");
}

TEST_F(HttpClientTest, EveryFaultIsAFailureWithAnErrorText) {
    DeadPort dead;
    // A status of 0 means that the status is not checked. An empty errorHas is found in any
    // string, so those rows ask only for some error text, whose wording depends on the system or
    // on libcurl.
    struct Case {
        std::string url;
        int status;
        const char* errorHas;
    };
    const Case cases[] = {
        {server.url("/status500"), 500, "HTTP status 500"},
        {server.url("/status404"), 404, "HTTP status 404"},
        {server.url("/truncated"), 200, ""},
        {server.url("/big"), 200, "larger than 4194304 bytes"},
        {server.url("/big-chunked"), 200, "larger than 4194304 bytes"},
        // ftp is among libcurl's default redirect protocols: only our own limit names it unsupported.
        {server.url("/to-ftp"), 302, "\"ftp\" not supported or disabled"},
        {server.url("/to-file"), 302, "\"file\" not supported or disabled"},
        {dead.url(), 0, ""},
        {"ftp://127.0.0.1/file.txt", 0, "only http and https"},
        {"file:///etc/passwd", 0, "only http and https"},
        {"http:///nohost", 0, "only http and https"},
        {"not a url", 0, "only http and https"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        HttpResponse r = fetch(c.url, "fault");
        EXPECT_FALSE(r.succeeded);
        EXPECT_FALSE(r.errorText.empty());
        EXPECT_NE(r.errorText.find(c.errorHas), std::string::npos) << r.errorText;
        EXPECT_EQ(r.tag, "fault");
        if (c.status) {
            EXPECT_EQ(r.statusCode, c.status);
        }
    }
}

// The limit is inclusive: 4194304 bytes pass, while /big with one byte more fails.
TEST_F(HttpClientTest, BodyOfExactlyTheLimitIsAccepted) {
    HttpResponse r = fetch(server.url("/exactly-limit"));
    EXPECT_TRUE(r.succeeded) << r.errorText;
    EXPECT_EQ(r.body.size(), 4u * 1024 * 1024);
}

TEST_F(HttpClientTest, TimeoutEndsTheRequestAsAFailure) {
    petal::HttpLimits limits;
    limits.totalTimeoutMs = 200;
    client.setLimits(limits);
    HttpResponse r = fetch(server.url("/hang"));
    EXPECT_FALSE(r.succeeded);
    // Leaves out the first letter so that both "Timeout" and "timeout" match.
    EXPECT_NE(r.errorText.find("imeout"), std::string::npos) << r.errorText;
}

TEST_F(HttpClientTest, ManyRequestsInFlightAllArriveOnceWithTheirTags) {
    constexpr int kCount = 64;
    std::map<std::string, std::string> got;   // tag -> body
    int calls = 0;
    for (int i = 0; i < kCount; ++i) {
        std::string n = std::to_string(i);
        client.send({server.url("/echo?n=" + n), "tag" + n, [&](const HttpResponse& r) {
                         // Counted before the assertion, which on failure returns from this lambda
                         // only; the wait below then still reaches its total instead of running
                         // into the guard time.
                         ++calls;
                         ASSERT_TRUE(r.succeeded) << r.errorText;
                         got[r.tag] = r.bodyText();
                     }});
    }
    // No task has run on this thread yet, so all 64 must still count as pending, even those whose
    // answers are already in the queue.
    EXPECT_EQ(client.getPendingCount(), static_cast<size_t>(kCount));
    ASSERT_TRUE(queue.runUntil([&] { return calls == kCount; }));
    queue.drain();
    EXPECT_EQ(calls, kCount);
    ASSERT_EQ(got.size(), static_cast<size_t>(kCount));
    // Each body must be the number in its own tag, for example "17" under "tag17", which would
    // fail if answers were mixed up between parallel transfers.
    for (int i = 0; i < kCount; ++i) EXPECT_EQ(got["tag" + std::to_string(i)], std::to_string(i));
    EXPECT_EQ(client.getPendingCount(), 0u);
}

TEST_F(HttpClientTest, CallbackNeverRunsInsideSend) {
    bool called = false;
    // A refused scheme needs no network, so the failure is known straight away; it must go through
    // the queue all the same.
    client.send({"file:///etc/passwd", "t", [&](const HttpResponse&) { called = true; }});
    EXPECT_FALSE(called);
    ASSERT_TRUE(queue.runUntil([&] { return called; }));
}

// Uses no fixture because the client has to die while the queue and the server live on. One
// request is still hanging and the other is refused at once, so its failure may already be queued
// when the client goes. Draining afterwards must not reach either callback.
TEST(HttpClientLifetime, DestroyedClientNeverCallsBack) {
    LoopbackServer server;
    MainQueue queue;
    bool called = false;
    {
        HttpClient client(nullptr, queue.poster());
        client.send({server.url("/hang"), "t", [&](const HttpResponse&) { called = true; }});
        client.send({"ftp://x/y", "t", [&](const HttpResponse&) { called = true; }});
    }
    queue.drain();
    EXPECT_FALSE(called);
}

}  // namespace

// A page that asks again every half second while a server hangs: requests queue behind the six
// connections, and the total time limit counts from the send, queue included, so the number of
// requests waiting stays bounded by (limit / interval) and every one of them ends on time.
TEST_F(HttpClientTest, RequestsQueuedBehindHungOnesEndWithinTheTotalLimit) {
    petal::HttpLimits limits;
    limits.totalTimeoutMs = 500;
    client.setLimits(limits);
    constexpr int kCount = 18;  // three rounds of six connections: 0.5, 1.0 and 1.5 s if the queue did not count
    int failed = 0;
    // Taken before the first send, so each measured time includes the wait for a free connection.
    auto start = std::chrono::steady_clock::now();
    std::vector<double> ended;
    for (int i = 0; i < kCount; ++i)
        client.send({server.url("/hang"), "t", [&](const HttpResponse& r) {
                         failed += !r.succeeded;
                         ended.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
                     }});
    ASSERT_TRUE(queue.runUntil([&] { return static_cast<int>(ended.size()) == kCount; }));
    EXPECT_EQ(failed, kCount);
    // The bound lies between the 0.5 seconds expected and the 1.5 that the third round would take
    // if waiting did not count. A second round ending at 1.0 would still pass, so it takes all
    // three rounds to show the difference.
    for (double t : ended) EXPECT_LT(t, 1.25);
}

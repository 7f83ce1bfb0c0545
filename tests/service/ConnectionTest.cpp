// The service's connections as a client on a raw socket sees them: bodies it does not take are
// answered and closed unread, heads have a budget, a connection over the limit is refused at once
// and stopping does not wait for slow clients.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "HostileClient.h"
#include "ServiceServer.h"
#include "service/DemoService.h"

namespace fs = std::filesystem;

namespace {

class Catalogue {
public:
    Catalogue() {
        root_ = fs::temp_directory_path() / ("svc-conn-" + std::to_string(::getpid()));
        fs::create_directories(root_);
        std::ofstream(root_ / "policy-1.html") << "<p>policy</p>";
    }
    ~Catalogue() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    std::string dir() const { return root_.string(); }

private:
    fs::path root_;
};

using mivo::faults::connectTo;

bool sendAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

struct Reading {
    std::string bytes;
    bool closed = false;  // the server ended the connection (end of stream or reset)
};

// Reads until the server closes the connection, `until` appears `count` times, or 30 s pass (a
// guard for a server that waits for more: the cases below never need it).
Reading readFrom(int fd, const std::string& until = "", int count = 1) {
    Reading r;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto seen = [&] {
        if (until.empty()) return false;
        int n = 0;
        for (size_t at = r.bytes.find(until); at != std::string::npos; at = r.bytes.find(until, at + 1)) ++n;
        return n >= count;
    };
    while (!seen()) {
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, left) <= 0) break;
        char buf[4096];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            r.closed = true;
            break;
        }
        r.bytes.append(buf, static_cast<size_t>(n));
    }
    return r;
}

std::string statusLine(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

class ServiceConnections : public ::testing::Test {
protected:
    void SetUp() override {
        mivo::DemoServiceOptions options;
        options.catalogueDir = catalogue.dir();
        std::string error;
        ASSERT_TRUE(service.start(options, &error)) << error;
    }
    Catalogue catalogue;
    mivo::DemoService service;
};

TEST_F(ServiceConnections, ABodyItDoesNotTakeIsAnsweredAndTheConnectionClosedBeforeTheBodyComes) {
    // Only the heads are sent: an answer and the end of the connection show that no body was waited for.
    struct Case {
        const char* head;
        const char* status;
    } cases[] = {
        {"POST /port/api/protocal?p_type=1 HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n", "413"},
        {"GET /port/api/protocal?p_type=1 HTTP/1.1\r\nHost: x\r\nContent-Length: 1073741824\r\n\r\n", "413"},
        {"POST /port/api/protocal?p_type=1 HTTP/1.1\r\nHost: x\r\nContent-Length: 1073741824\r\n\r\n", "413"},
        {"HEAD /port/api/protocal?p_type=1 HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n", "413"},
        {"GET /port/api/protocal?p_type=1 HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: identity\r\n\r\n", "413"},
        {"GET /port/api/protocal?p_type=1 HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999999999999999\r\n\r\n", "413"},
        {"PUT /x HTTP/1.1\r\nHost: x\r\nContent-Length: 1073741824\r\nExpect: 100-continue\r\n\r\n", "413"},
        {"GET /port/api/protocal?p_type=1 HTTP/1.1\r\nHost: x\r\nContent-Length: 12x\r\n\r\n", "400"},
        {"GET /port/api/protocal?p_type=1 HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\n",
         "400"},
    };
    for (const auto& c : cases) {
        int fd = connectTo(service.port());
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(sendAll(fd, c.head));
        Reading r = readFrom(fd);
        ::close(fd);
        EXPECT_EQ(statusLine(r.bytes).substr(0, 12), std::string("HTTP/1.1 ") + c.status) << c.head << r.bytes;
        EXPECT_NE(r.bytes.find("Connection: close\r\n"), std::string::npos) << c.head;
        EXPECT_TRUE(r.closed) << c.head;
    }
}

TEST_F(ServiceConnections, ABodyStreamedAfterTheHeadIsNotRead) {
    // A client that sends 256 MB without reading: the connection ends long before the body does.
    for (const char* head : {"POST /port/api/protocal HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n",
                             "GET /port/api/protocal HTTP/1.1\r\nHost: x\r\nContent-Length: 268435456\r\n\r\n",
                             // no length at all: the library would read a POST's body to the end
                             "POST /port/api/protocal HTTP/1.1\r\nHost: x\r\n\r\n"}) {
        int fd = connectTo(service.port());
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(sendAll(fd, head));
        const std::string chunk = std::string("10000\r\n") + std::string(0x10000, 'a') + "\r\n";
        size_t sent = 0;
        while (sent < (256u << 20) && sendAll(fd, chunk)) sent += chunk.size();
        ::close(fd);
        EXPECT_LT(sent, 64u << 20) << head;
    }
}

TEST_F(ServiceConnections, ASmallBodyIsDroppedAndTheConnectionGoesOn) {
    int fd = connectTo(service.port());
    ASSERT_GE(fd, 0);
    // The body is a request of its own: it must not be answered as one.
    const std::string inner = "GET /port/api/appList?type=9 HTTP/1.1\r\nHost: x\r\n\r\n";
    ASSERT_TRUE(sendAll(fd, "GET /port/api/protocal?p_type=1 HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                                std::to_string(inner.size()) + "\r\n\r\n" + inner +
                                "GET /port/api/protocal?p_type=1 HTTP/1.1\r\nHost: x\r\n\r\n"));
    Reading r = readFrom(fd, "policy", 2);
    ::close(fd);
    EXPECT_EQ(r.bytes.find("404"), std::string::npos) << r.bytes;
    size_t second = r.bytes.find("HTTP/1.1 ", 1);
    ASSERT_NE(second, std::string::npos) << r.bytes;
    EXPECT_EQ(statusLine(r.bytes), "HTTP/1.1 200 OK");
    EXPECT_EQ(statusLine(r.bytes.substr(second)), "HTTP/1.1 200 OK");
}

TEST_F(ServiceConnections, AHeadOverItsBudgetEndsTheConnection) {
    // 2 000 header lines of 60 bytes, each within the library's limit for one line.
    std::string manyHeaders = "GET /port/api/protocal?p_type=1 HTTP/1.1\r\nHost: x\r\n";
    for (int i = 0; i < 2000; ++i) manyHeaders += "X-Filler-" + std::to_string(i) + ": " + std::string(44, 'v') + "\r\n";
    manyHeaders += "\r\n";
    int fd = connectTo(service.port());
    ASSERT_GE(fd, 0);
    sendAll(fd, manyHeaders);
    Reading r = readFrom(fd);
    ::close(fd);
    EXPECT_EQ(statusLine(r.bytes), "HTTP/1.1 400 Bad Request") << r.bytes.substr(0, 200);
    EXPECT_TRUE(r.closed);

    // A request line without an end: the connection ends long before the 256 MB are taken.
    fd = connectTo(service.port());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(sendAll(fd, "GET /"));
    const std::string piece(1 << 16, 'a');
    size_t sent = 0;
    while (sent < (256u << 20) && sendAll(fd, piece)) sent += piece.size();
    ::close(fd);
    EXPECT_LT(sent, 64u << 20);
}

// A server with small limits: `connections` open at once.
class LimitedServer {
public:
    explicit LimitedServer(mivo::ConnectionLimits limits) : server(limits) {
        server.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LimitedServer() {
        server.shutDown();
        thread.join();
    }
    mivo::ServiceServer server;
    int port = 0;
    std::thread thread;
};

TEST(ServiceConnectionLimit, ANewConnectionOverTheLimitIsRefusedAtOnceAndServedOnceOneCloses) {
    mivo::ConnectionLimits limits;
    limits.threads = 4;
    limits.connections = 3;
    LimitedServer s(limits);
    // Three clients that have sent half a head hold the three connections.
    std::vector<int> slow;
    for (int i = 0; i < 3; ++i) {
        int fd = connectTo(s.port);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(sendAll(fd, "GET / HTTP/1.1\r\nX-Slow: a"));
        slow.push_back(fd);
    }
    // (the pool takes a connection once the server has accepted it)
    while (s.server.openConnections() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    int extra = connectTo(s.port);
    ASSERT_GE(extra, 0);
    sendAll(extra, "GET / HTTP/1.1\r\nHost: x\r\n\r\n");
    Reading refused = readFrom(extra);
    ::close(extra);
    EXPECT_EQ(statusLine(refused.bytes), "HTTP/1.1 503 Service Unavailable");
    EXPECT_TRUE(refused.closed);
    EXPECT_EQ(s.server.refusedConnections(), 1u);

    // A held connection that completes its request is answered; once it closes there is room again.
    ASSERT_TRUE(sendAll(slow[0], "\r\nConnection: close\r\n\r\n"));
    Reading answered = readFrom(slow[0]);
    EXPECT_EQ(statusLine(answered.bytes), "HTTP/1.1 200 OK");
    ::close(slow[0]);
    while (s.server.openConnections() > 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    int next = connectTo(s.port);
    ASSERT_GE(next, 0);
    sendAll(next, "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(statusLine(readFrom(next).bytes), "HTTP/1.1 200 OK");
    ::close(next);
    EXPECT_EQ(s.server.refusedConnections(), 1u);
    EXPECT_LE(s.server.threadsStarted(), limits.threads);
    for (size_t i = 1; i < slow.size(); ++i) ::close(slow[i]);
}

TEST(ServiceConnectionLimit, StoppingDoesNotWaitForASlowClient) {
    Catalogue catalogue;
    auto service = std::make_unique<mivo::DemoService>();
    mivo::DemoServiceOptions options;
    options.catalogueDir = catalogue.dir();
    ASSERT_TRUE(service->start(options));
    int fd = connectTo(service->port());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(sendAll(fd, "GET /port/api/protocal?p_type=1 HTTP/1.1\r\nX-Slow: "));
    // A byte every 50 ms, under any read timeout, for up to 2 minutes.
    std::atomic<bool> done{false};
    std::thread drip([&] {
        for (int i = 0; i < 2400 && !done; ++i) {
            if (!sendAll(fd, "a")) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto stopped = std::async(std::launch::async, [&service] { service->stop(); });
    // Generous guard: without the wake-up the stop would wait for the client's two minutes.
    EXPECT_EQ(stopped.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    done = true;
    drip.join();
    ::close(fd);
}

}  // namespace

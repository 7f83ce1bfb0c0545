// The HTTP server under the web service: the library's request parsing and routing, with the
// connections run by the service itself, so that what a client sends has a budget.
//
// - Connections run on a pool that starts a thread for each connection it serves, up to
//   `ConnectionLimits::threads`; above `ConnectionLimits::connections` open connections a new one is
//   answered "503" and closed at once, without waiting for a thread.
// - A request's line and headers may hold `headBytes` bytes; a request that sends more is answered
//   "400" (if it got as far as its headers) and its connection closed.
// - A request that announces a body the service does not take (any `Transfer-Encoding`, a
//   `Content-Length` over `bodyBytes`) is answered "413" and closed before any of its body is read
//   (see addServiceRoutes); a smaller body is read and dropped (the service answers only GET, HEAD
//   and OPTIONS).
// - Stopping wakes every connection that waits for its client; answers being sent go on.
#pragma once

#include <atomic>
#include <cstddef>

#include <httplib.h>

namespace mivo {

struct ConnectionLimits {
    size_t threads = 512;          // connection threads at most, started as connections arrive
    size_t connections = 500;      // open connections at once; one more is refused at once
    size_t headBytes = 64 * 1024;  // a request's line and headers
    size_t bodyBytes = 64 * 1024;  // the largest body announced by Content-Length that is taken (and dropped)
};

// What the service does with the body a request announces.
enum class BodyVerdict {
    None,       // no body
    Drop,       // a Content-Length within the limit: read and dropped
    TooLarge,   // Transfer-Encoding, or a Content-Length over the limit: "413", closed unread
    Malformed,  // a Content-Length that is no decimal number, or two of them: "400", closed unread
};
BodyVerdict judgeBody(const httplib::Request& req, size_t limit, size_t* length = nullptr);

class ServiceServer : public httplib::Server {
public:
    explicit ServiceServer(ConnectionLimits limits = {});
    ~ServiceServer() override;
    ServiceServer(const ServiceServer&) = delete;
    ServiceServer& operator=(const ServiceServer&) = delete;

    const ConnectionLimits& limits() const { return limits_; }

    // After binding: lets as many connections as the limit wait to be accepted (the library's
    // queue of 5 drops the connection attempts of a burst, which clients retry only after a second).
    void widenListenQueue();
    // Wakes the connections that wait for their clients, then stops as httplib::Server::stop does.
    void shutDown();

    // Connections being served now, refused so far, threads started so far.
    size_t openConnections() const { return open_; }
    size_t refusedConnections() const { return refused_; }
    size_t threadsStarted() const { return threads_; }

private:
    class Pool;
    class Connection;
    friend class Pool;

    bool process_and_close_socket(socket_t sock) override;
    void refuse(socket_t sock);

    ConnectionLimits limits_;
    int stopFd_ = -1;  // an eventfd, readable once shutDown() ran
    std::atomic<size_t> open_{0}, refused_{0}, threads_{0};
};

}  // namespace mivo

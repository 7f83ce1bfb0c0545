#include "ServiceServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace mivo {

namespace {

// Set while the pool runs a connection on the accepting thread to refuse it.
thread_local bool tRefusing = false;

constexpr char kBusyAnswer[] =
    "HTTP/1.1 503 Service Unavailable\r\n"
    "Content-Type: application/json; charset=utf-8\r\n"
    "Content-Length: 31\r\n"
    "Cache-Control: no-store\r\n"
    "Access-Control-Allow-Origin: *\r\n"
    "Connection: close\r\n"
    "\r\n"
    "{\"error\":\"too many connections\"}";

int toMs(time_t sec, time_t usec) { return static_cast<int>(std::min<long long>(sec * 1000LL + usec / 1000, 1 << 30)); }

void addressOf(int fd, bool peer, std::string& ip, int& port) {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    int rc = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len)
                  : ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ip.clear();
    port = 0;
    if (rc != 0) return;
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
        auto* a = reinterpret_cast<sockaddr_in*>(&addr);
        ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
        port = ntohs(a->sin_port);
    } else if (addr.ss_family == AF_INET6) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&addr);
        ::inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
        port = ntohs(a->sin6_port);
    }
    ip = text;
}

}  // namespace

BodyVerdict judgeBody(const httplib::Request& req, size_t limit, size_t* length) {
    if (length) *length = 0;
    if (req.headers.count("Transfer-Encoding") > 0) return BodyVerdict::TooLarge;
    size_t lengths = req.headers.count("Content-Length");
    if (lengths == 0) return BodyVerdict::None;
    if (lengths > 1) return BodyVerdict::Malformed;
    const std::string& text = req.headers.find("Content-Length")->second;
    if (text.empty() || text.size() > 18) {
        bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
        return digits ? BodyVerdict::TooLarge : BodyVerdict::Malformed;
    }
    unsigned long long n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return BodyVerdict::Malformed;
        n = n * 10 + static_cast<unsigned>(c - '0');
    }
    if (n > limit) return BodyVerdict::TooLarge;
    if (length) *length = static_cast<size_t>(n);
    return n == 0 ? BodyVerdict::None : BodyVerdict::Drop;
}

// One client connection as the library's stream: buffered reads that wait at most the read
// timeout and end at once when the server stops, a byte budget for each request's head, writes
// that wait at most the write timeout.
class ServiceServer::Connection : public httplib::Stream {
public:
    Connection(int fd, int stopFd, int readTimeoutMs, int writeTimeoutMs)
        : fd_(fd), stopFd_(stopFd), readTimeoutMs_(readTimeoutMs), writeTimeoutMs_(writeTimeoutMs) {}

    bool is_readable() const override { return pos_ < len_ || waitReadable(readTimeoutMs_); }
    bool is_writable() const override { return waitWritable(); }

    ssize_t read(char* ptr, size_t size) override {
        if (budget_ == 0) {
            overBudget_ = true;
            return -1;
        }
        if (pos_ == len_ && !fill(readTimeoutMs_)) return -1;
        size_t n = std::min({size, len_ - pos_, budget_});
        std::memcpy(ptr, buffer_ + pos_, n);
        pos_ += n;
        budget_ -= n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!waitWritable()) return -1;
        for (;;) {
            ssize_t n = ::send(fd_, ptr, size, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            return n;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { addressOf(fd_, true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { addressOf(fd_, false, ip, port); }
    socket_t socket() const override { return fd_; }

    // Waits up to `timeoutMs` for the next request's first bytes.
    bool waitForRequest(int timeoutMs) { return pos_ < len_ || fill(timeoutMs); }
    // The next request may read `bytes` bytes of line and headers.
    void startRequest(size_t bytes) {
        budget_ = bytes;
        overBudget_ = false;
    }
    bool overBudget() const { return overBudget_; }

    // Reads and drops `bytes` bytes (a body), outside the head's budget.
    bool drop(size_t bytes) {
        while (bytes > 0) {
            if (pos_ == len_ && !fill(readTimeoutMs_)) return false;
            size_t n = std::min(bytes, len_ - pos_);
            pos_ += n;
            bytes -= n;
        }
        return true;
    }

    // Ends the connection so that the client still reads the answer it was sent: the sending side
    // is shut, and what the client still sends is read and dropped for a moment (up to `bytes`),
    // since closing with unread bytes resets the connection and may cut the answer off.
    void closeSoftly(size_t bytes, int ms) {
        ::shutdown(fd_, SHUT_WR);
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        pos_ = len_ = 0;
        while (bytes > 0) {
            int left = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
            if (left <= 0 || !fill(left)) break;
            bytes -= std::min(bytes, len_);
            pos_ = len_ = 0;
        }
    }

private:
    // Waits for the socket (and the stop signal while reading).
    bool wait(short events, int timeoutMs, bool stoppable) const {
        pollfd fds[2] = {{fd_, events, 0}, {stopFd_, POLLIN, 0}};
        for (;;) {
            int rc = ::poll(fds, stoppable ? 2 : 1, timeoutMs);
            if (rc < 0 && errno == EINTR) continue;
            if (rc <= 0) return false;
            if (stoppable && (fds[1].revents & POLLIN)) return false;
            return (fds[0].revents & (events | POLLHUP | POLLERR)) != 0;
        }
    }
    bool waitReadable(int timeoutMs) const { return wait(POLLIN, timeoutMs, true); }
    bool waitWritable() const { return wait(POLLOUT, writeTimeoutMs_, false); }

    bool fill(int timeoutMs) {
        if (!waitReadable(timeoutMs)) return false;
        for (;;) {
            ssize_t n = ::recv(fd_, buffer_, sizeof buffer_, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            pos_ = 0;
            len_ = static_cast<size_t>(n);
            return true;
        }
    }

    int fd_, stopFd_, readTimeoutMs_, writeTimeoutMs_;
    char buffer_[16 * 1024];
    size_t pos_ = 0, len_ = 0;
    size_t budget_ = 0;
    mutable bool overBudget_ = false;
};

// The library's task queue: a thread for every connection, started when no thread is free, up to
// the thread limit; over the connection limit a connection is refused on the accepting thread.
class ServiceServer::Pool : public httplib::TaskQueue {
public:
    explicit Pool(ServiceServer& server) : server_(server) {}
    ~Pool() override { shutdown(); }

    void enqueue(std::function<void()> fn) override {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!stopping_ && busy_ < server_.limits_.connections) {
            ++busy_;
            jobs_.push_back(std::move(fn));
            if (jobs_.size() <= idle_ || start()) {
                wake_.notify_one();
                return;
            }
            fn = std::move(jobs_.back());
            jobs_.pop_back();
            --busy_;
        }
        lock.unlock();
        // Runs the connection's task in refusing mode: process_and_close_socket answers 503 and closes.
        tRefusing = true;
        fn();
        tRefusing = false;
    }

    void shutdown() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_ && threads_.empty()) return;
            stopping_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_) t.join();
        threads_.clear();
    }

private:
    // Under the lock: one more thread, if the limit allows and the system gives one.
    bool start() {
        if (threads_.size() >= server_.limits_.threads) return false;
        try {
            threads_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            return false;
        }
        ++server_.threads_;
        return true;
    }

    void work() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            ++idle_;
            wake_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
            --idle_;
            if (jobs_.empty()) return;
            auto fn = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            fn();
            lock.lock();
            --busy_;
        }
    }

    ServiceServer& server_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    size_t idle_ = 0;  // threads waiting for a job
    size_t busy_ = 0;  // connections queued or running
    bool stopping_ = false;
};

ServiceServer::ServiceServer(ConnectionLimits limits) : limits_(limits) {
    limits_.connections = std::max<size_t>(1, std::min(limits_.connections, limits_.threads));
    stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    new_task_queue = [this] { return new Pool(*this); };
    set_payload_max_length(limits_.bodyBytes);
}

ServiceServer::~ServiceServer() {
    shutDown();
    if (stopFd_ >= 0) ::close(stopFd_);
}

void ServiceServer::widenListenQueue() {
    socket_t sock = svr_sock_;
    if (sock != INVALID_SOCKET) ::listen(sock, static_cast<int>(std::min<size_t>(limits_.connections, 4096)));
}

void ServiceServer::shutDown() {
    if (stopFd_ >= 0) {
        uint64_t one = 1;
        ssize_t ignored = ::write(stopFd_, &one, sizeof one);
        (void)ignored;
    }
    stop();
}

void ServiceServer::refuse(socket_t sock) {
    ++refused_;
    ssize_t ignored = ::send(sock, kBusyAnswer, sizeof kBusyAnswer - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    (void)ignored;
    ::shutdown(sock, SHUT_WR);
    // What the client has sent already is read, so that closing does not reset the connection
    // (which may cut off the answer); nothing is waited for.
    char drop[4096];
    for (int i = 0; i < 16 && ::recv(sock, drop, sizeof drop, MSG_DONTWAIT) > 0; ++i) {
    }
    ::close(sock);
}

bool ServiceServer::process_and_close_socket(socket_t sock) {
    if (tRefusing) {
        refuse(sock);
        return false;
    }
    ++open_;
    Connection connection(sock, stopFd_, toMs(read_timeout_sec_, read_timeout_usec_),
                          toMs(write_timeout_sec_, write_timeout_usec_));
    const int keepAliveMs = toMs(keep_alive_timeout_sec_, 0);
    bool ok = true, refusedBody = false;
    for (size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
        if (!connection.waitForRequest(keepAliveMs)) break;
        connection.startRequest(limits_.headBytes);
        bool closed = false;
        ok = process_request(connection, left == 1, closed, [&](httplib::Request& req) {
            size_t length = 0;
            BodyVerdict verdict = judgeBody(req, limits_.bodyBytes, &length);
            if (verdict == BodyVerdict::Drop) {
                if (connection.drop(length)) {
                    // Read already: nothing of it is left for the library to read.
                    req.headers.erase("Content-Length");
                    req.headers.emplace("Content-Length", "0");
                    return;
                }
                verdict = BodyVerdict::Malformed;
            }
            if (verdict != BodyVerdict::None) {
                // Answered by the routes' first handler; the answer says the connection closes.
                refusedBody = true;
                req.headers.erase("Connection");
                req.headers.emplace("Connection", "close");
            }
        });
        if (!ok || closed || refusedBody || connection.overBudget()) break;
    }
    if (refusedBody || connection.overBudget()) connection.closeSoftly(256 * 1024, 200);
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    --open_;
    return ok;
}

}  // namespace mivo

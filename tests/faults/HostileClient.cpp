#include "HostileClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace mivo::faults {

namespace {

bool sendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool sendAll(int fd, const std::string& bytes) { return sendAll(fd, bytes.data(), bytes.size()); }

// What arrives until the connection ends or `timeoutMs` passes without a byte.
std::string readAnswer(int fd, int timeoutMs, bool stopAtEndOfHead = false) {
    std::string got;
    char buf[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) break;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
        if (stopAtEndOfHead && got.find("\r\n\r\n") != std::string::npos) {
            // The body, by its length.
            size_t end = got.find("\r\n\r\n") + 4;
            size_t at = got.find("Content-Length: ");
            size_t length = at == std::string::npos ? 0 : std::strtoul(got.c_str() + at + 16, nullptr, 10);
            if (got.size() >= end + length) break;
        }
    }
    return got;
}

std::string firstLine(const std::string& s) { return s.substr(0, s.find("\r\n")); }

}  // namespace

int connectTo(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

const char* oversizedName(Oversized mode) {
    switch (mode) {
        case Oversized::ChunkedPost: return "ChunkedPost";
        case Oversized::LongGetBody: return "LongGetBody";
        case Oversized::EndlessLine: return "EndlessLine";
    }
    return "?";
}

const std::vector<Oversized>& allOversized() {
    static const std::vector<Oversized> all = {Oversized::ChunkedPost, Oversized::LongGetBody, Oversized::EndlessLine};
    return all;
}

Offer offerOversized(int port, Oversized mode, size_t bytes) {
    Offer offer;
    int fd = connectTo(port);
    if (fd < 0) return offer;
    std::string head, piece;
    switch (mode) {
        case Oversized::ChunkedPost:
            head = "POST /port/api/appList?type=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n";
            piece = "10000\r\n" + std::string(0x10000, 'a') + "\r\n";
            break;
        case Oversized::LongGetBody:
            head = "GET /port/api/appList?type=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(bytes) +
                   "\r\n\r\n";
            piece = std::string(0x10000, 'a');
            break;
        case Oversized::EndlessLine:
            head = "GET /";
            piece = std::string(0x10000, 'a');
            break;
    }
    if (sendAll(fd, head)) {
        while (offer.taken < bytes && sendAll(fd, piece)) offer.taken += piece.size();
    }
    offer.status = firstLine(readAnswer(fd, 2000));
    ::close(fd);
    return offer;
}

SlowClients::SlowClients(int port, int count, int intervalMs) : intervalMs_(intervalMs) {
    auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(intervalMs);
    for (int i = 0; i < count; ++i) {
        // Connecting many may take a while: those connected keep dripping meanwhile.
        if (std::chrono::steady_clock::now() >= due) {
            dripOnce();
            due += std::chrono::milliseconds(intervalMs);
        }
        int fd = connectTo(port);
        if (fd < 0 || !sendAll(fd, "GET /port/api/appList?type=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ")) {
            if (fd >= 0) ::close(fd);
            ++refused_;
            continue;
        }
        fds_.push_back(fd);
    }
    thread_ = std::thread([this] { drip(); });
}

SlowClients::~SlowClients() {
    stop_ = true;
    thread_.join();
    for (int fd : fds_)
        if (fd >= 0) ::close(fd);
}

void SlowClients::dripOnce() {
    for (int& fd : fds_) {
        if (fd < 0) continue;
        // A server that refused or ended the connection has answered or closed it.
        pollfd p{fd, POLLIN, 0};
        bool ended = ::poll(&p, 1, 0) > 0;
        if (ended || !sendAll(fd, "a")) {
            ::close(fd);
            fd = -1;
            ++refused_;
        }
    }
}

void SlowClients::drip() {
    auto next = std::chrono::steady_clock::now();
    while (!stop_) {
        dripOnce();
        next += std::chrono::milliseconds(intervalMs_);
        while (!stop_ && std::chrono::steady_clock::now() < next) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TimedAnswer timedGet(int port, const std::string& path, int timeoutMs) {
    TimedAnswer answer;
    auto start = std::chrono::steady_clock::now();
    int fd = connectTo(port);
    if (fd < 0) return answer;
    if (sendAll(fd, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"))
        answer.status = firstLine(readAnswer(fd, timeoutMs, true));
    ::close(fd);
    answer.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return answer;
}

ServiceProcess::ServiceProcess(const std::string& program, const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    if (pid_ < 0) {
        ::close(fds[0]);
        return;
    }
    FILE* out = ::fdopen(fds[0], "r");
    char line[256] = {};
    if (out && std::fgets(line, sizeof line, out)) std::sscanf(line, "listening on http://127.0.0.1:%d", &port_);
    if (out) std::fclose(out);
}

ServiceProcess::~ServiceProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
}

long ServiceProcess::statusKb(const char* field) const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
    return -1;
}

}  // namespace mivo::faults

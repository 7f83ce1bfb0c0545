// Any bytes as the raw answer of a web server (status line, headers, body, as they are): the client
// delivers exactly one response, a success only for a 2xx status with a body within the limit, and
// never reaches past the loopback server (every http and https request, redirects included, goes
// through it as the proxy). An input starting with "URL " gives the request's URL on its first line
// (the game requests URLs that come from the network, e.g. icon addresses in app lists).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/Log.h"
#include "net/HttpClient.h"

namespace {

std::mutex answerMutex;
std::string answer;  // what the server sends to every connection of the current input

// Reads the request head (a GET has no body), so that closing the connection sends no reset.
void readHead(int fd) {
    std::string head;
    char buf[4096];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0) return;
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return;
        head.append(buf, static_cast<size_t>(n));
    }
}

void serve(int listener) {
    for (;;) {
        int fd = accept(listener, nullptr, nullptr);
        if (fd < 0) continue;
        readHead(fd);
        std::string bytes;
        {
            std::lock_guard<std::mutex> lock(answerMutex);
            bytes = answer;
        }
        for (size_t sent = 0; sent < bytes.size();) {
            ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        shutdown(fd, SHUT_WR);
        close(fd);
    }
}

int startServer() {
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(listener, 64) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        std::abort();
    std::thread(serve, listener).detach();
    return ntohs(addr.sin_port);
}

struct Delivery {
    std::mutex mutex;
    std::condition_variable ready;
    std::function<void()> task;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Delivery delivery;
    static std::string base;
    static petal::HttpClient* client = [] {
        petal::setLogSink([](petal::LogLevel, const std::string&, const std::string&) {});
        int port = startServer();
        base = "http://127.0.0.1:" + std::to_string(port);
        // Every request, and every redirect to another host, goes to the loopback server.
        for (const char* var : {"http_proxy", "HTTPS_PROXY", "ALL_PROXY"}) setenv(var, base.c_str(), 1);
        for (const char* var : {"no_proxy", "NO_PROXY"}) unsetenv(var);
        auto* c = new petal::HttpClient(nullptr, [](std::function<void()> task) {
            std::lock_guard<std::mutex> lock(delivery.mutex);
            delivery.task = std::move(task);
            delivery.ready.notify_all();
        });
        petal::HttpLimits limits;
        limits.connectTimeoutMs = 2000;
        limits.totalTimeoutMs = 4000;
        limits.maxBodyBytes = 4096;
        c->setLimits(limits);
        return c;
    }();

    std::string input(reinterpret_cast<const char*>(data), size);
    std::string url = base + "/port/api/appList?type=1";
    if (input.rfind("URL ", 0) == 0) {
        size_t nl = input.find('\n');
        url = input.substr(4, nl == std::string::npos ? std::string::npos : nl - 4);
        input = nl == std::string::npos ? "" : input.substr(nl + 1);
    }
    {
        std::lock_guard<std::mutex> lock(answerMutex);
        answer = input;
    }

    std::optional<petal::HttpResponse> got;
    int calls = 0;
    client->send({url, "fuzz", [&](const petal::HttpResponse& r) {
                      ++calls;
                      got = r;
                  }});
    std::function<void()> task;
    {
        std::unique_lock<std::mutex> lock(delivery.mutex);
        if (!delivery.ready.wait_for(lock, std::chrono::seconds(8), [] { return bool(delivery.task); }))
            std::abort();  // no answer within the request's own time limit
        task = std::move(delivery.task);
        delivery.task = nullptr;
    }
    task();
    const petal::HttpLimits& limits = client->getLimits();
    if (calls != 1 || !got || got->tag != "fuzz" || got->url != url) std::abort();
    if (got->body.size() > limits.maxBodyBytes) std::abort();
    if (got->succeeded != got->errorText.empty()) std::abort();
    if (got->succeeded && (got->statusCode < 200 || got->statusCode > 299)) std::abort();
    return 0;
}

// The transport interface of the HTTP client: the limits of one request, the raw outcome of a
// transfer, and the transport that performs transfers. Backends live beside this header: libcurl in
// curl/, a scripted fake for tests in fake/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace petal {

// Safety limits of one request. The defaults are the ones the game runs with.
struct HttpLimits {
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 30000;
    size_t maxBodyBytes = 4 * 1024 * 1024;
    long maxRedirects = 5;
};

// The raw outcome of one transfer, before the client judges it.
struct HttpTransfer {
    int status = 0;
    std::vector<uint8_t> body;
    std::string error;   // non-empty: the transfer itself failed (no usable answer)
};

// Performs transfers. `start` is called on the main thread; `done` may be called from any thread,
// at most once per transfer. A transport that is destroyed drops the transfers still running.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    virtual void start(const std::string& url, const std::string& tag, const HttpLimits& limits,
                       std::function<void(HttpTransfer)> done) = 0;
};

}  // namespace petal

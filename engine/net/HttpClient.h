// HTTP GET requests for the game: each request carries a tag and a callback, runs on a transport
// (libcurl on one worker thread, or a scripted fake for tests) and its response is handed to the
// callback exactly once, on the main thread, through the scheduler's task queue. A frame never
// waits for the network.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "json/JsonValue.h"
#include "net/HttpTransport.h"

namespace petal {

struct HttpResponse {
    std::string tag;
    std::string url;
    bool succeeded = false;
    int statusCode = 0;          // 0 when no HTTP answer arrived
    std::vector<uint8_t> body;   // what arrived (also kept for non-2xx answers)
    std::string errorText;       // empty on success
    // For a request that asked for it (HttpRequest::parseJson) and succeeded: the body parsed as
    // JSON where the transfer ended, off the main thread with libcurl (absent when it is no JSON).
    JsonValue json;
    bool jsonParsed = false;

    std::string bodyText() const { return std::string(body.begin(), body.end()); }
    // The body as JSON: the parse made with the transfer, or one made now.
    JsonValue bodyJson() const { return jsonParsed ? json : JsonValue::parse(body); }
};

using HttpCallback = std::function<void(const HttpResponse&)>;

struct HttpRequest {
    std::string url;   // absolute http:// or https:// URL
    std::string tag;   // handed back unchanged in the response
    HttpCallback callback;
    // Parse a successful body as JSON before the callback is posted (HttpResponse::json), so a
    // large answer costs the main thread nothing.
    bool parseJson = false;
    // Runs once for a successful response where the transfer ended (the libcurl worker), before
    // the callback is posted: work on the body that should cost the main thread nothing, such as
    // decoding a picture. It runs on another thread, so it touches nothing but the response and
    // what it captures; the callback sees what it made through a capture both share (the task
    // queue orders the two). It may shrink the body.
    std::function<void(HttpResponse&)> prepare = nullptr;
};

class HttpClient {
public:
    // Runs a task on the main thread (thread-safe). The default posts to the director's scheduler.
    using Poster = std::function<void(std::function<void()>)>;

    // A null transport means the libcurl one; an empty poster means the director's task queue.
    explicit HttpClient(std::unique_ptr<HttpTransport> transport = nullptr, Poster poster = {});
    ~HttpClient();   // callbacks of requests still pending are never called
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Sends a GET. Main thread only. The callback runs later on the main thread, never inside send().
    // A URL that is not http(s) fails without touching the network.
    void send(HttpRequest request);

    void setLimits(const HttpLimits& limits) { limits_ = limits; }
    const HttpLimits& getLimits() const { return limits_; }
    // Requests sent whose callback has not run yet.
    size_t getPendingCount() const;
    HttpTransport* getTransport() const { return transport_.get(); }

    // The process-wide client the game uses; made with the libcurl transport on first use.
    static HttpClient* getInstance();
    // Replaces the process-wide client (tests put one with a fake transport here); null destroys it.
    static void setInstance(std::unique_ptr<HttpClient> client);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<HttpTransport> transport_;
    HttpLimits limits_;
};

// Judges a transfer: a transport error, a non-2xx status or a body over the limit is a failure.
HttpResponse makeHttpResponse(const std::string& url, const std::string& tag, HttpTransfer transfer,
                              const HttpLimits& limits);

// True when the URL starts with http:// or https:// (any letter case) and has a host.
bool isHttpUrl(const std::string& url);

}  // namespace petal

/*
 * Hands each request to a transport and brings the outcome back as a task given to the poster. The
 * transport calls a closure made by send(), which judges, parses and prepares the response on the
 * thread where the transfer ended; the pending count and the callback are left to the posted task.
 * Client, closures and tasks share one state block, so an answer arriving after the client is gone
 * still finds valid memory and is dropped.
 */
#include "net/HttpClient.h"

#include <atomic>
#include <cctype>
#include <utility>

#include "core/Director.h"
#include "core/Scheduler.h"

namespace petal {

struct HttpClient::Shared {
    // Set in the constructor and only read afterwards, since the transport's thread calls it
    // without a lock.
    Poster poster;
    bool alive = true;     // main thread only
    size_t pending = 0;    // main thread only
};

namespace {

HttpClient::Poster defaultPoster() {
    return [](std::function<void()> task) { Director::getInstance()->getScheduler()->post(std::move(task)); };
}

bool startsWithNoCase(const std::string& s, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= s.size()) return false;
        // Only the characters of s are lowered, so the prefix has to be given in lower case.
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    }
    return true;
}

std::unique_ptr<HttpClient>& instanceSlot() {
    static std::unique_ptr<HttpClient> instance;
    return instance;
}

}  // namespace

bool isHttpUrl(const std::string& url) {
    size_t hostAt = 0;
    if (startsWithNoCase(url, "http://")) hostAt = 7;
    else if (startsWithNoCase(url, "https://")) hostAt = 8;
    else return false;
    return hostAt < url.size() && url[hostAt] != '/' && url[hostAt] != '?' && url[hostAt] != '#';
}

HttpResponse makeHttpResponse(const std::string& url, const std::string& tag, HttpTransfer transfer,
                              const HttpLimits& limits) {
    HttpResponse r;
    r.tag = tag;
    r.url = url;
    r.statusCode = transfer.status;
    // The order of the checks decides what the caller gets: a transport error or an oversized body
    // leaves the response without a body, while a 404 keeps its body beside the text "HTTP status
    // 404".
    if (!transfer.error.empty()) {
        r.errorText = std::move(transfer.error);
        return r;
    }
    if (transfer.body.size() > limits.maxBodyBytes) {
        r.errorText = "response body larger than " + std::to_string(limits.maxBodyBytes) + " bytes";
        return r;
    }
    r.body = std::move(transfer.body);
    if (transfer.status < 200 || transfer.status > 299) {
        r.errorText = "HTTP status " + std::to_string(transfer.status);
        return r;
    }
    r.succeeded = true;
    return r;
}

HttpClient::HttpClient(std::unique_ptr<HttpTransport> transport, Poster poster)
    : shared_(std::make_shared<Shared>()), transport_(std::move(transport)) {
    shared_->poster = poster ? std::move(poster) : defaultPoster();
    if (!transport_) transport_ = makePlatformTransport();
}

HttpClient::~HttpClient() {
    // Cleared before the transport goes, so tasks already posted return without calling back.
    shared_->alive = false;
    transport_.reset();   // joins the worker; transfers still running are dropped
}

size_t HttpClient::getPendingCount() const { return shared_->pending; }

void HttpClient::send(HttpRequest request) {
    auto shared = shared_;
    ++shared->pending;
    // Shared through a pointer because std::function may copy the closure, and all copies must see
    // the same flag. A second answer would use a callback already moved away and lower the pending
    // count twice.
    auto fired = std::make_shared<std::atomic<bool>>(false);
    auto deliver = [shared, fired, url = request.url, tag = request.tag, cb = std::move(request.callback),
                    limits = limits_, parseJson = request.parseJson,
                    prepare = std::move(request.prepare)](HttpTransfer transfer) mutable {
        if (fired->exchange(true)) return;   // a transfer is answered once
        // Judged (and parsed) where the transfer ended: the transport's thread.
        HttpResponse response = makeHttpResponse(url, tag, std::move(transfer), limits);
        if (parseJson && response.succeeded) {
            response.json = JsonValue::parse(response.body);
            response.jsonParsed = true;
        }
        if (prepare && response.succeeded) prepare(response);
        auto task = [shared, cb = std::move(cb), response = std::move(response)]() {
            if (!shared->alive) return;
            // Lowered before the callback runs, so a callback that reads the count no longer finds
            // its own request in it.
            --shared->pending;
            if (cb) cb(response);
        };
        if (shared->poster) shared->poster(std::move(task));
    };
    if (!isHttpUrl(request.url)) {
        HttpTransfer refused;
        refused.error = "refused URL (only http and https are allowed): " + request.url;
        // A refusal takes the same route as a real answer, so it is counted as pending and reaches
        // the callback through the poster. The closure copied the URL and tag, which is why the
        // request's own are still usable here and below.
        deliver(std::move(refused));
        return;
    }
    transport_->start(request.url, request.tag, limits_, std::move(deliver));
}

HttpClient* HttpClient::getInstance() {
    auto& slot = instanceSlot();
    if (!slot) slot = std::make_unique<HttpClient>();
    return slot.get();
}

void HttpClient::setInstance(std::unique_ptr<HttpClient> client) { instanceSlot() = std::move(client); }

}  // namespace petal

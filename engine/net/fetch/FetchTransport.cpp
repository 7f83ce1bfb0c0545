// The fetch transport: a transfer is started in the page's JavaScript and its outcome comes back
// through mivoFetchDone on the main thread (the browser has one), from the event loop between frames.
#include "net/fetch/FetchTransport.h"

#include <emscripten.h>

#include <cstdlib>
#include <map>

namespace petal {
namespace {

using Done = std::function<void(HttpTransfer)>;

// Transfers still running, by id. A transport that is destroyed forgets its own, so their late
// answers are dropped.
std::map<int, std::pair<const void*, Done>>& running() {
    // One table for all fetch transports. The pointer names the owner and is only compared, never
    // followed.
    static std::map<int, std::pair<const void*, Done>> transfers;
    return transfers;
}

// clang-format off
EM_JS(void, mivo_fetch_start, (int id, const char* urlText, double connectMs, double totalMs, double maxBytes), {
    const url = UTF8ToString(urlText);
    const ctrl = new AbortController();
    let why = "";
    const stop = (text) => { if (!why) why = text; ctrl.abort(); };
    let timer = setTimeout(() => stop("connection timed out after " + connectMs + " ms"), connectMs);
    const total = setTimeout(() => stop("transfer timed out after " + totalMs + " ms"), totalMs);
    const finish = (status, body, error) => {
        clearTimeout(timer);
        clearTimeout(total);
        const n = body ? body.length : 0;
        const ptr = _malloc(n > 0 ? n : 1);
        if (n > 0) HEAPU8.set(body, ptr);
        const len = lengthBytesUTF8(error) + 1;
        const text = _malloc(len);
        stringToUTF8(error, text, len);
        _mivoFetchDone(id, status, ptr, n, text);
    };
    (async () => {
        let status = 0;
        try {
            // The slashes stand in brackets because a bare pair would begin a C++ comment inside
            // the macro. This check runs before the first await, so a refused URL is answered
            // while mivo_fetch_start is still on the stack.
            if (!/^https?:[/][/]/i.test(url)) throw new Error("only http and https are allowed");
            const resp = await fetch(url, { signal: ctrl.signal, redirect: "follow", credentials: "omit",
                                             cache: "no-store" });
            // fetch resolves when the response headers are in, so the connect limit covers
            // everything up to there, redirects included. The total timer keeps running through
            // the body.
            clearTimeout(timer);
            // resp.url is the address after redirects. The status is still 0 here, so this failure
            // reports none.
            if (resp.url && !/^https?:[/][/]/i.test(resp.url)) throw new Error("redirected away from http(s)");
            status = resp.status;
            const chunks = [];
            let size = 0;
            // A response may have no body stream; the loop is then skipped and the result is an
            // empty body.
            const reader = resp.body ? resp.body.getReader() : null;
            while (reader) {
                const part = await reader.read();
                if (part.done) break;
                size += part.value.length;
                // Checked before the chunk is kept: with a limit of 100, chunks of 60 and 50 make
                // 110 and end the transfer. The error then carries the status already received.
                if (size > maxBytes) {
                    stop("response body larger than " + maxBytes + " bytes");
                    throw new Error(why);
                }
                chunks.push(part.value);
            }
            const body = new Uint8Array(size);
            let at = 0;
            for (const c of chunks) { body.set(c, at); at += c.length; }
            finish(status, body, "");
        } catch (e) {
            // An abort rejects with a general message, so the reason noted by stop() comes first;
            // stop() keeps only the earliest one.
            finish(status, null, why || ("fetch failed: " + ((e && e.message) || e)));
        }
    })();
});
// clang-format on

class FetchTransport final : public HttpTransport {
public:
    // Runs on the main thread like mivoFetchDone, so the table needs no lock. The page's fetches
    // are not aborted here; their answers find no entry.
    ~FetchTransport() override {
        for (auto it = running().begin(); it != running().end();) {
            if (it->second.first == this)
                it = running().erase(it);
            else
                ++it;
        }
    }

    void start(const std::string& url, const std::string& tag, const HttpLimits& limits, Done done) override {
        // Shared by all instances because the table is; a counter for each transport would let two
        // of them use the same id.
        static int nextId = 0;
        int id = ++nextId;
        // The entry must exist before the call below, which can already answer a refused URL.
        running()[id] = {this, std::move(done)};
        mivo_fetch_start(id, url.c_str(), static_cast<double>(limits.connectTimeoutMs),
                         static_cast<double>(limits.totalTimeoutMs), static_cast<double>(limits.maxBodyBytes));
    }
};

}  // namespace

std::unique_ptr<HttpTransport> makeFetchTransport() { return std::make_unique<FetchTransport>(); }
// The transport HttpClient falls back on when it is constructed with none.
std::unique_ptr<HttpTransport> makePlatformTransport() { return makeFetchTransport(); }

}  // namespace petal

// Called by the page when a transfer ends; takes the two buffers, which the page allocated.
extern "C" EMSCRIPTEN_KEEPALIVE void mivoFetchDone(int id, int status, uint8_t* body, int size, char* error) {
    // Both buffers are copied into result and freed before the id is looked up, so an answer
    // nobody waits for leaks nothing.
    petal::HttpTransfer result;
    result.status = status;
    result.error = error;
    if (result.error.empty()) result.body.assign(body, body + size);
    std::free(body);
    std::free(error);
    auto it = petal::running().find(id);
    if (it == petal::running().end()) return;
    // Taken out and erased before the call, because done may start another transfer or destroy the
    // transport, and both change the table.
    auto done = std::move(it->second.second);
    petal::running().erase(it);
    done(std::move(result));
}

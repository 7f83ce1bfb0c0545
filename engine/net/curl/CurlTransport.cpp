// The libcurl transport: a worker thread drives every transfer through one curl multi handle.
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include <curl/curl.h>

#include "net/curl/CurlTransport.h"

namespace petal {
namespace {

// One request on its way through the worker. libcurl keeps raw pointers to this object and to its
// errorBuffer, so it stays at one heap address until its easy handle is cleaned up; only the
// owning unique_ptr moves.
struct Transfer {
    std::string url;
    HttpLimits limits;
    std::function<void(HttpTransfer)> done;
    std::vector<uint8_t> body;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    CURL* easy = nullptr;
};

// Runs inside curl_multi_perform for each piece of the body. The size is checked before the copy,
// so body never grows past the limit: with a limit of 100 and 90 bytes held, a piece of 20 gives
// 110 and is refused whole.
size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->body.size() + n > t->limits.maxBodyBytes) {
        t->tooLarge = true;
        return 0;   // ends the transfer with CURLE_WRITE_ERROR
    }
    t->body.insert(t->body.end(), data, data + n);
    return n;
}

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

class CurlTransport final : public HttpTransport {
public:
    explicit CurlTransport(CurlSettings settings) : settings_(std::move(settings)) {
        initCurlOnce();
        multi_ = curl_multi_init();
        // Like a browser, at most a few connections to one server at a time; the rest wait their turn
        // in the queue. Small servers (and the development service) accept only a short backlog, and
        // a burst beyond it costs the dropped connections seconds of SYN retries.
        if (multi_) curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, 6L);
        // Started last, in the body: run() uses multi_ at once, and worker_ is declared before the
        // mutex and queues, which an initialiser would find not yet constructed.
        worker_ = std::thread([this] { run(); });
    }

    ~CurlTransport() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        // The order is fixed: set the flag, wake the worker out of its poll, join it, and only
        // then free the multi handle it was using.
        curl_multi_wakeup(multi_);
        worker_.join();
        curl_multi_cleanup(multi_);
    }

    void start(const std::string& url, const std::string& tag, const HttpLimits& limits,
               std::function<void(HttpTransfer)> done) override {
        auto t = std::make_unique<Transfer>();
        t->url = url;
        t->limits = limits;
        t->done = std::move(done);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            incoming_.push_back(std::move(t));
        }
        // A wakeup sent while the worker is not polling makes its next poll return at once, so a
        // request queued just after the swap in run() does not wait out the poll timeout.
        curl_multi_wakeup(multi_);
    }

private:
    // Worker thread only. A transfer that cannot be set up is still answered through done, with an
    // error and status 0.
    void begin(std::unique_ptr<Transfer> t) {
        CURL* e = curl_easy_init();
        if (!e) {
            HttpTransfer failed;
            failed.error = "could not create a transfer";
            t->done(std::move(failed));
            return;
        }
        t->easy = e;
        curl_easy_setopt(e, CURLOPT_URL, t->url.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        // Redirect targets have their own protocol list, so the line above alone would not settle
        // where a redirect may lead.
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, t->limits.maxRedirects);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, t->limits.connectTimeoutMs);
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, t->limits.totalTimeoutMs);
        // Lets libcurl give up early when the server announces a larger body; writeBody counts the
        // bytes that really arrive, announced or not.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->limits.maxBodyBytes));
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!settings_.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, settings_.caFile.c_str());
        // Keeps libcurl from using signals for timeouts, which does not suit a process with
        // several threads.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_USERAGENT, "petal-http/1");
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, writeBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
        if (curl_multi_add_handle(multi_, e) != CURLM_OK) {
            curl_easy_cleanup(e);
            HttpTransfer failed;
            failed.error = "could not start the transfer";
            t->done(std::move(failed));
            return;
        }
        // The same address was stored as CURLOPT_PRIVATE, which is how finish() gets back from an
        // easy handle to this entry.
        Transfer* key = t.get();
        running_[key] = std::move(t);
    }

    // Takes the transfer out of running_, builds its outcome and answers it. The status has to be
    // read before the easy handle is cleaned up, and done is called last, when libcurl no longer
    // refers to the transfer.
    void finish(CURL* e, CURLcode code) {
        Transfer* key = nullptr;
        curl_easy_getinfo(e, CURLINFO_PRIVATE, reinterpret_cast<char**>(&key));
        auto it = running_.find(key);
        curl_multi_remove_handle(multi_, e);
        if (it == running_.end()) {
            curl_easy_cleanup(e);
            return;
        }
        std::unique_ptr<Transfer> t = std::move(it->second);
        running_.erase(it);

        HttpTransfer result;
        long status = 0;
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
        result.status = static_cast<int>(status);
        // Tested first because a refusal by writeBody reaches here as a plain write error, whose
        // text would hide the real cause.
        if (t->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            result.error = "response body larger than " + std::to_string(t->limits.maxBodyBytes) + " bytes";
        } else if (code != CURLE_OK) {
            result.error = curl_easy_strerror(code);
            // The buffer holds the detail of this failure, if libcurl wrote one; it is added in
            // brackets unless it only repeats the general text.
            if (t->errorBuffer[0] && result.error != t->errorBuffer)
                result.error += std::string(" (") + t->errorBuffer + ")";
        } else {
            result.body = std::move(t->body);
        }
        curl_easy_cleanup(e);
        t->done(std::move(result));
    }

    // Each round takes the new requests, moves all transfers forward, answers the finished ones
    // and sleeps. The lock covers only the flag and the swap, so start() never waits for network
    // work or for a done callback.
    void run() {
        for (;;) {
            std::deque<std::unique_ptr<Transfer>> fresh;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (stopping_) break;
                fresh.swap(incoming_);
            }
            for (auto& t : fresh) begin(std::move(t));

            int still = 0;
            curl_multi_perform(multi_, &still);
            int queued = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
                // Both values are copied into arguments first; msg is no longer valid once
                // finish() removes the handle.
                if (msg->msg == CURLMSG_DONE) finish(msg->easy_handle, msg->data.result);
            }
            // Sleeps until a socket is ready, a libcurl timer is due or a wakeup arrives, for 1000
            // ms at most.
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
        // Easy handles must leave the multi handle before the destructor frees it. Their done
        // functions are not called, and requests still in incoming_ are dropped in the same way.
        for (auto& [key, t] : running_) {
            curl_multi_remove_handle(multi_, t->easy);
            curl_easy_cleanup(t->easy);
        }
        running_.clear();
    }

    const CurlSettings settings_;
    CURLM* multi_ = nullptr;
    std::thread worker_;
    std::mutex mutex_;
    bool stopping_ = false;
    std::deque<std::unique_ptr<Transfer>> incoming_;
    std::map<Transfer*, std::unique_ptr<Transfer>> running_;   // worker thread only
};

}  // namespace

std::unique_ptr<HttpTransport> makeCurlTransport(const CurlSettings& settings) {
    return std::make_unique<CurlTransport>(settings);
}

}  // namespace petal

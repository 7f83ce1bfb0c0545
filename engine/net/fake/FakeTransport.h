// A scripted HTTP transport for tests: answers requests by URL or by tag with chosen bodies,
// statuses, failures and latency. Latency is counted in the seconds given to advance(), so tests
// stay deterministic; an answer with no latency is handed over at once (the client still delivers
// it on the main thread at the next drain of the task queue).
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "net/HttpTransport.h"

namespace petal {

struct FakeReply {
    int status = 200;
    std::string body;
    std::string error;      // non-empty: the transfer fails with this text and no status
    double latency = 0.0;   // seconds of advance() before the answer is handed over

    static FakeReply ok(std::string body, double latency = 0.0) { return {200, std::move(body), {}, latency}; }
    static FakeReply withStatus(int code, std::string body = {}) { return {code, std::move(body), {}, 0.0}; }
    static FakeReply failure(std::string error, double latency = 0.0) { return {0, {}, std::move(error), latency}; }
};

class FakeTransport final : public HttpTransport {
public:
    FakeTransport() = default;
    ~FakeTransport() override;
    FakeTransport(const FakeTransport&) = delete;
    FakeTransport& operator=(const FakeTransport&) = delete;

    struct Seen {
        std::string url;
        std::string tag;
    };

    // Answers for one URL (exact match) or one tag. Several answers for the same key are used in
    // turn; the last one keeps answering. URL answers win over tag answers.
    void answerUrl(const std::string& url, FakeReply reply) { byUrl_[url].push_back(std::move(reply)); }
    void answerTag(const std::string& tag, FakeReply reply) { byTag_[tag].push_back(std::move(reply)); }
    // Used when nothing matches; by default a failure "no answer for URL".
    void setFallback(FakeReply reply) { fallback_ = std::move(reply); hasFallback_ = true; }
    void clearAnswers();

    // Hands over every answer whose latency has run out, in the order they fall due.
    void advance(double seconds);
    // Hands over every waiting answer at once.
    void flush();
    // Lets the director's frames drive advance() (a global timer with the frame's dt), so latency
    // counts in game time; an answer then arrives in the frame after its latency has run out.
    // Stopped by the destructor or by Director::reset().
    void followDirectorClock();

    // The requests seen, in order (recorded unless switched off: a long run that keeps failing, such
    // as an offline program run, would otherwise keep every request it ever sent).
    void setRecording(bool on) { recording_ = on; }
    const std::vector<Seen>& requests() const { return seen_; }
    size_t countUrl(const std::string& url) const;
    size_t countTag(const std::string& tag) const;
    size_t waiting() const { return waiting_.size(); }

    void start(const std::string& url, const std::string& tag, const HttpLimits& limits,
               std::function<void(HttpTransfer)> done) override;

private:
    struct Waiting {
        double due;
        unsigned long order;
        HttpTransfer transfer;
        std::function<void(HttpTransfer)> done;
    };
    FakeReply pick(const std::string& url, const std::string& tag);
    void handOver(std::vector<Waiting> ready);

    std::map<std::string, std::deque<FakeReply>> byUrl_, byTag_;
    FakeReply fallback_;
    bool hasFallback_ = false;
    std::vector<Seen> seen_;
    std::vector<Waiting> waiting_;
    double now_ = 0.0;
    bool following_ = false;
    bool recording_ = true;
    unsigned long nextOrder_ = 0;
};

}  // namespace petal

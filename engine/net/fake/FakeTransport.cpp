/*
 * Plays the network from scripted replies, without a thread. start() picks a reply and either
 * answers inside the call or parks the answer with a due time on the transport's own clock.
 * advance() moves that clock and releases what has fallen due, while flush() releases everything;
 * both go through handOver(), which sorts by due time and then by order of arrival.
 */
#include "net/fake/FakeTransport.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/Director.h"
#include "core/Scheduler.h"

namespace petal {

namespace {
// One timer key per transport, so several fakes can follow the clock at once.
std::string timerKey(const FakeTransport* t) {
    // Built from the address, so the destructor arrives at the same key that followDirectorClock()
    // used.
    return "petal.net.fake." + std::to_string(reinterpret_cast<uintptr_t>(t));
}
}  // namespace

FakeTransport::~FakeTransport() {
    // The scheduled lambda holds a raw this, so the timer has to go before the object does.
    if (following_) Director::getInstance()->getScheduler()->unschedule(timerKey(this), nullptr);
}

void FakeTransport::followDirectorClock() {
    following_ = true;
    Director::getInstance()->getScheduler()->schedule([this](float dt) { advance(dt); }, nullptr, timerKey(this), 0.0f,
                                                      Scheduler::kRepeatForever, 0.0f, false);
}

// Answers already waiting and the recorded requests are left as they are.
void FakeTransport::clearAnswers() {
    byUrl_.clear();
    byTag_.clear();
    hasFallback_ = false;
}

FakeReply FakeTransport::pick(const std::string& url, const std::string& tag) {
    for (auto* table : {&byUrl_, &byTag_}) {
        auto it = table->find(table == &byUrl_ ? url : tag);
        if (it == table->end() || it->second.empty()) continue;
        FakeReply reply = it->second.front();
        // The last reply is never removed: with A and B queued, four requests get A, B, B, B.
        if (it->second.size() > 1) it->second.pop_front();
        return reply;
    }
    if (hasFallback_) return fallback_;
    return FakeReply::failure("no answer for " + url);
}

void FakeTransport::start(const std::string& url, const std::string& tag, const HttpLimits& limits,
                          std::function<void(HttpTransfer)> done) {
    if (recording_) seen_.push_back({url, tag});
    FakeReply reply = pick(url, tag);
    HttpTransfer transfer;
    transfer.status = reply.error.empty() ? reply.status : 0;
    transfer.error = reply.error;
    transfer.body.assign(reply.body.begin(), reply.body.end());
    if (reply.latency <= 0.0) {
        done(std::move(transfer));
        return;
    }
    // With the clock at 2.0 and a latency of 0.5 the answer is due at 2.5; the order number
    // settles ties.
    waiting_.push_back({now_ + reply.latency, nextOrder_++, std::move(transfer), std::move(done)});
}

void FakeTransport::handOver(std::vector<Waiting> ready) {
    std::sort(ready.begin(), ready.end(), [](const Waiting& a, const Waiting& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (auto& w : ready) w.done(std::move(w.transfer));
}

void FakeTransport::advance(double seconds) {
    now_ += seconds;
    std::vector<Waiting> ready;
    // The small tolerance absorbs rounding: ten steps of 0.1 add up to slightly less than 1.0, yet
    // must release an answer due at 1.0.
    auto split = std::stable_partition(waiting_.begin(), waiting_.end(),
                                       [this](const Waiting& w) { return w.due > now_ + 1e-9; });
    std::move(split, waiting_.end(), std::back_inserter(ready));
    // Removed before any done runs, since a callback may call start() and add to waiting_.
    waiting_.erase(split, waiting_.end());
    handOver(std::move(ready));
}

void FakeTransport::flush() {
    std::vector<Waiting> ready = std::move(waiting_);
    waiting_.clear();
    handOver(std::move(ready));
}

size_t FakeTransport::countUrl(const std::string& url) const {
    return std::count_if(seen_.begin(), seen_.end(), [&](const Seen& s) { return s.url == url; });
}

size_t FakeTransport::countTag(const std::string& tag) const {
    return std::count_if(seen_.begin(), seen_.end(), [&](const Seen& s) { return s.tag == tag; });
}

}  // namespace petal

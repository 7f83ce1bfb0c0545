// Back-off of failed requests: the delays after each failure, their jitter and ceiling, and the
// prepare step of a request, run where the transfer ends and seen by its callback.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "MainQueue.h"
#include "net/BackOff.h"
#include "net/HttpClient.h"

using petal::BackOff;
using petal::HttpClient;
using petal::HttpResponse;
using petal::HttpTransfer;

namespace {

TEST(BackOff, DelaysStartAtOnceThenDoubleFromOneSecondToThirty) {
    struct Case {
        int failures;
        double unit;  // the jitter draw: 0 and 1 its ends, 0.5 none
        double delay;
    };
    // The delay is 2^(failures - 2) seconds from the second failure on, capped at 30, scaled by
    // 0.8 + 0.4 * draw, then capped again. Seven failures give 32, cut to 30: draw 0 yields 24 and
    // draw 1 would yield 36, so 30. Draws outside 0 to 1 count as the nearer end: -5 after three
    // failures gives 2 * 0.8 = 1.6.
    const Case cases[] = {
        {1, 0.5, 0.0},  {1, 1.0, 0.0},  {2, 0.5, 1.0},   {3, 0.5, 2.0},  {4, 0.5, 4.0},   {6, 0.5, 16.0},
        {7, 0.5, 30.0}, {99, 0.5, 30.0}, {2, 0.0, 0.8},  {2, 1.0, 1.2},  {6, 1.0, 19.2},  {7, 0.0, 24.0},
        {7, 1.0, 30.0}, {1000000, 1.0, 30.0}, {3, -5.0, 1.6}, {3, 7.0, 2.4},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(BackOff::delayAfter(c.failures, c.unit), c.delay, 1e-9) << c.failures << " failures, draw " << c.unit;
}

TEST(BackOff, WaitsUntilTheDelayIsOverAndStartsAgainAfterAReset) {
    BackOff b;
    EXPECT_FALSE(b.isWaiting(0.0));
    EXPECT_EQ(b.fail(10.0), 0.0);  // the first retry goes out at once
    EXPECT_FALSE(b.isWaiting(10.0));
    // The second failure has a one-second base, and its random draw moves that by at most a fifth
    // either way.
    double d = b.fail(10.0);
    EXPECT_GE(d, 0.8);
    EXPECT_LE(d, 1.2);
    EXPECT_TRUE(b.isWaiting(10.0 + d - 0.01));
    // The end of the delay is exclusive: at exactly 10 + d the wait is over.
    EXPECT_FALSE(b.isWaiting(10.0 + d));
    for (int i = 0; i < 40; ++i) EXPECT_LE(b.fail(100.0), 30.0);
    // Two failures above and forty in the loop; the count keeps growing after the delay has hit
    // its ceiling.
    EXPECT_EQ(b.failures(), 42);
    b.reset();
    EXPECT_FALSE(b.isWaiting(100.0));
    EXPECT_EQ(b.fail(100.0), 0.0);
}

TEST(BackOff, DrawsSpreadOverTheirRange) {
    std::set<int> tenths;
    for (int i = 0; i < 200; ++i) {
        double u = BackOff::drawUnit();
        ASSERT_GE(u, 0.0);
        ASSERT_LE(u, 1.0);
        // Buckets run from 0 to 9, with 10 only for a draw of exactly 1.0.
        tenths.insert(static_cast<int>(u * 10));
    }
    EXPECT_GE(tenths.size(), 8u);
}

// A transport that answers every request from a thread of its own, as libcurl's worker does.
class ThreadTransport final : public petal::HttpTransport {
public:
    // Destroying a std::thread that is still joinable ends the program, so every transfer is
    // joined first.
    ~ThreadTransport() override {
        for (auto& t : threads_) t.join();
    }
    void start(const std::string& url, const std::string&, const petal::HttpLimits&,
               std::function<void(HttpTransfer)> done) override {
        // The thread may outlive this call, so it owns copies of the URL and the callback instead
        // of references.
        threads_.emplace_back([url, done = std::move(done)] {
            HttpTransfer t;
            if (url.find("fail") != std::string::npos) {
                t.error = "refused";
            } else {
                t.status = 200;
                // The body is the URL itself, which lets the test predict its size.
                t.body.assign(url.begin(), url.end());
            }
            done(std::move(t));
        });
    }

private:
    std::vector<std::thread> threads_;
};

TEST(HttpPrepare, RunsWhereTheTransferEndsBeforeTheCallbackAndOnlyOnSuccess) {
    // Declared before the client so that it is destroyed after it: the poster keeps a pointer to
    // this queue.
    MainQueue queue;
    HttpClient client(std::make_unique<ThreadTransport>(), queue.poster());
    struct Made {
        std::thread::id thread;
        size_t bodyBytes = 0;
    };
    std::vector<HttpResponse> got;
    std::vector<std::shared_ptr<Made>> made;
    std::atomic<int> prepared{0};
    for (const char* url : {"http://svc/picture", "http://svc/fail"}) {
        // Each request gets its own slot, shared with its prepare step, so the two transfer
        // threads never write to the same one.
        auto slot = std::make_shared<Made>();
        made.push_back(slot);
        petal::HttpRequest request;
        request.url = url;
        request.tag = url;
        request.prepare = [slot, &prepared](HttpResponse& r) {
            slot->thread = std::this_thread::get_id();
            slot->bodyBytes = r.body.size();
            r.body.clear();  // what it made replaces the bytes
            ++prepared;
        };
        request.callback = [&got](const HttpResponse& r) { got.push_back(r); };
        client.send(std::move(request));
    }
    ASSERT_TRUE(queue.runUntil([&] { return got.size() == 2; }));
    EXPECT_EQ(prepared.load(), 1);
    // The two transfers race, so responses are told apart by tag and not by position.
    for (const HttpResponse& r : got) {
        if (r.tag == "http://svc/picture") {
            EXPECT_TRUE(r.succeeded);
            // The transport sent 18 bytes; an empty body here shows that prepare had run before
            // the callback.
            EXPECT_TRUE(r.body.empty());
        } else {
            EXPECT_FALSE(r.succeeded);
        }
    }
    EXPECT_NE(made[0]->thread, std::this_thread::get_id());
    EXPECT_EQ(made[0]->bodyBytes, std::string("http://svc/picture").size());
    // The slots follow the sending order, so this is the failed request, whose size stays 0
    // because prepare never ran.
    EXPECT_EQ(made[1]->bodyBytes, 0u);
}

}  // namespace

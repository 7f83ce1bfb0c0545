// The scripted transport: answers by URL or tag, latency in advanced seconds, judged like real ones.
#include <gtest/gtest.h>

#include "MainQueue.h"
#include "net/fake/FakeTransport.h"
#include "net/HttpClient.h"

using petal::FakeReply;
using petal::FakeTransport;
using petal::HttpClient;
using petal::HttpResponse;

namespace {

// Puts scripted replies through the same path a real answer takes: a test scripts the transport,
// sends through the client, moves fake time on where a reply has latency, and drains the queue so
// that the callbacks append to got on the test thread. Nothing reaches got before a drain, so each
// test checks its results only after one. The client owns the transport, and the fixture keeps a
// raw pointer to it for scripting.
class FakeTransportTest : public ::testing::Test {
protected:
    FakeTransportTest() {
        auto t = std::make_unique<FakeTransport>();
        // Taken before the move empties t; the pointer is good only while the client lives.
        fake = t.get();
        client = std::make_unique<HttpClient>(std::move(t), queue.poster());
    }
    void send(const std::string& url, const std::string& tag) {
        client->send({url, tag, [this](const HttpResponse& r) { got.push_back(r); }});
    }

    // Declared before client, so it is destroyed after it: the poster holds a pointer to this
    // queue.
    MainQueue queue;
    FakeTransport* fake = nullptr;
    std::unique_ptr<HttpClient> client;
    std::vector<HttpResponse> got;
};

TEST_F(FakeTransportTest, AnswersArriveOnlyThroughTheMainQueue) {
    fake->answerUrl("http://svc/a", FakeReply::ok("A"));
    send("http://svc/a", "ta");
    EXPECT_TRUE(got.empty());
    queue.drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].succeeded);
    EXPECT_EQ(got[0].bodyText(), "A");
    EXPECT_EQ(got[0].tag, "ta");
}

TEST_F(FakeTransportTest, LatencyOrdersDeliveriesAndUrlBeatsTag) {
    fake->answerUrl("http://svc/slow", FakeReply::ok("slow", 1.0));
    fake->answerTag("quick", FakeReply::ok("by tag", 0.5));
    fake->answerUrl("http://svc/quick", FakeReply::ok("by url", 0.25));
    send("http://svc/slow", "s");
    send("http://svc/quick", "quick");
    // No URL script matches here, so the tag decides: this one is due at 0.5, the two before it at
    // 1.0 and 0.25.
    send("http://svc/other", "quick");
    fake->advance(0.3);
    queue.drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bodyText(), "by url");
    // Brings the clock to 1.0 in total, so the replies due at 0.5 and 1.0 both come out, in order
    // of due time and not of sending.
    fake->advance(0.7);
    queue.drain();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].bodyText(), "by tag");
    EXPECT_EQ(got[2].bodyText(), "slow");
    EXPECT_EQ(fake->waiting(), 0u);
}

TEST_F(FakeTransportTest, RepliesForOneKeyAreUsedInTurnAndTheLastRepeats) {
    fake->answerTag("list", FakeReply::failure("connection reset"));
    fake->answerTag("list", FakeReply::withStatus(500));
    fake->answerTag("list", FakeReply::ok("{}"));
    // Four sends meet three scripted replies, so the fourth gets the last one again.
    for (int i = 0; i < 4; ++i) send("http://svc/list", "list");
    queue.drain();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_FALSE(got[0].succeeded);
    EXPECT_EQ(got[0].errorText, "connection reset");
    EXPECT_EQ(got[0].statusCode, 0);
    EXPECT_FALSE(got[1].succeeded);
    EXPECT_EQ(got[1].errorText, "HTTP status 500");
    EXPECT_TRUE(got[2].succeeded);
    EXPECT_TRUE(got[3].succeeded);
    EXPECT_EQ(fake->countTag("list"), 4u);
}

TEST_F(FakeTransportTest, UnansweredRequestsFailAndLimitsStillApply) {
    petal::HttpLimits limits;
    limits.maxBodyBytes = 3;
    client->setLimits(limits);
    fake->answerUrl("http://svc/big", FakeReply::ok("four"));
    send("http://svc/none", "n");
    send("http://svc/big", "b");
    queue.drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_FALSE(got[0].succeeded);
    EXPECT_NE(got[0].errorText.find("no answer"), std::string::npos);
    EXPECT_FALSE(got[1].succeeded);
    EXPECT_NE(got[1].errorText.find("larger than 3 bytes"), std::string::npos);
    ASSERT_EQ(fake->requests().size(), 2u);
    EXPECT_EQ(fake->requests()[1].url, "http://svc/big");
}

TEST_F(FakeTransportTest, WithoutRecordingRequestsStillAnswerButLeaveNoTrace) {
    fake->setRecording(false);
    fake->answerTag("t", FakeReply::ok("A"));
    for (int i = 0; i < 3; ++i) send("http://svc/a", "t");
    queue.drain();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_TRUE(got[2].succeeded);
    EXPECT_TRUE(fake->requests().empty());
    // Only requests sent from here on are recorded: the count below is 1, not 4.
    fake->setRecording(true);
    send("http://svc/a", "t");
    EXPECT_EQ(fake->countTag("t"), 1u);
}

TEST_F(FakeTransportTest, FlushDeliversEverythingWaiting) {
    // With a latency of 100 seconds and no advance, only the flush can bring these out.
    fake->setFallback(FakeReply::ok("x", 100.0));
    send("http://svc/1", "1");
    send("http://svc/2", "2");
    fake->flush();
    queue.drain();
    EXPECT_EQ(got.size(), 2u);
}

}  // namespace

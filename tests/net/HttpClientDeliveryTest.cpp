// With the engine core: responses arrive through the director's task queue, and a fake's latency
// counts in game time.
#include <gtest/gtest.h>

#include "core/Director.h"
#include "net/fake/FakeTransport.h"
#include "net/HttpClient.h"

using petal::Director;
using petal::FakeReply;
using petal::FakeTransport;
using petal::HttpClient;
using petal::HttpResponse;

namespace {

class DirectorDeliveryTest : public ::testing::Test {
protected:
    void SetUp() override { Director::getInstance()->reset(); }
    void TearDown() override {
        client.reset();
        Director::getInstance()->reset();
    }
    void makeClient() {
        auto t = std::make_unique<FakeTransport>();
        fake = t.get();
        client = std::make_unique<HttpClient>(std::move(t));
    }
    FakeTransport* fake = nullptr;
    std::unique_ptr<HttpClient> client;
};

TEST_F(DirectorDeliveryTest, ResponsesWaitForTheNextFrame) {
    makeClient();
    fake->answerTag("http_xin_app", FakeReply::ok("{}"));
    int calls = 0;
    client->send({"http://svc/port/api/appList?type=2", "http_xin_app", [&](const HttpResponse& r) {
                      EXPECT_TRUE(r.succeeded);
                      EXPECT_EQ(r.tag, "http_xin_app");
                      ++calls;
                  }});
    EXPECT_EQ(calls, 0);
    Director::getInstance()->stepFrame(1.0f / 60);
    EXPECT_EQ(calls, 1);
    Director::getInstance()->stepFrame(1.0f / 60);
    EXPECT_EQ(calls, 1);
}

TEST_F(DirectorDeliveryTest, LatencyCountsInGameTime) {
    makeClient();
    fake->followDirectorClock();
    fake->answerUrl("http://svc/icon.png", FakeReply::ok("png", 0.5));
    int calls = 0;
    client->send({"http://svc/icon.png", "xin_A", [&](const HttpResponse&) { ++calls; }});
    int frames = 0;
    while (calls == 0 && frames < 120) {
        Director::getInstance()->stepFrame(1.0f / 60);
        ++frames;
    }
    EXPECT_EQ(calls, 1);
    // Half a second is 30 frames; the answer falls due in the 30th and is delivered in the next.
    EXPECT_EQ(frames, 31);
}

}  // namespace

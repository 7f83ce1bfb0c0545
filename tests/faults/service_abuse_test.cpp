// Hostile clients against the mivo-service program: a body or a head far over what it takes leaves
// its memory where it was, and slow clients holding their connections do not keep a plain GET from
// being answered. (How fast it is answered is measured by bench/faults, not checked here.)
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "HostileClient.h"
#include "SanitizerBuild.h"

using namespace mivo::faults;

namespace {

constexpr long kRoomKb = (kAddressSanitizer ? 16 : 5) * 1024;

class OversizedRequest : public ::testing::TestWithParam<Oversized> {};

TEST_P(OversizedRequest, LeavesTheServiceMemoryWhereItWas) {
    ServiceProcess service(MIVO_SERVICE_PROGRAM);
    ASSERT_TRUE(service.started());
    // One plain answer first, so that what serving costs anyway is counted in.
    ASSERT_EQ(timedGet(service.port(), "/port/api/appList?type=1", 30000).status, "HTTP/1.1 200 OK");
    const long before = service.peakKb();
    Offer offer = offerOversized(service.port(), GetParam(), size_t(1) << 30);
    const long after = service.residentKb(), peak = service.peakKb();
    std::printf("%s: %zu MB taken, answer \"%s\", resident %ld KB after, peak %ld KB (before %ld KB)\n",
                oversizedName(GetParam()), offer.taken >> 20, offer.status.c_str(), after, peak, before);
    // The connection ends long before the gigabyte is taken (socket buffers hold a few megabytes).
    EXPECT_LT(offer.taken, size_t(64) << 20);
    if (GetParam() != Oversized::EndlessLine) {
        EXPECT_EQ(offer.status.substr(0, 12), "HTTP/1.1 413");
    }
    EXPECT_LT(peak - before, kRoomKb);
    EXPECT_LT(after - before, kRoomKb);
    // And the service goes on answering.
    EXPECT_EQ(timedGet(service.port(), "/port/api/appList?type=1", 30000).status, "HTTP/1.1 200 OK");
}

INSTANTIATE_TEST_SUITE_P(Modes, OversizedRequest, ::testing::ValuesIn(allOversized()),
                         [](const auto& info) { return std::string(oversizedName(info.param)); });

TEST(SlowClientsOfTheService, APlainGetIsAnsweredWhileTheyHoldTheirConnections) {
    ServiceProcess service(MIVO_SERVICE_PROGRAM);
    ASSERT_TRUE(service.started());
    // Many more than the processor count (what a fixed pool of the library's size would hold),
    // each sending a byte a second, well under the service's read timeout.
    SlowClients slow(service.port(), 300, 1000);
    ASSERT_EQ(slow.connected(), 300);
    for (int i = 0; i < 3; ++i) {
        // 30 s: a guard for a service that is held, not a measure of speed.
        EXPECT_EQ(timedGet(service.port(), "/port/api/appList?type=1", 30000).status, "HTTP/1.1 200 OK");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_EQ(slow.refused(), 0);
}

TEST(SlowClientsOfTheService, OverTheConnectionLimitANewConnectionIsRefusedAtOnce) {
    ServiceProcess service(MIVO_SERVICE_PROGRAM);
    ASSERT_TRUE(service.started());
    // The service serves 500 connections at once (docs/service.md).
    SlowClients slow(service.port(), 500, 1000);
    ASSERT_EQ(slow.connected(), 500);
    // The service takes the connections one after another: until it has taken all 500 a GET may
    // still be served; then it is refused.
    TimedAnswer refused;
    for (int i = 0; i < 100 && refused.status != "HTTP/1.1 503 Service Unavailable"; ++i) {
        if (i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        refused = timedGet(service.port(), "/port/api/appList?type=1", 30000);
        ASSERT_FALSE(refused.status.empty()) << "no answer at all";
    }
    EXPECT_EQ(refused.status, "HTTP/1.1 503 Service Unavailable");
    EXPECT_EQ(slow.refused(), 0);
}

}  // namespace

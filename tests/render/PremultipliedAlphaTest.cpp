// Straight and premultiplied alpha on plain pixel data (no renderer): exact rounding both ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "render/PremultipliedAlpha.h"

namespace petal {
namespace {

// Pairs each of the 256 colours with each of the 256 alphas; the channels mostly hold different
// values, so one mixed up with another shows.
TEST(PremultipliedAlphaTest, PremultiplyRoundsEveryColourAndAlphaExactly) {
    std::vector<uint8_t> in, out;
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c) in.insert(in.end(), {uint8_t(c), uint8_t(255 - c), uint8_t(c / 2), uint8_t(a)});
    out.resize(in.size());
    premultiply(in.data(), out.data(), in.size() / 4);
    for (size_t i = 0; i < in.size(); i += 4) {
        const int a = in[i + 3];
        for (int k = 0; k < 3; ++k) {
            // No product falls halfway between two integers, since 255 is odd, so the nearest
            // value is unambiguous: 200 at alpha 128 is 100.39, hence 100.
            int want = int(std::lround(double(in[i + k]) * a / 255.0));
            ASSERT_EQ(out[i + k], want) << "colour " << int(in[i + k]) << " alpha " << a;
        }
        ASSERT_EQ(out[i + 3], a);
    }
    // Source and destination may be the same buffer, with the same result.
    std::vector<uint8_t> inPlace = in;
    premultiply(inPlace.data(), inPlace.data(), inPlace.size() / 4);
    EXPECT_EQ(inPlace, out);
}

TEST(PremultipliedAlphaTest, UnpremultiplyUndoesPremultiplyWithinRoundingAndSkipsOpaqueRuns) {
    // Runs of opaque pixels (passed over four at a time) between translucent and transparent ones,
    // starting at every offset of the four.
    std::mt19937 rng(3);
    std::vector<uint8_t> straight;
    for (int i = 0; i < 4000; ++i) {
        uint8_t a = rng() % 3 == 0 ? uint8_t(rng()) : 255;
        straight.insert(straight.end(), {uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), a});
    }
    std::vector<uint8_t> px(straight.size());
    premultiply(straight.data(), px.data(), px.size() / 4);
    // The expected values come from this copy, because unpremultiply overwrites its input.
    std::vector<uint8_t> premultiplied = px;
    unpremultiply(px.data(), px.size() / 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        const unsigned a = premultiplied[i + 3];
        ASSERT_EQ(px[i + 3], a);
        for (int k = 0; k < 3; ++k) {
            // Adding a / 2 rounds to nearest: 10 at alpha 20 gives (2550 + 10) / 20 = 128. Alpha 0
            // has no colour to recover and must give 0.
            unsigned want = a == 0 ? 0 : std::min(255u, (premultiplied[i + k] * 255u + a / 2) / a);
            ASSERT_EQ(px[i + k], want) << "pixel " << i / 4;
            if (a == 255) { ASSERT_EQ(px[i + k], straight[i + k]); }
            // Premultiplying is off by at most a half, which the division scales to 127.5 / a; the
            // second rounding adds up to another half, so 255 / a bounds both.
            if (a >= 16) { ASSERT_NEAR(px[i + k], straight[i + k], 255.0 / a) << "pixel " << i / 4; }
        }
    }
}

}  // namespace
}  // namespace petal

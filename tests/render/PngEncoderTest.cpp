// The reused PNG encoder: every picture it writes, of any size and at any row stride, decodes to
// the very pixels it was given, also when one encoder writes pictures of changing sizes in turn.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "render/Image.h"
#include "render/PngEncoder.h"

namespace petal {
namespace {

std::vector<uint8_t> noisyRows(std::mt19937& rng, int w, int h, size_t stride) {
    std::vector<uint8_t> px(stride * size_t(h), 0xee);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 4; ++x)
            // Flat runs and noise, so both long matches and literals are deflated.
            px[size_t(y) * stride + size_t(x)] = (x / 64) % 2 ? uint8_t(rng()) : uint8_t(y + x / 4);
    return px;
}

void expectDecodesTo(const PngEncoder& png, const uint8_t* rows, int w, int h, size_t stride) {
    ASSERT_GT(png.size(), 0u);
    auto back = Image::decodeQuietly(png.data(), png.size());
    ASSERT_TRUE(back) << w << "x" << h;
    ASSERT_EQ(back->getWidth(), w);
    ASSERT_EQ(back->getHeight(), h);
    for (int y = 0; y < h; ++y)
        ASSERT_EQ(0, std::memcmp(back->pixelAt(0, y), rows + size_t(y) * stride, size_t(w) * 4)) << "row " << y;
}

TEST(PngEncoderTest, EveryPictureDecodesToItsPixels) {
    std::mt19937 rng(3);
    PngEncoder png;
    const int sizes[][2] = {{1, 1}, {37, 21}, {1080, 1920}, {5, 300}, {640, 2}, {37, 21}};
    for (auto [w, h] : sizes) {
        for (size_t pad : {size_t(0), size_t(12)}) {
            const size_t stride = size_t(w) * 4 + pad;
            auto rows = noisyRows(rng, w, h, stride);
            ASSERT_TRUE(png.encode(rows.data(), w, h, stride)) << w << "x" << h;
            expectDecodesTo(png, rows.data(), w, h, stride);
        }
    }
}

TEST(PngEncoderTest, ScanlinesAreTakenAsTheFileHoldsThem) {
    std::mt19937 rng(4);
    const int w = 123, h = 45;
    const size_t line = PngEncoder::scanlineBytes(w);
    auto rows = noisyRows(rng, w, h, line);
    for (int y = 0; y < h; ++y) rows[size_t(y) * line] = 0;  // filter bytes
    PngEncoder png;
    ASSERT_TRUE(png.encodeScanlines(rows.data(), w, h));
    expectDecodesTo(png, rows.data() + 1, w, h, line);
}

TEST(PngEncoderTest, RefusesEmptyAndUnaddressableSizes) {
    PngEncoder png;
    uint8_t px[4] = {};
    EXPECT_FALSE(png.encode(px, 0, 1, 4));
    EXPECT_FALSE(png.encode(px, 1, 1, 3));        // stride shorter than a row
    EXPECT_FALSE(png.encode(nullptr, 1, 1, 4));
    EXPECT_FALSE(png.encodeScanlines(px, 70000, 70000));  // past a chunk's 31-bit length
    EXPECT_EQ(png.size(), 0u);
    EXPECT_FALSE(png.writeFile("/nonexistent-folder/x.png"));
}

}  // namespace
}  // namespace petal

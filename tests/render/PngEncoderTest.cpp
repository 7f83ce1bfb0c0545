// The reused PNG encoder: every picture it writes, of any size and at any row stride, decodes to
// the very pixels it was given, also when one encoder writes pictures of changing sizes in turn.
#include <gtest/gtest.h>
#include <png.h>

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

// Screen-like pictures, where the deflater finds its repeats (runs of a pixel of every length
// around the 258-byte pieces, rows like the one above, rows too wide to look upward), read back by
// libpng (zlib) as well as by the picture loader.
TEST(PngEncoderTest, RunsAndRepeatedRowsDecodeToTheirPixels) {
    struct Case {
        const char* name;
        int w, h;
        uint8_t (*value)(int x, int y, int c);
    };
    const Case cases[] = {
        {"one colour", 300, 40, [](int, int, int c) { return uint8_t(c * 60); }},
        {"runs of every length", 1500, 9, [](int x, int y, int c) {
             int run = 0, start = 0;
             while (start + run + 1 <= x) start += ++run;  // runs of 1, 2, 3 ... pixels
             return uint8_t((run * 37 + y * (run % 5 == 0) + c) & 255);
         }},
        {"rows repeated in bands", 97, 60, [](int x, int y, int c) { return uint8_t((x * 13 + (y / 7) * 5 + c) & 255); }},
        {"stripes down", 64, 64, [](int x, int, int c) { return uint8_t(((x / 3) % 2) * 200 + c); }},
        {"one pixel wide", 1, 50, [](int, int y, int c) { return uint8_t(y / 4 + c); }},
        {"wider than the window reaches", 9000, 3, [](int x, int, int c) { return uint8_t((x / 500) * 9 + c); }},
        {"noise", 120, 30, [](int x, int y, int c) { return uint8_t((x * 2654435761u + y * 40503u + c * 977u) >> 13); }},
    };
    PngEncoder png;
    for (const Case& k : cases) {
        std::vector<uint8_t> px(size_t(k.w) * k.h * 4);
        for (int y = 0; y < k.h; ++y)
            for (int x = 0; x < k.w; ++x)
                for (int c = 0; c < 4; ++c) px[(size_t(y) * k.w + x) * 4 + c] = k.value(x, y, c);
        ASSERT_TRUE(png.encode(px.data(), k.w, k.h, size_t(k.w) * 4)) << k.name;
        if (k.w <= Image::kMaxDimension) expectDecodesTo(png, px.data(), k.w, k.h, size_t(k.w) * 4);
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size())) << k.name << ": " << image.message;
        image.format = PNG_FORMAT_RGBA;
        std::vector<uint8_t> back(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr)) << k.name << ": " << image.message;
        EXPECT_TRUE(back == px) << k.name;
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

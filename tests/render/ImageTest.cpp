/*
 * Tests pictures in memory: creating them blank, writing and reading PNG, and turning down bad
 * input. A patterned picture is encoded and decoded, then compared byte for byte, both through
 * memory and through a file. Hand-built PNG and JPEG headers claim sizes or chunks that their data
 * does not back, and each must give null and a log line. LogCapture objects live for one case
 * each, so their counts start afresh.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstring>
#include <unistd.h>

#include "RenderTestUtil.h"
#include "core/FileUtils.h"
#include "render/Image.h"

namespace petal {
namespace {

using test::LogCapture;

// Gives neighbouring pixels and rows different bytes, so swapped channels or flipped rows show up
// in a comparison. Some transparent pixels still carry colour: at (16, 16) alpha is (496 + 272) %
// 256 = 0 while red is 128 and green 208, which premultiplying would wipe out.
RefPtr<Image> patterned(int w, int h) {
    auto img = Image::create(w, h);
    uint8_t* p = img->getData();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, p += 4) {
            p[0] = uint8_t(x * 7 + y);
            p[1] = uint8_t(y * 13);
            p[2] = uint8_t(x ^ y);
            p[3] = uint8_t((x * 31 + y * 17) % 256);  // includes 0 and partial alpha
        }
    return img;
}

TEST(ImageTest, CreateIsTransparentAndSized) {
    // Small pictures and window-sized ones (their storage comes from different places), each made
    // again after one of its size was filled and dropped.
    const std::pair<int, int> sizes[] = {{3, 2}, {64, 64}, {1080, 1920}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(w);
        for (int round = 0; round < 2; ++round) {
            auto img = Image::create(w, h);
            ASSERT_TRUE(img);
            EXPECT_EQ(img->getWidth(), w);
            EXPECT_EQ(img->getHeight(), h);
            ASSERT_EQ(img->getDataLen(), size_t(w) * size_t(h) * 4u);
            size_t nonZero = 0;
            // Counts the stray bytes and checks once; a check per byte would run over eight
            // million times for the largest size and could flood the output.
            for (size_t i = 0; i < img->getDataLen(); ++i) nonZero += img->getData()[i] != 0;
            EXPECT_EQ(nonZero, 0u);
            // Dirties the storage just before the picture is dropped at the end of the round, so a
            // second round that got the same memory back would show 0x5a unless creation cleared
            // it.
            std::memset(img->getData(), 0x5a, img->getDataLen());
        }
    }
    EXPECT_FALSE(Image::create(0, 5));
}

TEST(ImageTest, PngRoundTripKeepsStraightAlphaAndRowOrder) {
    auto img = patterned(37, 21);
    std::vector<uint8_t> png = img->encodePNG();
    ASSERT_FALSE(png.empty());
    auto back = Image::createFromMemory(png.data(), png.size(), "round trip");
    ASSERT_TRUE(back);
    // The size checks must stop the test on failure, since the memcmp below reads the full length
    // of the original from both buffers.
    ASSERT_EQ(back->getWidth(), 37);
    ASSERT_EQ(back->getHeight(), 21);
    EXPECT_EQ(0, std::memcmp(back->getData(), img->getData(), img->getDataLen()));

    // The process id in the name keeps test runs going on at the same time out of each other's
    // files.
    auto dir = std::filesystem::temp_directory_path() / ("petal_image_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string path = (dir / "pic.png").string();
    ASSERT_TRUE(img->saveToPNG(path));
    auto fromFile = Image::createFromFile(path);
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(0, std::memcmp(fromFile->getData(), img->getData(), img->getDataLen()));

    // Reloading in place keeps the object.
    auto other = Image::create(2, 2);
    // Held as a plain pointer to show that the 2 x 2 picture itself takes on the 37 x 21 content,
    // so others holding it see the new picture.
    Image* same = other.get();
    ASSERT_TRUE(other->initWithFile(path));
    EXPECT_EQ(other.get(), same);
    EXPECT_EQ(other->getWidth(), 37);
    std::filesystem::remove_all(dir);
}

// A PNG signature and IHDR chunk claiming the given size, with no image data after it (and the
// closing IEND chunk unless told otherwise).
std::vector<uint8_t> pngHeader(uint32_t w, uint32_t h, bool end = true) {
    std::vector<uint8_t> d = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // PNG stores numbers with the high byte first: 4097 is 0x1001 and goes in as 0, 0, 0x10, 0x01.
    for (uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8) d.push_back(uint8_t(v >> s));
    for (uint8_t b : {8, 6, 0, 0, 0, 0, 0, 0, 0}) d.push_back(b);
    if (end) d.insert(d.end(), {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82});
    return d;
}

// Height goes in before width, each with its high byte first, so 5000 (0x1388) becomes 0x13, 0x88.
// No picture data follows, so a size refusal has to come from the header alone.
std::vector<uint8_t> jpegHeader(uint16_t w, uint16_t h) {
    return {0xff, 0xd8, 0xff, 0xe0, 0, 4, 0, 0, 0xff, 0xc0, 0, 11, 8, uint8_t(h >> 8), uint8_t(h), uint8_t(w >> 8),
            uint8_t(w), 1, 1, 0x11, 0};
}

TEST(ImageTest, RefusesOversizedAndMalformedDataWithOneLine) {
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        const char* reason;
    };
    std::vector<Case> cases = {
        {"wide png", pngHeader(4097, 10), "exceeds"},
        {"tall png", pngHeader(10, 100000), "exceeds"},
        {"huge jpeg", jpegHeader(5000, 5000), "exceeds"},
        {"truncated png", pngHeader(64, 64), "decode"},
        {"no end chunk", pngHeader(64, 64, false), "truncated"},
        {"chunk past the end", [] {
             // The chunk added next claims 0x7ffffff0 bytes but brings eight. Added to the 33
             // bytes before it, that length passes the largest signed 32-bit number, so a bounds
             // check done in such an int would go wrong.
             auto d = pngHeader(64, 64, false);
             d.insert(d.end(), {0x7f, 0xff, 0xff, 0xf0, 't', 'E', 'X', 't', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'});
             return d;
         }(), "truncated"},
        // A chunk whose length swallows the next one: libpng warns about it without end.
        {"chunk swallowing the next", std::vector<uint8_t>{0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x06, 0x08, 0x06, 0x00, 0x00, 0x00, 0xfe, 0x05, 0xdf, 0xfb, 0x00, 0x00, 0x00, 0x23, 0x67, 0x41, 0x4d, 0x41, 0x49, 0x44, 0x41, 0x54, 0x08, 0x99, 0x63, 0x64, 0x60, 0x60, 0x68, 0x60, 0x67, 0x65, 0x66, 0xc4, 0x85, 0x59, 0x00, 0x60, 0x11, 0x05, 0xe9, 0xe6, 0xa4, 0xe6, 0x38, 0x00, 0x00, 0x00, 0x00, 0xc4, 0x00, 0xff, 0xc8, 0x00, 0x42, 0x60, 0x82}, "truncated"},
        {"text", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}, "not a PNG or JPEG"},
        {"empty", {}, "no data"},
    };
    // The name is passed in as the label and must turn up in the log line, so no case may have its
    // expected reason inside its name, or the reason check would pass on the name alone.
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_FALSE(Image::createFromMemory(c.data.data(), c.data.size(), c.name)) << c.name;
        EXPECT_EQ(log.lines.size(), 1u) << c.name;
        EXPECT_EQ(log.countContaining(c.name), 1) << c.name;
        EXPECT_EQ(log.countContaining(c.reason), 1) << c.name;
    }
}

// Sizes whose byte count wraps round on a 32-bit build (65536 x 16384 x 4 is 2^32, so 0 in a 32-bit
// size_t) or whose sides read negative as ints are refused, not allocated short.
TEST(ImageTest, SizesThatWrapOnThirtyTwoBitsAreRefused) {
    // In 32 bits, 32768 x 32768 x 4 and 1 x 2^30 x 4 also come to 0, and -1 x -4 x 4 to 16, all
    // plausible small lengths. 16385 x 1 does not wrap and must fail on its side alone.
    const std::pair<int, int> sizes[] = {{65536, 16384}, {32768, 32768}, {16385, 1}, {-1, -4}, {1, 1 << 30}};
    uint8_t pixel[4] = {1, 2, 3, 4};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        EXPECT_FALSE(Image::create(w, h));
        const size_t wrapped = size_t(uint32_t(w)) * size_t(uint32_t(h)) * 4;  // what a 32-bit build computes
        // Only four bytes stand behind the pointer, whatever length is claimed, so the refusal has
        // to come before any pixel is copied.
        EXPECT_FALSE(Image::createWithPixels(w, h, pixel, wrapped));
    }
    // As signed ints the first two are negative. The third stays positive, but four bytes per
    // pixel make a row of 0x100000004 bytes, which is 4 in 32 bits.
    for (uint32_t side : {0x80000000u, 0xffffffffu, 0x40000001u}) {
        LogCapture log;
        auto wide = pngHeader(side, 2), tall = pngHeader(2, side);
        EXPECT_FALSE(Image::createFromMemory(wide.data(), wide.size(), "wide"));
        EXPECT_FALSE(Image::createFromMemory(tall.data(), tall.size(), "tall"));
        EXPECT_EQ(log.countContaining("exceeds"), 2) << side;
    }
}

TEST(ImageTest, RefusesInputOverSixteenMegabytes) {
    auto img = patterned(8, 8);
    std::vector<uint8_t> png = img->encodePNG();
    // One byte over the limit, with a complete PNG at the front, so that only the total length can
    // be the reason for refusing it.
    png.resize(Image::kMaxInputBytes + 1, 0);  // valid header, trailing padding
    LogCapture log;
    EXPECT_FALSE(Image::createFromMemory(png.data(), png.size(), "padded"));
    EXPECT_EQ(log.countContaining("exceed the limit"), 1);
}

TEST(ImageTest, MissingOrUndecodableFileGivesNullAndOneLineNamingIt) {
    auto dir = std::filesystem::temp_directory_path() / ("petal_image_bad_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string bad = (dir / "broken.png").string();
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // file is read.
    std::ofstream(bad) << "not a picture";
    std::string missing = (dir / "missing.png").string();
    for (const std::string& path : {bad, missing}) {
        LogCapture log;
        EXPECT_FALSE(Image::createFromFile(path)) << path;
        EXPECT_EQ(log.countContaining(std::filesystem::path(path).filename().string()), 1) << path;
    }
    // Reloading a picture from a bad file leaves it unchanged.
    auto img = patterned(4, 4);
    // A separate copy of the pixels, since the reload works on the picture's own buffer and a
    // failed one must leave size and content as they were.
    auto before = std::vector<uint8_t>(img->getData(), img->getData() + img->getDataLen());
    EXPECT_FALSE(img->initWithFile(bad));
    EXPECT_EQ(img->getWidth(), 4);
    EXPECT_EQ(0, std::memcmp(before.data(), img->getData(), before.size()));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace petal

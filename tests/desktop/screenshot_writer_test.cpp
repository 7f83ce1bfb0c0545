// The headless run's screenshot writer: pictures handed to its workers come out as files with the
// very pixels that were read into their buffers (rows from the top or from the bottom), whatever
// their sizes and however many are queued;
// a path that cannot be written is an error at once and leaves the buffer free.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "ScreenshotWriter.h"
#include "render/Image.h"

namespace mivo {
namespace {

namespace fs = std::filesystem;

fs::path freshDir(const char* name) {
    fs::path dir = fs::temp_directory_path() / ("mivo-shots-" + std::string(name) + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::vector<uint8_t> picture(int w, int h, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = (i / 256) % 3 ? uint8_t(i / 4096) : uint8_t(rng());
    return px;
}

TEST(ScreenshotWriterTest, EveryQueuedPictureIsWrittenWithItsPixels) {
    const fs::path dir = freshDir("queued");
    const int sizes[][2] = {{64, 48}, {1080, 1920}, {64, 48}, {3, 700}, {1080, 1920}, {1, 1}, {64, 48}, {333, 10}};
    {
        ScreenshotWriter shots(2, 2);
        for (size_t i = 0; i < std::size(sizes); ++i) {
            const int w = sizes[i][0], h = sizes[i][1];
            auto px = picture(w, h, unsigned(i));
            ScreenshotWriter::Buffer* b = shots.take(w, h);
            ASSERT_TRUE(b);
            // Every other picture held bottom up, as an OpenGL window is read.
            b->fromBottom = i % 2 == 1;
            for (int y = 0; y < h; ++y)
                std::memcpy(b->pixels() + size_t(b->fromBottom ? h - 1 - y : y) * b->pitch(), &px[size_t(y) * w * 4],
                            size_t(w) * 4);
            std::string error;
            ASSERT_TRUE(shots.submit(b, (dir / ("shot" + std::to_string(i) + ".png")).string(), error)) << error;
        }
        EXPECT_EQ(shots.finish(), "");
    }
    for (size_t i = 0; i < std::size(sizes); ++i) {
        const int w = sizes[i][0], h = sizes[i][1];
        const fs::path file = dir / ("shot" + std::to_string(i) + ".png");
        EXPECT_FALSE(fs::exists(file.string() + ".part"));
        auto back = petal::Image::createFromFile(file.string());
        ASSERT_TRUE(back) << file;
        ASSERT_EQ(back->getWidth(), w);
        ASSERT_EQ(back->getHeight(), h);
        auto px = picture(w, h, unsigned(i));
        EXPECT_EQ(0, std::memcmp(back->getData(), px.data(), px.size())) << file;
    }
    fs::remove_all(dir);
}

// A run's screenshots share one size: the buffer written last comes back as it was (its pages are
// not mapped and zeroed afresh for every screenshot).
TEST(ScreenshotWriterTest, ABufferIsKeptForTheNextScreenshotOfItsSize) {
    const fs::path dir = freshDir("kept");
    const int w = 1080, h = 1920;
    ScreenshotWriter shots(1, 1);
    ScreenshotWriter::Buffer* b = shots.take(w, h);
    ASSERT_TRUE(b);
    uint8_t* pixels = b->pixels();
    for (int y = 0; y < h; ++y) std::memset(b->pixels() + size_t(y) * b->pitch(), 0x5a, size_t(w) * 4);
    std::string error;
    ASSERT_TRUE(shots.submit(b, (dir / "first.png").string(), error)) << error;
    EXPECT_EQ(shots.finish(), "");
    ScreenshotWriter::Buffer* again = shots.take(w, h);
    ASSERT_EQ(again, b);
    EXPECT_EQ(again->pixels(), pixels);
    EXPECT_EQ(again->pixels()[size_t(h - 1) * again->pitch() + size_t(w) * 4 - 1], 0x5a);
    shots.release(again);
    fs::remove_all(dir);
}

TEST(ScreenshotWriterTest, AnUnwritablePathFailsAtOnceAndFreesTheBuffer) {
    ScreenshotWriter shots(1, 1);
    for (int round = 0; round < 3; ++round) {  // with one buffer, a buffer kept busy would hang here
        ScreenshotWriter::Buffer* b = shots.take(8, 8);
        ASSERT_TRUE(b);
        std::string error;
        EXPECT_FALSE(shots.submit(b, "/nonexistent-folder/shot.png", error));
        EXPECT_NE(error.find("could not be written"), std::string::npos) << error;
    }
    EXPECT_EQ(shots.finish(), "");
    EXPECT_FALSE(shots.take(0, 8));
}

}  // namespace
}  // namespace mivo

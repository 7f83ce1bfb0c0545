// Pictures from outside scaled to a budget: the size a header gives without decoding, and a copy
// scaled to fit a side (its shape kept, its blocks averaged by alpha).
#include <gtest/gtest.h>

#include "render/Image.h"

using petal::Image;
using petal::RefPtr;

namespace {

RefPtr<Image> filled(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    auto img = Image::create(w, h);
    for (size_t i = 0; i < img->getDataLen(); i += 4) {
        img->getData()[i] = r, img->getData()[i + 1] = g, img->getData()[i + 2] = b, img->getData()[i + 3] = a;
    }
    return img;
}

TEST(ImageScale, FitsTheLargerSideAndKeepsTheShape) {
    struct Case {
        int w, h, maxSide, wantW, wantH;
    };
    const Case cases[] = {
        {600, 300, 256, 256, 128}, {300, 600, 256, 128, 256}, {1024, 1024, 256, 256, 256}, {1000, 1, 256, 256, 1},
        {3, 2000, 256, 1, 256},    {256, 40, 256, 256, 40},   {16, 16, 256, 16, 16},       {7, 5, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        auto out = filled(c.w, c.h, 10, 200, 30, 255)->scaledToFit(c.maxSide);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->getWidth(), c.wantW);
        EXPECT_EQ(out->getHeight(), c.wantH);
        // One colour stays exactly that colour.
        for (size_t i = 0; i < out->getDataLen(); i += 4) {
            ASSERT_EQ(out->getData()[i], 10);
            ASSERT_EQ(out->getData()[i + 1], 200);
            ASSERT_EQ(out->getData()[i + 3], 255);
        }
    }
    EXPECT_EQ(Image().scaledToFit(256), nullptr);  // an empty picture
    EXPECT_EQ(filled(4, 4, 0, 0, 0, 255)->scaledToFit(0), nullptr);
}

TEST(ImageScale, TransparentPixelsLendNoColour) {
    // Left half opaque red, right half transparent green: the average is half-transparent red,
    // not a muddy half-green that would show as a dark fringe.
    auto img = Image::create(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* p = img->getData() + (y * 4 + x) * 4;
            if (x < 2) p[0] = 255, p[3] = 255;
            else p[1] = 255, p[3] = 0;
        }
    auto out = img->scaledToFit(1);
    ASSERT_NE(out, nullptr);
    const uint8_t* p = out->getData();
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 0);
    EXPECT_EQ(p[3], 128);
    // Blocks follow the picture: the left column of a 2-wide result is the red half.
    auto two = img->scaledToFit(2);
    ASSERT_EQ(two->getWidth(), 2);
    EXPECT_EQ(two->pixelAt(0, 0)[3], 255);
    EXPECT_EQ(two->pixelAt(1, 0)[3], 0);
}

TEST(ImageScale, TheHeaderGivesTheSizeWithoutDecoding) {
    auto png = filled(37, 21, 1, 2, 3, 255)->encodePNG();
    int w = 0, h = 0;
    ASSERT_TRUE(Image::readSize(png.data(), png.size(), w, h));
    EXPECT_EQ(w, 37);
    EXPECT_EQ(h, 21);
    // A JPEG's frame header: 1024 wide, 512 high.
    const uint8_t jpeg[] = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x02, 0x00, 0x04, 0x00, 0x03, 0x01, 0x22, 0x00};
    ASSERT_TRUE(Image::readSize(jpeg, sizeof jpeg, w, h));
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 512);
    const uint8_t text[] = "<html>not found</html>";
    EXPECT_FALSE(Image::readSize(text, sizeof text, w, h));
    EXPECT_FALSE(Image::readSize(png.data(), png.size() / 2, w, h));  // cut short
    EXPECT_FALSE(Image::readSize(nullptr, 0, w, h));
}

}  // namespace

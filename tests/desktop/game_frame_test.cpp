#include "GameFrame.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include "Fill.h"
#include "FrameRenderer.h"
#include "render/Image.h"
#include "render/sdl/SdlRenderer.h"

using namespace petal;
using mivo::GameFrame;

namespace {

std::unique_ptr<SdlRenderer> headlessRenderer(int w, int h) {
    static const bool ready = [] {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
    }();
    return ready ? createHeadlessRenderer(w, h) : nullptr;
}

}  // namespace

TEST(GameFrame, AWindowAtLeastAsWideAsTallIsPillarboxedAtNineBySixteen) {
    struct Case {
        int w, h;
        GameFrame expected;
    };
    const Case cases[] = {
        {720, 1280, {0, 0, 720, 1280, false}},   // portrait-shaped windows are the frame, whatever their shape
        {480, 800, {0, 0, 480, 800, false}},
        {1080, 2400, {0, 0, 1080, 2400, false}},
        {999, 1000, {0, 0, 999, 1000, false}},
        {1280, 720, {437, 0, 405, 720, true}},
        {1920, 1080, {656, 0, 608, 1080, true}},
        {1000, 1000, {218, 0, 563, 1000, true}},  // square: 562.5 rounds to 563
        {1, 1, {0, 0, 1, 1, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        GameFrame f = GameFrame::forWindow(c.w, c.h);
        EXPECT_EQ(f.x, c.expected.x);
        EXPECT_EQ(f.y, c.expected.y);
        EXPECT_EQ(f.width, c.expected.width);
        EXPECT_EQ(f.height, c.expected.height);
        EXPECT_EQ(f.pillarboxed, c.expected.pillarboxed);
    }
}

// The game draws its frame in full; the window shows it between black bars, and a picture of the
// window (what a screenshot reads at the end of a frame) has the window's size with the bars.
TEST(FrameRenderer, TheFrameSitsBetweenBlackBarsInThePictureOfTheWindow) {
    const int W = 128, H = 72;  // frame 41 x 72 from x 43
    std::unique_ptr<SdlRenderer> real = headlessRenderer(W, H);
    if (!real) GTEST_SKIP() << "no headless renderer on this machine";
    GameFrame game = GameFrame::forWindow(W, H);
    ASSERT_EQ(game.x, 43);
    ASSERT_EQ(game.width, 41);
    mivo::FrameRenderer frame(*real, game, Size{W, H});
    EXPECT_EQ(frame.getOutputSize().width, 41);

    RefPtr<Image> shown;
    Renderer::queueRenderStep([&shown](Renderer& r) { shown = r.readPixels(); });
    frame.beginFrame();
    auto box = [&](float x, float y, float w, float h, Color4F c) {
        mivo::fillRect(frame, AffineTransform::identity(), Rect{Vec2{x, y}, Size{w, h}}, c);
    };
    box(0, 0, 41, 72, Color4F{1, 0, 0, 1});     // the game's whole frame red
    box(0, 52, 10, 20, Color4F{0, 1, 0, 1});    // green in its top-left corner (y up)
    frame.endFrame();
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->getWidth(), W);
    ASSERT_EQ(shown->getHeight(), H);

    enum Colour { Black, Red, Green };
    struct Point {
        int x, y;  // picture pixels, top-left origin
        Colour colour;
    };
    const Point points[] = {
        {0, 0, Black},   {42, 36, Black}, {84, 36, Black}, {127, 71, Black},  // the bars
        {43, 71, Red},   {83, 36, Red},   {60, 0, Red},                       // the frame's edges
        {44, 1, Green},  {51, 18, Green},                                    // its top-left corner
    };
    for (const Point& p : points) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        const uint8_t* px = shown->pixelAt(p.x, p.y);
        EXPECT_EQ(px[3], 255);
        const int expected[3][3] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}};
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(px[k], expected[p.colour][k], 30) << "channel " << k;
    }
}

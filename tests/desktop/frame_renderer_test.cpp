/*
 * Checks how a game's frame reaches the window through a wrapping renderer that can skip frames,
 * scale a logical frame and draw an overlay on top. Some tests wrap a recording renderer and
 * compare draw calls and their targets. Others wrap a headless OpenGL renderer and look at pixels,
 * and are skipped where none can be made. For those, a read step is queued before each frame whose
 * picture is wanted.
 */
#include "FrameRenderer.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "Overlays.h"
#include "Fill.h"
#include "render/Image.h"
#include "render/null/NullRenderer.h"
#include "render/sdl/SdlRenderer.h"

using namespace petal;
using mivo::FrameRenderer;

namespace {

// A headless GL renderer; video and the GL library stay loaded for the whole test program, so
// the GL driver is not unloaded (with allocations leak checkers could no longer name) between tests.
std::unique_ptr<SdlRenderer> headlessRenderer(int w, int h) {
    // Runs once per program, so a failed start is remembered and not tried again. The hint must
    // come before the video start, which picks the driver, and its override priority beats a
    // driver named in the environment.
    static const bool ready = [] {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
    }();
    return ready ? createHeadlessRenderer(w, h) : nullptr;
}

// Fills a plain rectangle with no transform, so the numbers are pixels of the current target with
// y going up.
void box(Renderer& r, float x, float y, float w, float h, Color4F c) {
    mivo::fillRect(r, AffineTransform::identity(), Rect{Vec2{x, y}, Size{w, h}}, c);
}

}  // namespace

TEST(FrameRenderer, SkippedFramesDrawNothingOnTheWindowButStillFillRenderTargets) {
    NullRenderer real(Size{360, 640});
    FrameRenderer frame(real, Size{360, 640});
    RefPtr<Texture> target = Texture::createTarget(64, 64);
    frame.setSkipping(true);
    bool overlayDrawn = false;
    frame.setOverlay([&](Renderer&) { overlayDrawn = true; });

    frame.beginFrame();
    box(frame, 0, 0, 10, 10, Color4F{1, 0, 0, 1});
    ASSERT_TRUE(frame.pushTarget(target.get()));
    EXPECT_EQ(frame.getTargetSize().width, 64);
    box(frame, 0, 0, 10, 10, Color4F{0, 1, 0, 1});
    frame.popTarget();
    frame.endFrame();

    // Of the two boxes only the green one got through, because it went to the texture; the red one
    // was meant for the window and was dropped.
    ASSERT_EQ(real.getDrawCalls().size(), 1u);
    EXPECT_EQ(real.getDrawCalls()[0].target, target.get());
    EXPECT_EQ(real.getFrameCount(), 0u) << "a skipped frame is never shown";
    EXPECT_FALSE(overlayDrawn);

    frame.setSkipping(false);
    // Clears the recorded draw call of the skipped frame, which would otherwise make the count
    // below 2.
    real.resetStats();
    frame.beginFrame();
    box(frame, 0, 0, 10, 10, Color4F{1, 0, 0, 1});
    frame.endFrame();
    ASSERT_EQ(real.getDrawCalls().size(), 1u);
    EXPECT_EQ(real.getDrawCalls()[0].target, nullptr);
    EXPECT_EQ(real.getFrameCount(), 1u);
    EXPECT_TRUE(overlayDrawn);
}

TEST(FrameRenderer, AScaledWindowGetsTheLogicalFrameAsOneQuad) {
    NullRenderer real(Size{180, 320});
    FrameRenderer frame(real, Size{720, 1280});
    // The game is told the logical size, four times the window's 180 by 320 on each side.
    EXPECT_EQ(frame.getOutputSize().width, 720);
    EXPECT_EQ(frame.getTargetSize().height, 1280);
    frame.beginFrame();
    box(frame, 0, 0, 720, 1280, Color4F{1, 1, 1, 1});
    // The game's own pushes and pops do not disturb the logical frame.
    frame.popTarget();
    box(frame, 0, 0, 1, 1, Color4F{1, 1, 1, 1});
    frame.endFrame();

    const auto& calls = real.getDrawCalls();
    // Two boxes drawn into the off-screen frame, then one quad that puts that frame on the window.
    ASSERT_EQ(calls.size(), 3u);
    ASSERT_NE(calls[0].target, nullptr);
    EXPECT_EQ(calls[0].target->getWidth(), 720);
    EXPECT_EQ(calls[1].target, calls[0].target);
    EXPECT_EQ(calls[2].target, nullptr);
    EXPECT_EQ(calls[2].texture, calls[0].target);
    const Quad& q = calls[2].quads.at(0);
    // This corner of the quad lies at the window's far corner, so the frame is scaled down to the
    // full 180 by 320.
    EXPECT_FLOAT_EQ(q.v[2].pos.x, 180);
    EXPECT_FLOAT_EQ(q.v[2].pos.y, 320);
}

TEST(FrameRenderer, ScaledFrameKeepsItsPlaceOnTheOpenGLWindow) {
    std::unique_ptr<SdlRenderer> real = headlessRenderer(180, 320);
    if (!real) GTEST_SKIP() << "no headless renderer on this machine";
    FrameRenderer frame(*real, Size{360, 640});
    RefPtr<Image> shown;
    Renderer::queueRenderStep([&shown](Renderer& r) { shown = r.readPixels(); });
    frame.beginFrame();
    // Red in the top-left quarter of the logical frame (y up: top is 320..640).
    box(frame, 0, 320, 180, 320, Color4F{1, 0, 0, 1});
    frame.endFrame();
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->getWidth(), 180);
    ASSERT_EQ(shown->getHeight(), 320);
    // The picture has y going down and half the logical size. The red quarter becomes 90 by 160
    // pixels at the top left, with its middle at 45, 80; the second point is the middle of the
    // opposite, undrawn quarter.
    const uint8_t* topLeft = shown->pixelAt(45, 80);
    const uint8_t* bottomRight = shown->pixelAt(135, 240);
    EXPECT_GT(topLeft[0], 200);
    EXPECT_LT(topLeft[1], 40);
    EXPECT_LT(bottomRight[0], 40);
    EXPECT_EQ(bottomRight[3], 255);
}

TEST(HostOverlays, BannerStripCloseBoxAndNotchAreDrawnOverTheGame) {
    std::unique_ptr<SdlRenderer> real = headlessRenderer(360, 640);
    if (!real) GTEST_SKIP() << "no headless renderer on this machine";
    mivo::DesktopHostConfig config;
    config.window = true;
    config.width = 360;
    config.height = 640;
    mivo::DesktopHost host(config, mivo::DesktopHostEvents{});
    host.callStaticVoid(kMivoHostHelperClass, "showBanner", kSigVoid);
    host.update(mivo::DesktopHost::kBannerLoadSeconds);
    ASSERT_TRUE(host.bannerShown());

    mivo::HostOverlays overlays(360, 640, 40);
    FrameRenderer frame(*real, Size{360, 640});
    frame.setOverlay([&](Renderer& r) { overlays.draw(r, host); });
    RefPtr<Image> shown;
    Renderer::queueRenderStep([&shown](Renderer& r) { shown = r.readPixels(); });
    frame.beginFrame();
    box(frame, 0, 0, 360, 640, Color4F{0.2f, 0.8f, 0.2f, 1});  // the game: all green
    frame.endFrame();
    ASSERT_TRUE(shown);

    // Looks in whichever picture shown holds at the call. The second read replaces that picture,
    // so pointers got from the first must not be used after it.
    auto at = [&](int x, int y) { return shown->pixelAt(x, y); };
    mivo::DesktopHost::Rect banner = host.bannerRect();  // top-left origin, as the picture
    // At 360 wide one dp is one pixel, so 50 dp are 50 pixels and the strip covers 590 to 640.
    EXPECT_FLOAT_EQ(banner.h, 50);
    const uint8_t* game = at(180, 300);
    EXPECT_GT(game[1], 180);
    EXPECT_LT(game[0], 80);
    // Halfway down the 40 pixels given to the overlays.
    const uint8_t* notch = at(180, 20);
    EXPECT_LT(notch[0] + notch[1] + notch[2], 30) << "the notch strip is dark";
    const uint8_t* strip = at(180, static_cast<int>(banner.y + banner.h / 2));
    EXPECT_GT(strip[0], 200) << "the banner strip is light";
    EXPECT_GT(strip[2], 200);
    mivo::DesktopHost::Rect c = host.bannerCloseBox();
    const uint8_t* closeCorner = at(static_cast<int>(c.x + 1), static_cast<int>(c.y + 1));
    EXPECT_LT(closeCorner[0], 120) << "the close box is dark";

    // Once the player closes it, the game shows through again.
    host.pointerDown(c.x + c.w / 2, c.y + c.h / 2);
    host.pointerUp(c.x + c.w / 2, c.y + c.h / 2);
    Renderer::queueRenderStep([&shown](Renderer& r) { shown = r.readPixels(); });
    frame.beginFrame();
    box(frame, 0, 0, 360, 640, Color4F{0.2f, 0.8f, 0.2f, 1});
    frame.endFrame();
    EXPECT_GT(at(180, static_cast<int>(banner.y + banner.h / 2))[1], 180);
}

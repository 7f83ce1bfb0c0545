// Where the game plays inside the program's window. The game is a portrait phone game: a window at
// least as wide as it is tall shows it pillarboxed, in a 9:16 frame fitted to the window's height
// and centred, with plain black bars on both sides; a portrait-shaped window is the game's frame
// itself (nothing changes there). The game only ever sees its frame: its window size, its touches
// (window points mapped into the frame; presses on the bars go nowhere) and its pictures.
#pragma once

#include "core/Math.h"
#include "render/Image.h"
#include "render/Renderer.h"
#include "render/Texture.h"

namespace mivo {

struct GameFrame {
    // In window pixels, top-left origin.
    int x = 0, y = 0;
    int width = 0, height = 0;
    bool pillarboxed = false;

    static GameFrame forWindow(int windowWidth, int windowHeight);

    // A window point (top-left origin) in frame pixels (top-left origin). False on the bars.
    bool contains(float wx, float wy) const;
    // A window point in frame pixels, held inside the frame (a drag that leaves it stays at its edge).
    void toFrame(float wx, float wy, float& fx, float& fy) const;
    // A frame point (top-left origin) in window pixels.
    void toWindow(float fx, float fy, float& wx, float& wy) const {
        wx = fx + static_cast<float>(x);
        wy = fy + static_cast<float>(y);
    }
};

// Draws a pillarboxed frame: what is drawn on the window goes into a target of the frame's size,
// which ends the frame placed in the window between the bars. Render targets the game pushes are
// passed through untouched. The pixels read at the end of a frame (screenshots of the window) are
// the whole window with its bars.
class PillarboxRenderer : public petal::Renderer {
public:
    // real must outlive this; window: the window's size in the frame's pixels (the real output
    // shows it scaled to its own size).
    PillarboxRenderer(petal::Renderer& real, GameFrame frame, petal::Size window);

    const char* getName() const override { return real_.getName(); }
    petal::Size getOutputSize() const override;
    void beginFrame() override;
    void endFrame() override;
    void drawQuads(petal::Texture* texture, const petal::Quad* quads, size_t count, petal::BlendMode blend) override {
        real_.drawQuads(texture, quads, count, blend);
    }
    bool pushTarget(petal::Texture* target) override;
    void popTarget() override;
    petal::Size getTargetSize() const override { return depth_ > 0 ? real_.getTargetSize() : getOutputSize(); }
    void clearTarget(const petal::Color4F& color) override { real_.clearTarget(color); }
    void pushClip(const petal::Rect& rect) override { real_.pushClip(rect); }
    void popClip() override { real_.popClip(); }
    petal::RefPtr<petal::Image> readPixels() override { return real_.readPixels(); }
    bool isFrameHidden() const override { return real_.isFrameHidden(); }
    void finish() override { real_.finish(); }

    const GameFrame& frame() const { return frame_; }

private:
    petal::Renderer& real_;
    GameFrame frame_;
    petal::Size window_;
    petal::RefPtr<petal::Texture> target_;
    bool framePushed_ = false;
    int depth_ = 0;  // targets pushed through this
};

}  // namespace mivo

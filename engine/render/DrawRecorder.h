// Records the draws of a subtree as a display list instead of drawing them (a scroll view's
// content, kept in a render target of its own: docs/rendering.md, "Scroll views"). Positions are
// in the recording's own space, a w x h area (y up, as a target's); draws into render targets the
// subtree pushes go to the real renderer as they come.
#pragma once

#include <cstddef>
#include <vector>

#include "render/DisplayList.h"
#include "render/PixelRect.h"
#include "render/Renderer.h"
#include "render/Texture.h"

namespace petal {

class DrawRecorder : public Renderer {
public:
    // Starts a recording of a w x h area through `real` (which makes textures ready and cuts their
    // quads to what they show); `visible` is the part of the area that can be seen (the window's
    // place in it). Where a draw paints over what lies below is noted down to `minOccluder` pixels.
    void begin(Renderer& real, int w, int h, const Rect& visible, long minOccluder);
    // False when the subtree did what a recording cannot hold (cleared or read the window): it is
    // then to be drawn the usual way.
    bool usable() const { return usable_; }

    const DisplayList& list() const { return list_; }
    // Whole-pixel rectangles (rows from the top of the area) of the quads the draws show, cut to
    // their clips: the parts of the area that hold content.
    const std::vector<PixelRect>& pieces() const { return pieces_; }
    // Swaps the recording with `other` (what the next one is compared with).
    void swapWith(DrawRecorder& other);

    const char* getName() const override { return "recorder"; }
    Size getOutputSize() const override;
    void beginFrame() override {}
    void endFrame() override {}
    void drawQuads(Texture* texture, const Quad* quads, size_t count, BlendMode blend) override;
    bool pushTarget(Texture* target) override;
    void popTarget() override;
    Size getTargetSize() const override;
    void clearTarget(const Color4F& color) override;
    void pushClip(const Rect& rect) override;
    void popClip() override;
    RefPtr<Image> readPixels() override;
    bool isFrameHidden() const override;
    Rect getVisibleArea() const override;
    const Quad* visibleQuads(Texture* texture, const Quad* quads, size_t& count, BlendMode blend) override;

private:
    Renderer* real_ = nullptr;
    int w_ = 0, h_ = 0;
    Rect visible_;
    long minOccluder_ = 0;
    int depth_ = 0;  // render targets pushed by the subtree
    bool usable_ = true;
    std::vector<ClipRect> clips_;
    DisplayList list_;
    std::vector<PixelRect> pieces_;
    // The textures of the list, kept alive while it is compared with: another texture made at the
    // address of one that went away would otherwise pass for it.
    std::vector<RefPtr<Texture>> held_;
};

}  // namespace petal

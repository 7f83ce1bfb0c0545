// A renderer that draws nothing and counts what it was asked to draw; for logic tests.
#pragma once

#include <memory>
#include <vector>

#include "render/Renderer.h"

namespace petal {

class NullRenderer : public Renderer {
public:
    explicit NullRenderer(Size output = Size{720, 1280});

    const char* getName() const override { return "null"; }
    Size getOutputSize() const override { return output_; }
    void beginFrame() override;
    void endFrame() override;
    void drawQuads(Texture* texture, const Quad* quads, size_t count, BlendMode blend) override;
    bool pushTarget(Texture* target) override;
    void popTarget() override;
    Size getTargetSize() const override;
    void clearTarget(const Color4F& color) override;
    void pushClip(const Rect& rect) override { clipDepth_++; }
    void popClip() override {
        if (clipDepth_ > 0) clipDepth_--;
    }
    int getClipDepth() const { return clipDepth_; }
    // Frames drawn while hidden stand for the frames a headless run never shows.
    void setFrameHidden(bool hidden) { hidden_ = hidden; }
    bool isFrameHidden() const override { return hidden_; }
    // A transparent picture of the current target's size.
    RefPtr<Image> readPixels() override;

    struct DrawCall {
        Texture* texture;     // not owned; only for comparison
        Texture* target;      // current target, null for the window
        BlendMode blend;
        std::vector<Quad> quads;
    };
    // Every draw since the last beginFrame (or resetStats).
    const std::vector<DrawCall>& getDrawCalls() const { return calls_; }
    size_t getQuadCount() const;
    void resetStats() { calls_.clear(); }

private:
    Size output_;
    std::vector<Texture*> targets_;
    std::vector<DrawCall> calls_;
    int clipDepth_ = 0;
    bool hidden_ = false;
};

std::unique_ptr<Renderer> createNullRenderer(Size output = Size{720, 1280});

}  // namespace petal

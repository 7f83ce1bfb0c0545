// Text labels: a string drawn in one font size and colour, optionally wrapped to a width
// (at spaces, and between characters for Chinese), aligned left, centre or right. The content
// size is (width, or the widest line when there is no width; the measured text height).
// A text of any height is drawn in pieces of at most 2048 pixels (the largest picture is 4096): a
// piece is made into a picture when it first meets the target it is drawn on, and gives its
// picture back once it is more than one target height away, so a long text scrolled through a
// view holds only the few pictures near the screen. A piece that only comes near the target is
// made ahead of time, one a frame, so scrolling into it finds it ready.
// With a layout budget a long text is laid out a slice at a time: setString lays out the first
// slice (the lines of the budget's bytes of text), and each frame after it the next slice,
// until the whole text is there; the content height grows with it. The budget counts bytes, so a
// text grows by the same slices on every machine.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/Node.h"
#include "render/Texture.h"
#include "text/TextLayout.h"

namespace petal {

class Label : public Node {
public:
    // width 0: no wrapping.
    static RefPtr<Label> create(const std::string& text, float fontSize, float width = 0);

    bool init() override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    void setTextColor(const Color4B& color);
    void setTextColor(const Color3B& color) { setTextColor(Color4B{color.r, color.g, color.b, 255}); }
    const Color4B& getTextColor() const { return textColor_; }
    // 0: no wrapping; the content width follows the text.
    void setWidth(float width);
    float getWidth() const { return width_; }
    // A fixed box: width as setWidth, height 0 follows the text. The text starts at the top.
    void setDimensions(float width, float height);
    void setAlignment(TextAlign align);
    TextAlign getAlignment() const { return align_; }
    void setFontPath(const std::string& path);
    const std::string& getFontPath() const { return fontPath_; }
    // Default font of labels created from now on.
    static void setDefaultFontPath(const std::string& path);
    static const std::string& getDefaultFontPath();

    // Height of the wrapped text in pixels.
    float getTextHeight() const { return float(layout_.height); }
    // Width of the widest line.
    float getTextWidth() const { return float(layout_.width); }
    size_t getLineCount() const { return layout_.lines.size(); }
    const TextLayout& getLayout() const { return layout_; }

    // Bytes of text laid out per frame (0, the default: a new text is laid out at once); a slice adds
    // at least one line.
    void setLayoutBudget(size_t bytesPerFrame) { layoutBudget_ = bytesPerFrame; }
    size_t getLayoutBudget() const { return layoutBudget_; }
    // False while a text laid out in slices is still growing.
    bool isLayoutComplete() const { return layouter_.done(); }
    // Called after every later slice that added lines (the content size is updated by then).
    void setLayoutListener(std::function<void(Label*)> listener) { layoutListener_ = std::move(listener); }
    void update(float dt) override;

    // Tall texts are drawn in pieces; this many have a picture now (tests, benchmarks).
    size_t getRasterizedChunkCount() const;

    void draw(Renderer& r, const AffineTransform& nodeToWorld) override;

private:
    void relayout();
    size_t sliceBytes() const;
    void fitContent();
    void rasterize();
    void addChunks();

    std::string text_;
    float fontSize_ = 24;
    float width_ = 0;
    float boxHeight_ = 0;
    Color4B textColor_{255, 255, 255, 255};
    TextAlign align_ = TextAlign::Left;
    std::string fontPath_;
    TextLayout layout_;
    TextLayouter layouter_;
    size_t layoutBudget_ = 0;
    std::function<void(Label*)> layoutListener_;
    // A piece of the text: lines [first, last), drawn from one picture made when the piece first
    // meets the target and dropped again when it is far from it.
    struct Chunk {
        RefPtr<Texture> texture;
        size_t first = 0, last = 0;
        float top = 0;       // distance from the top of the text, pixels
        bool tried = false;  // a picture was asked for (it may have failed)
    };
    void rasterizeChunk(Chunk& chunk);
    std::vector<Chunk> chunks_;
    bool dirty_ = true;
    int boxWidth_ = 0;
};

}  // namespace petal

// Text shaping for labels: fonts (SDL2_ttf), line wrapping to a width (at spaces, and between
// characters for Chinese and other CJK text), measuring and rasterising into pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Math.h"
#include "core/Ref.h"

namespace petal {

class Image;

enum class TextAlign { Left, Center, Right };

// Font covering Latin and Chinese, used when a label names no other font.
constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

struct TextLine {
    std::string text;
    int width = 0;  // pixels, trailing spaces excluded
};

struct TextLayout {
    std::vector<TextLine> lines;
    int width = 0;       // widest line
    int lineHeight = 0;  // distance between baselines
    int height = 0;      // lines * lineHeight
    bool ok = false;     // false when the font could not be opened
};

// Lays a text out a piece at a time, so that a long text can be spread over several frames: each
// step() appends lines to the layout until it has read a budget of bytes of the text. The work is
// counted in bytes, not time, so a text takes the same steps on every machine. The lines are those
// layoutText makes. The layouter keeps its own copy of the text.
class TextLayouter {
public:
    TextLayouter();
    // Starts `layout` afresh (font, line height; no lines yet).
    TextLayouter(const std::string& utf8, const std::string& fontPath, int fontSize, int maxWidth, TextLayout& layout);
    ~TextLayouter();
    TextLayouter(TextLayouter&&) noexcept;
    TextLayouter& operator=(TextLayouter&&) noexcept;

    static constexpr size_t kWholeText = SIZE_MAX;
    // Reads on until it has read budgetBytes more of the text and added at least one line (a line
    // it is in the middle of is finished by the next step; kWholeText: to the end). Returns true
    // once the whole text is laid out.
    bool step(TextLayout& layout, size_t budgetBytes);
    bool done() const;
    // How far into the text the lines reach (bytes).
    size_t bytesRead() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Breaks `utf8` into lines no wider than maxWidth pixels (0: only at "\n").
TextLayout layoutText(const std::string& utf8, const std::string& fontPath, int fontSize, int maxWidth);

// Rasterises lines [first, last) of a layout into a picture `boxWidth` wide, one line every
// lineHeight pixels, in the straight-alpha colour given, aligned within the box.
RefPtr<Image> rasterizeText(const TextLayout& layout, size_t first, size_t last, const std::string& fontPath,
                            int fontSize, int boxWidth, TextAlign align, Color4B color);

}  // namespace petal

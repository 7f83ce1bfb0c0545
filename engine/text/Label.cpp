#include "text/Label.h"

#include <algorithm>
#include <cmath>

#include "render/Image.h"
#include "render/Renderer.h"

namespace petal {

namespace {
std::string& defaultFont() {
    static std::string path = kDefaultFontPath;
    return path;
}
// Tall texts are split into pictures of at most this many pixels.
// Small enough that making one picture is a few milliseconds, so a piece scrolled into view (or made
// ahead of it) costs one frame little.
constexpr int kChunkHeight = 512;
// Wrap widths beyond this are no wrapping in practice (a line would be far wider than any picture).
constexpr float kMaxWrapWidth = 1 << 20;
constexpr float kMaxFontPixels = 4096;

// Whole pixels of a size a label is given, in [0, limit]: NaN and negative sizes give 0. Sizes are
// clamped as floats, before the conversion, so that no size overflows an int.
int pixelsDown(float v, float limit) { return v > 0 ? int(std::floor(std::min(v, limit))) : 0; }
int pixelsUp(float v, float limit) { return v > 0 ? int(std::ceil(std::min(v, limit))) : 0; }
int pixelsNearest(float v, float limit) { return v > 0 ? int(std::lround(std::min(v, limit))) : 0; }
}  // namespace

void Label::setDefaultFontPath(const std::string& path) { defaultFont() = path; }
const std::string& Label::getDefaultFontPath() { return defaultFont(); }

RefPtr<Label> Label::create(const std::string& text, float fontSize, float width) {
    auto l = makeRef<Label>();
    if (!l->init()) return nullptr;
    l->text_ = text;
    l->fontSize_ = fontSize;
    l->width_ = std::max(0.0f, width);
    l->relayout();
    return l;
}

bool Label::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    fontPath_ = defaultFont();
    relayout();
    return true;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    relayout();
}

void Label::setFontSize(float size) {
    if (size == fontSize_) return;
    fontSize_ = size;
    relayout();
}

void Label::setTextColor(const Color4B& color) {
    textColor_ = color;
    dirty_ = true;
}

void Label::setWidth(float width) {
    width = std::max(0.0f, width);
    if (width == width_) return;
    width_ = width;
    relayout();
}

void Label::setDimensions(float width, float height) {
    width = std::max(0.0f, width);
    boxHeight_ = std::max(0.0f, height);
    if (width == width_) {
        // Same wrap width: the lines stay, only the box height changes.
        setContentSize(Size{width_ > 0 ? width_ : float(layout_.width), boxHeight_ > 0 ? boxHeight_ : float(layout_.height)});
        return;
    }
    width_ = width;
    relayout();
}

void Label::setAlignment(TextAlign align) {
    align_ = align;
    dirty_ = true;
}

void Label::setFontPath(const std::string& path) {
    fontPath_ = path;
    relayout();
}

size_t Label::sliceBytes() const { return layoutBudget_ > 0 ? layoutBudget_ : TextLayouter::kWholeText; }

void Label::relayout() {
    int px = pixelsNearest(fontSize_, kMaxFontPixels);
    layouter_ = TextLayouter(text_, fontPath_, px, pixelsDown(width_, kMaxWrapWidth), layout_);
    layouter_.step(layout_, sliceBytes());
    if (!layouter_.done()) scheduleUpdate();
    fitContent();
    dirty_ = true;
}

void Label::fitContent() {
    float w = width_ > 0 ? width_ : float(layout_.width);
    float h = boxHeight_ > 0 ? boxHeight_ : float(layout_.height);
    setContentSize(Size{w, h});
}

void Label::update(float) {
    if (layouter_.done()) {
        unscheduleUpdate();
        return;
    }
    size_t before = layout_.lines.size();
    layouter_.step(layout_, sliceBytes());
    if (layouter_.done()) unscheduleUpdate();
    if (layout_.lines.size() == before) return;
    fitContent();
    if (width_ <= 0 && pixelsUp(float(layout_.width), float(Image::kMaxDimension)) != boxWidth_)
        dirty_ = true;  // the pictures widen
    if (!dirty_) addChunks();
    if (layoutListener_) {
        auto listener = layoutListener_;  // the listener may replace itself
        listener(this);
    }
}

void Label::rasterize() {
    dirty_ = false;
    chunks_.clear();
    boxWidth_ = pixelsUp(width_ > 0 ? width_ : float(layout_.width), float(Image::kMaxDimension));
    addChunks();
}

// Pieces for the lines laid out since the last call: the last piece is filled up (its picture made
// again) before new ones start.
void Label::addChunks() {
    if (!layout_.ok || layout_.lines.empty() || boxWidth_ <= 0 || layout_.lineHeight <= 0) return;
    size_t perChunk = std::max<size_t>(1, size_t(kChunkHeight / layout_.lineHeight));
    size_t lines = layout_.lines.size();
    if (!chunks_.empty()) {
        Chunk& tail = chunks_.back();
        size_t last = std::min(lines, tail.first + perChunk);
        if (last != tail.last) {
            tail.last = last;
            tail.texture = nullptr;
            tail.tried = false;
        }
    }
    for (size_t first = chunks_.empty() ? 0 : chunks_.back().last; first < lines; first += perChunk) {
        size_t last = std::min(lines, first + perChunk);
        chunks_.push_back(Chunk{nullptr, first, last, float(first) * float(layout_.lineHeight), false});
    }
}

void Label::rasterizeChunk(Chunk& chunk) {
    chunk.tried = true;
    int px = pixelsNearest(fontSize_, kMaxFontPixels);
    RefPtr<Image> img = rasterizeText(layout_, chunk.first, chunk.last, fontPath_, px, boxWidth_, align_, textColor_);
    if (img) chunk.texture = Texture::create(*img);
}

size_t Label::getRasterizedChunkCount() const {
    size_t n = 0;
    for (const Chunk& ch : chunks_) n += ch.texture != nullptr;
    return n;
}

void Label::draw(Renderer& r, const AffineTransform& nodeToWorld) {
    if (text_.empty() || getDisplayedOpacity() == 0) return;
    if (dirty_) rasterize();
    float top = getContentSize().height;
    Color3B c = getDisplayedColor();
    Color4F color{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, getDisplayedOpacity() / 255.0f};
    const Rect onTarget = r.getVisibleArea();
    const Size target = onTarget.size;
    // Pieces within one target height of the target are kept ready for scrolling; pieces farther
    // away give their pictures back, so a text of any length holds only a few pictures at a time.
    Rect nearTarget(onTarget.origin.x - target.width, onTarget.origin.y - target.height, target.width * 3,
                    target.height * 3);
    float w = float(boxWidth_);
    bool made = false;
    Chunk* ahead = nullptr;  // the untried piece near the target closest to it
    float aheadDistance = 0;
    for (Chunk& ch : chunks_) {
        float y1 = top - ch.top, y0 = y1 - float(ch.last - ch.first) * float(layout_.lineHeight);
        const Vec2 corners[4] = {Vec2(0, y0), Vec2(w, y0), Vec2(w, y1), Vec2(0, y1)};
        Quad q;
        for (int k = 0; k < 4; ++k) q.v[k].pos = nodeToWorld.apply(corners[k]);
        Rect bounds = nodeToWorld.applyRect(Rect(0, y0, w, y1 - y0));
        if (!bounds.intersectsRect(onTarget)) {
            if (!bounds.intersectsRect(nearTarget)) {
                if (ch.texture) {
                    ch.texture = nullptr;
                    ch.tried = false;
                }
            } else if (!ch.texture && !ch.tried) {
                float distance = std::max({bounds.getMinY() - onTarget.getMaxY(), onTarget.getMinY() - bounds.getMaxY(),
                                           bounds.getMinX() - onTarget.getMaxX(), onTarget.getMinX() - bounds.getMaxX()});
                if (!ahead || distance < aheadDistance) {
                    ahead = &ch;
                    aheadDistance = distance;
                }
            }
            continue;
        }
        if (!ch.texture && !ch.tried) {
            rasterizeChunk(ch);
            made = true;
        }
        if (!ch.texture) continue;
        const Vec2 uvs[4] = {Vec2(0, 1), Vec2(1, 1), Vec2(1, 0), Vec2(0, 0)};
        for (int k = 0; k < 4; ++k) q.v[k].uv = uvs[k];
        q.color = color;
        r.drawQuad(ch.texture.get(), q, BlendMode::Normal);
    }
    // One piece a frame is made ahead, and only in a frame that made none on the target.
    if (ahead && !made) rasterizeChunk(*ahead);
}

}  // namespace petal

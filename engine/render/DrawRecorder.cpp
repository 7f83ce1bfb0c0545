/*
 * Routes each call by depth_: at zero, draws and clips go into the recording; above zero, inside a
 * pushed target, they go to the real renderer. begin must come first, since without a real
 * renderer draws are dropped.
 */
#include "render/DrawRecorder.h"

#include "render/QuadShape.h"

namespace petal {

void DrawRecorder::begin(Renderer& real, int w, int h, const Rect& visible, long minOccluder) {
    real_ = &real;
    minOccluder_ = minOccluder;
    w_ = w;
    h_ = h;
    visible_ = visible;
    depth_ = 0;
    usable_ = true;
    clips_.clear();
    list_.clear();
    pieces_.clear();
    held_.clear();
}

// held_ travels with list_, so the textures whose addresses the list stores stay alive as long as
// it does. usable_ is not swapped and still describes this recorder's last recording.
void DrawRecorder::swapWith(DrawRecorder& other) {
    std::swap(list_, other.list_);
    std::swap(pieces_, other.pieces_);
    std::swap(held_, other.held_);
}

Size DrawRecorder::getOutputSize() const { return real_ ? real_->getOutputSize() : Size(); }

Size DrawRecorder::getTargetSize() const {
    if (depth_ > 0 || !real_) return real_ ? real_->getTargetSize() : Size();
    return Size(float(w_), float(h_));
}

Rect DrawRecorder::getVisibleArea() const {
    if (depth_ > 0 || !real_) return real_ ? real_->getVisibleArea() : Rect();
    return visible_;
}

bool DrawRecorder::isFrameHidden() const { return real_ && real_->isFrameHidden(); }

const Quad* DrawRecorder::visibleQuads(Texture* texture, const Quad* quads, size_t& count, BlendMode blend) {
    return real_ ? real_->visibleQuads(texture, quads, count, blend) : quads;
}

void DrawRecorder::drawQuads(Texture* texture, const Quad* quads, size_t count, BlendMode blend) {
    if (!real_ || count == 0) return;
    if (depth_ > 0) {
        real_->drawQuads(texture, quads, count, blend);
        return;
    }
    // Only the last held texture is checked, so a run of draws adds one reference, while
    // alternating textures are held repeatedly.
    if (texture && (held_.empty() || held_.back().get() != texture)) held_.emplace_back(texture);
    ListedDraw& d = list_.addDraw(texture, nullptr, blend, clips_.empty() ? nullptr : &clips_.back(), quads, count,
                                  false, w_, h_);
    // The quads as drawn (cut to what the picture shows), one rectangle each, within the clip.
    size_t shown = count;
    // `shown` goes in as the full count and comes back as the number left after cutting; the list
    // itself keeps the uncut quads.
    const Quad* cut = real_->visibleQuads(texture, quads, shown, blend);
    for (size_t k = 0; k < shown; ++k) {
        PixelRect r = intersect(quadsBounds(cut + k, 1, w_, h_), d.bounds);
        if (!r.empty()) pieces_.push_back(r);
    }
    real_->addOccluders(d, texture, quads, count, w_, h_, list_, minOccluder_);
    // Sealing must follow addOccluders, because it counts the occluders added since addDraw.
    list_.seal(d);
}

// The depth rises only on success, so after a failed push draws are still recorded and no pop is
// due.
bool DrawRecorder::pushTarget(Texture* target) {
    if (!real_ || !real_->pushTarget(target)) return false;
    ++depth_;
    return true;
}

void DrawRecorder::popTarget() {
    // An unmatched pop is ignored, so it cannot pop a target the subtree did not push.
    if (depth_ == 0 || !real_) return;
    real_->popTarget();
    --depth_;
}

void DrawRecorder::clearTarget(const Color4F& color) {
    if (depth_ > 0 && real_) {
        real_->clearTarget(color);
        return;
    }
    usable_ = false;  // a clear of the window from inside the content
}

void DrawRecorder::pushClip(const Rect& rect) {
    if (depth_ > 0) {
        if (real_) real_->pushClip(rect);
        return;
    }
    // Each clip is stored already cut to the one below, so drawQuads needs only the top and
    // popping restores the outer clip.
    clips_.push_back(clipOf(rect, float(h_), clips_.empty() ? nullptr : &clips_.back()));
}

void DrawRecorder::popClip() {
    if (depth_ > 0) {
        if (real_) real_->popClip();
        return;
    }
    if (!clips_.empty()) clips_.pop_back();
}

RefPtr<Image> DrawRecorder::readPixels() {
    if (depth_ > 0 && real_) return real_->readPixels();
    // The recording has no pixels to read, so the caller gets null and the recording stays
    // unusable until the next begin.
    usable_ = false;
    return nullptr;
}

}  // namespace petal

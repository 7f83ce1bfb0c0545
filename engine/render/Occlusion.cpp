#include "render/Occlusion.h"

#include <algorithm>
#include <cmath>

#include "render/PictureAnalysis.h"
#include "render/QuadShape.h"
#include "render/Texture.h"

namespace petal {

void OpaqueAreas::notePicture(const Texture* picture, const uint8_t* px, int w, int h, bool allOpaque) {
    findOpaqueTexels(px, w, h, allOpaque, rects_[picture]);
}

void OpaqueAreas::noteTargetCleared(const Texture* target, bool opaque) {
    // A clear ignores clips: the whole target is opaque after an opaque one.
    auto& rects = rects_[target];
    rects.clear();
    if (opaque) rects.push_back(PixelRect{0, 0, target->getWidth(), target->getHeight()});
}

namespace {

// The whole pixels (rows from the top of a target `height` high) whose centres lie inside the part
// of an upright mapped quad that shows texel rectangle `t` of a tw x th texture, with a margin for
// the rounding of the mapping; empty when the quad shows none of it.
PixelRect pixelsShowing(const Quad& q, const PixelRect& t, float tw, float th, float height) {
    QuadPart p = quadPartAt(q, float(t.x0) / tw, float(t.x1) / tw, float(t.y0) / th, float(t.y1) / th);
    if (p.fx1 <= p.fx0 || p.fy1 <= p.fy0) return PixelRect{0, 0, 0, 0};
    return PixelRect{pixelInt(std::ceil(p.x0 + 0.01f)), pixelInt(std::ceil(height - p.y1 + 0.01f)),
                     pixelInt(std::floor(p.x1 - 0.01f)), pixelInt(std::floor(height - p.y0 - 0.01f))};
}

bool mapsTexels(const Quad& q) {
    return isUprightMapped(q) && q.v[0].uv.x != q.v[1].uv.x && q.v[0].uv.y != q.v[3].uv.y;
}

constexpr size_t kMaxTargetRects = 64;

}  // namespace

void OpaqueAreas::noteTargetDrawn(const Texture* target, const Texture* picture, const Quad* whole, size_t wholeCount,
                                  const Quad* drawn, size_t drawnCount, BlendMode blend, const ClipRect* clip) {
    if (blend == BlendMode::Additive) return;
    const int w = target->getWidth(), h = target->getHeight();
    const PixelRect all{0, 0, w, h};
    const PixelRect within = clip ? intersect(all, PixelRect{clip->x, clip->y, clip->x + clip->w, clip->y + clip->h}) : all;
    // Rectangles are kept in texel rows; a target with the window's rows holds them bottom first.
    auto toTexels = [&](const PixelRect& r) {
        return target->hasWindowRows() ? PixelRect{r.x0, h - r.y1, r.x1, h - r.y0} : r;
    };
    const std::vector<PixelRect>* source = picture ? find(picture) : nullptr;
    const bool opaque = source && atFullOpacity(whole, wholeCount);
    if (blend == BlendMode::Opaque && opaque && !clip && source->size() == 1 &&
        (*source)[0] == PixelRect{0, 0, picture->getWidth(), picture->getHeight()} &&
        coversArea(whole, wholeCount, float(w), float(h))) {
        rects_[target].assign(1, all);
        return;
    }
    const long minArea = std::max(64L, long(w) * long(h) / 512);
    std::vector<PixelRect>& rects = rects_[target];
    if (blend == BlendMode::Opaque) {
        // What the draw replaces is no longer known to be opaque.
        const PixelRect area = toTexels(intersect(quadsBounds(drawn, drawnCount, w, h), within));
        std::vector<PixelRect> kept;
        for (const PixelRect& r : rects) {
            const PixelRect o = intersect(r, area);
            if (o.empty()) {
                kept.push_back(r);
                continue;
            }
            cutAround(r, o, [&](const PixelRect& p) {
                if (p.area() >= minArea) kept.push_back(p);
            });
        }
        rects.swap(kept);
    }
    if (!opaque || (blend != BlendMode::Opaque && blend != BlendMode::Normal)) return;
    const float tw = float(picture->getWidth()), th = float(picture->getHeight());
    for (size_t k = 0; k < wholeCount; ++k) {
        if (!mapsTexels(whole[k])) continue;
        for (const PixelRect& t : *source) {
            const PixelRect o = toTexels(intersect(pixelsShowing(whole[k], t, tw, th, float(h)), within));
                    if (o.area() < minArea) continue;
            // Joined with one it makes a rectangle with (a picture drawn again strip by strip).
            auto joins = [&](const PixelRect& r) {
                return r.x0 == o.x0 && r.x1 == o.x1 && r.y0 <= o.y1 && o.y0 <= r.y1;
            };
            auto found = std::find_if(rects.begin(), rects.end(), joins);
            if (found != rects.end())
                *found = unite(*found, o);
            else
                rects.push_back(o);
        }
    }
    if (rects.size() > kMaxTargetRects) {
        std::sort(rects.begin(), rects.end(), [](const PixelRect& a, const PixelRect& b) { return a.area() > b.area(); });
        rects.resize(kMaxTargetRects);
    }
}

const std::vector<PixelRect>* OpaqueAreas::find(const Texture* texture) const {
    auto found = rects_.find(texture);
    return found == rects_.end() || found->second.empty() ? nullptr : &found->second;
}

void OpaqueAreas::addOccluders(const ListedDraw& d, const Texture* texture, const Quad* quads, size_t count, int w,
                               int h, DisplayList& list, long minArea) const {
    if (d.clear) {
        list.occluders.push_back(PixelRect{0, 0, w, h});  // replaces every pixel
        return;
    }
    // A pixel whose centre lies inside the quad and whose sample filters only opaque texels gets
    // the picture's colour whatever lay below: with the Opaque blend, or the normal one at full
    // opacity (source alpha 1 leaves none of the destination).
    if (!texture || (d.blend != BlendMode::Opaque && d.blend != BlendMode::Normal) || !atFullOpacity(quads, count)) return;
    const std::vector<PixelRect>* rects = find(texture);
    if (!rects) return;
    const long minOccluder = minArea > 0 ? minArea : std::max(64L, long(w) * long(h) / 512);  // 4k pixels at 1080 x 1920
    const float tw = float(texture->getWidth()), th = float(texture->getHeight());
    const float height = float(h);
    for (size_t k = 0; k < count; ++k) {
        const Quad& q = quads[k];
        if (!mapsTexels(q)) continue;
        for (const PixelRect& t : *rects) {
            // Whole pixels whose centres lie inside, with a margin for the rounding of the mapping.
            PixelRect o = intersect(pixelsShowing(q, t, tw, th, height), d.bounds);
            if (o.area() < minOccluder) continue;
            // Joined with the last one where they make one rectangle (a picture cut into strips).
            if (list.occluders.size() > d.occFirst) {
                PixelRect& last = list.occluders.back();
                if (last.x0 == o.x0 && last.x1 == o.x1 && (last.y1 == o.y0 || last.y0 == o.y1)) {
                    last.y0 = std::min(last.y0, o.y0), last.y1 = std::max(last.y1, o.y1);
                    continue;
                }
            }
            list.occluders.push_back(o);
        }
    }
}

const std::vector<ReplayStep>& ReplayPlanner::plan(const DisplayList& list, const PixelRect& rect, bool fill,
                                                   bool occlude, int w, int h, size_t first, size_t end,
                                                   long perPiece) {
    steps_.clear();
    perPiece_ = perPiece > 0 ? perPiece : std::max(16L, long(w) * long(h) / 512);
    occluders_.clear();
    if (occlude) collectOccluders(list, rect);
    // The frame starts black unless its first draw covers the window.
    if (fill && first == 0 && (list.draws.empty() || !list.draws.front().covers))
        for (const PixelRect& p : visible(0, rect)) steps_.push_back(ReplayStep{ReplayStep::Kind::Fill, rect, p, 0});
    for (size_t i = first; i < std::min(end, list.draws.size()); ++i) {
        const ListedDraw& d = list.draws[i];
        const PixelRect& b = d.bounds;
        if (b.x1 <= rect.x0 || rect.x1 <= b.x0 || b.y1 <= rect.y0 || rect.y1 <= b.y0) continue;
        if (d.clear) {
            steps_.push_back(ReplayStep{ReplayStep::Kind::Flush, rect, rect, i});
            for (const PixelRect& p : visible(i + 1, rect)) steps_.push_back(ReplayStep{ReplayStep::Kind::Clear, p, p, i});
            continue;
        }
        PixelRect c = rect;
        if (d.clipped) c = intersect(c, PixelRect{d.clip.x, d.clip.y, d.clip.x + d.clip.w, d.clip.y + d.clip.h});
        planDraw(i, c, b);
    }
    return steps_;
}

void ReplayPlanner::planDraw(size_t index, const PixelRect& c, const PixelRect& b) {
    if (occluders_.empty() || occluders_.back().first <= index) {
        steps_.push_back(ReplayStep{ReplayStep::Kind::Draw, c, c, index});
        return;
    }
    // Only the part the draw can change is cut round what covers it; the rest of the clip stays.
    const PixelRect reach = intersect(c, b);
    const std::vector<PixelRect>& parts = visible(index + 1, reach);
    if (parts.size() == 1 && parts[0] == reach) {
        steps_.push_back(ReplayStep{ReplayStep::Kind::Draw, c, c, index});
        return;
    }
    for (const PixelRect& p : parts) steps_.push_back(ReplayStep{ReplayStep::Kind::Draw, p, p, index});
}

void ReplayPlanner::collectOccluders(const DisplayList& list, const PixelRect& rect) {
    for (size_t i = 0; i < list.draws.size(); ++i) {
        const ListedDraw& d = list.draws[i];
        for (size_t k = 0; k < d.occCount; ++k) {
            PixelRect o = intersect(list.occluders[d.occFirst + k], rect);
            if (!o.empty()) occluders_.emplace_back(i, o);
        }
    }
}

const std::vector<PixelRect>& ReplayPlanner::visible(size_t index, const PixelRect& area) {
    // (An occluder that would cut the area into too many pieces for the pixels it hides is passed over.)
    pieces_.assign(1, area);
    auto from = std::lower_bound(occluders_.begin(), occluders_.end(), index,
                                 [](const std::pair<size_t, PixelRect>& o, size_t i) { return o.first < i; });
    // The largest first: they hide the most for the pieces they make.
    above_.clear();
    for (auto it = from; it != occluders_.end(); ++it) above_.push_back(it->second);
    std::sort(above_.begin(), above_.end(), [](const PixelRect& x, const PixelRect& y) { return x.area() > y.area(); });
    for (const PixelRect& o : above_) {
        if (pieces_.empty()) break;
        long hidden = 0;
        piecesNext_.clear();
        for (const PixelRect& p : pieces_) {
            PixelRect in = intersect(p, o);
            if (in.empty()) {
                piecesNext_.push_back(p);
                continue;
            }
            hidden += in.area();
            // The rest of p: the rows above and below the occluder, the columns left and right of it.
            cutAround(p, in, [this](const PixelRect& part) { piecesNext_.push_back(part); });
        }
        if (hidden == 0) continue;
        long added = long(piecesNext_.size()) - long(pieces_.size());
        // Each piece is a draw call of its own: worth it for some 4k hidden pixels a piece (at
        // 1080 x 1920; the same share of the window elsewhere), up to 32 pieces.
        if (piecesNext_.size() > 32 || (added > 0 && hidden < added * perPiece_)) continue;
        pieces_.swap(piecesNext_);
    }
    return pieces_;
}

}  // namespace petal

#include "render/FrameDamage.h"

#include <climits>
#include <cstdint>
#include <cmath>
#include <cstring>

#include "render/AlignInOrder.h"
#include "render/QuadShape.h"
#include "render/Texture.h"

namespace petal {

bool FrameDamage::find(const DisplayList& shown, const DisplayList& now, int w, int h, bool boundsPass,
                       std::vector<PixelRect>& rects, size_t* drawnOver) {
    rects.clear();
    shown_ = &shown;
    now_ = &now;
    whole_ = PixelRect{0, 0, w, h};
    rects_ = &rects;
    matchDraws();
    pairMovedDraws();
    const auto& a = shown.draws;
    const auto& b = now.draws;
    for (size_t i = 0; i < a.size(); ++i)
        if (!keptA_[i]) add(a[i].bounds);
    // The new draws at the end, after the last one both frames have.
    size_t over = b.size();
    while (over > 0 && !keptB_[over - 1]) --over;
    if (!drawnOver || over == 0 || over == b.size()) over = b.size();
    if (drawnOver) *drawnOver = over < b.size() ? over : SIZE_MAX;
    for (size_t j = 0; j < over; ++j)
        if (!keptB_[j]) add(b[j].bounds);
    for (const auto& c : changed_) addChanged(a[c.first], b[c.second]);
    constexpr size_t kMaxRects = 32;
    mergeDamage(rects, kMaxRects);
    long area = 0;
    for (const PixelRect& r : rects) area += r.area();
    // Most of the window: one pass costs less than several clipped ones. On a window that keeps
    // its pixels that pass covers only the bounds of the damage; with a canvas it goes straight to
    // the window (a partial frame would pay for the copy of the canvas as well).
    if (area * 10 < whole_.area() * 6) return true;
    if (!boundsPass || rects.empty()) return false;
    PixelRect all = rects[0];
    for (const PixelRect& r : rects) all = unite(all, r);
    rects.assign(1, all);
    return all.area() < whole_.area();
}

void FrameDamage::add(const PixelRect& r) {
    PixelRect c = intersect(r, whole_);
    if (!c.empty()) rects_->push_back(c);
}

void FrameDamage::matchDraws() {
    const auto& a = shown_->draws;
    const auto& b = now_->draws;
    const size_t n = a.size(), m = b.size();
    // (A rest too large for the table is left unmatched.)
    alignInOrder(
        n, m, [&](size_t i, size_t j) { return sameDraw(*shown_, a[i], *now_, b[j]); }, size_t(1) << 21, table_,
        keptA_, keptB_);
    // The matched draws in order (the k-th kept of one frame with the k-th of the other), and those
    // whose texture changed.
    matched_.clear();
    changed_.clear();
    for (size_t i = 0, j = 0;; ++i, ++j) {
        while (i < n && !keptA_[i]) ++i;
        while (j < m && !keptB_[j]) ++j;
        if (i == n || j == m) break;
        matched_.emplace_back(i, j);
        if (a[i].version != b[j].version) changed_.emplace_back(i, j);
    }
}

void FrameDamage::pairMovedDraws() {
    // Between two matched draws, unmatched draws of both frames that differ only in their quads
    // (the tiles of a grid that shrink, rows that scroll) are paired in order: then only their
    // quads that are not in both, in the same order, are damage. A pixel outside the damage is
    // still covered by the same quads in the same order in both frames.
    const auto& a = shown_->draws;
    const auto& b = now_->draws;
    const size_t n = a.size(), m = b.size();
    for (size_t g = 0; g <= matched_.size(); ++g) {
        size_t i = g == 0 ? 0 : matched_[g - 1].first + 1, iEnd = g == matched_.size() ? n : matched_[g].first;
        size_t j = g == 0 ? 0 : matched_[g - 1].second + 1, jEnd = g == matched_.size() ? m : matched_[g].second;
        for (; i < iEnd; ++i) {
            size_t k = j;
            while (k < jEnd && !similarDraws(a[i], b[k]) && !sameTargetDrawnInto(a[i], b[k])) ++k;
            if (k == jEnd) continue;
            if (addMovedQuads(a[i], b[k])) {
                keptA_[i] = keptB_[k] = true;
                // A render target drawn into since (a scroll view's kept content where an icon came
                // in): what changed in it, where its quads show it.
                if (a[i].version != b[k].version) addChanged(a[i], b[k]);
            }
            j = k + 1;
        }
    }
}

bool FrameDamage::sameTargetDrawnInto(const ListedDraw& x, const ListedDraw& y) const {
    return !x.clear && !y.clear && x.texture == y.texture && x.texture && x.texture != goneTexture() &&
           x.texture->getKind() == Texture::Kind::Target && x.handle == y.handle && x.blend == y.blend &&
           x.clipped == y.clipped && (!x.clipped || std::memcmp(&x.clip, &y.clip, sizeof(ClipRect)) == 0);
}

bool FrameDamage::addMovedQuads(const ListedDraw& was, const ListedDraw& now) {
    const Quad* qa = shown_->quadsOf(was);
    const Quad* qb = now_->quadsOf(now);
    auto same = [&](size_t i, size_t j) { return std::memcmp(&qa[i], &qb[j], sizeof(Quad)) == 0; };
    if (!alignInOrder(was.count, now.count, same, size_t(1) << 16, table_, quadsA_, quadsB_)) return false;
    for (size_t i = 0; i < was.count; ++i)
        if (!quadsA_[i]) add(drawBounds(was, &qa[i], 1, whole_.x1, whole_.y1));
    for (size_t j = 0; j < now.count; ++j)
        if (!quadsB_[j]) add(drawBounds(now, &qb[j], 1, whole_.x1, whole_.y1));
    return true;
}

void FrameDamage::addChanged(const ListedDraw& was, const ListedDraw& now) {
    // A picture's changed texels, one more each side (a filtered sample reaches the texels next
    // to it), through each upright quad to the window; anything else: the whole draw.
    Texture* tex = const_cast<Texture*>(now.texture);
    bool known = false;
    texels_.clear();
    if (tex && tex != goneTexture() && tex->getKind() == Texture::Kind::Picture) {
        Texture::TexelRect r;
        known = tex->changedSince(was.version, r) && tex->getVersion() == now.version;
        if (known && !r.empty()) texels_.push_back(PixelRect{r.x0, r.y0, r.x1, r.y1});
    } else if (tex && tex != goneTexture() && now.version == tex->backendSlot().drawnInto) {
        known = targetChangedSince(tex, was.version, texels_);  // a render target: what its draws changed
    }
    if (!known) {
        add(now.bounds);
        return;
    }
    for (const PixelRect& t : texels_)
        if (!addChangedTexels(now, t)) return;
}

bool FrameDamage::addChangedTexels(const ListedDraw& now, const PixelRect& r) {
    Texture* tex = const_cast<Texture*>(now.texture);
    const float w = float(tex->getWidth()), h = float(tex->getHeight());
    const float tu0 = float(r.x0 - 1) / w, tu1 = float(r.x1 + 1) / w, tv0 = float(r.y0 - 1) / h, tv1 = float(r.y1 + 1) / h;
    const float height = float(whole_.y1);
    const Quad* quads = now_->quadsOf(now);
    for (size_t k = 0; k < now.count; ++k) {
        const Quad& q = quads[k];
        if (!isUprightMapped(q) || q.v[0].uv.x == q.v[1].uv.x || q.v[0].uv.y == q.v[3].uv.y) {
            add(now.bounds);
            return false;
        }
        QuadPart p = quadPartAt(q, tu0, tu1, tv0, tv1);
        if (p.fx1 < p.fx0 || p.fy1 < p.fy0) continue;
        PixelRect d{pixelInt(std::floor(p.x0)) - 1, pixelInt(std::floor(height - p.y1)) - 1, pixelInt(std::ceil(p.x1)) + 1,
                    pixelInt(std::ceil(height - p.y0)) + 1};
        add(intersect(d, now.bounds));
    }
    return true;
}

void mergeDamage(std::vector<PixelRect>& rects, size_t maxRects) {
    // Overlapping or touching rectangles become one where their union wastes little (corner to
    // corner, as shrinking tiles along a diagonal are, they stay apart: a pass each costs less than
    // the pixels between them; an overlap drawn twice gives the same pixels); then the pair whose
    // union wastes the least joins until a few are left (every rectangle is a clipped pass over the
    // list).
    auto worthJoining = [](const PixelRect& x, const PixelRect& y) {
        if (!touches(x, y)) return false;
        long u = unite(x, y).area();
        return (u - x.area() - y.area()) * 8 <= u;
    };
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects.size() && !merged; ++i)
            for (size_t j = i + 1; j < rects.size() && !merged; ++j)
                if (worthJoining(rects[i], rects[j])) {
                    rects[i] = unite(rects[i], rects[j]);
                    rects.erase(rects.begin() + long(j));
                    merged = true;
                }
    }
    while (rects.size() > maxRects) {
        size_t bi = 0, bj = 1;
        long best = LONG_MAX;
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                long waste = unite(rects[i], rects[j]).area() - rects[i].area() - rects[j].area();
                if (waste < best) best = waste, bi = i, bj = j;
            }
        rects[bi] = unite(rects[bi], rects[bj]);
        rects.erase(rects.begin() + long(bj));
    }
}

}  // namespace petal

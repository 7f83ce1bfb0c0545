/*
 * Builds, hashes and compares display lists, and keeps the change history of render targets. Draws
 * refer to quads and occluders by index into pools shared by the whole list, so those indexes mean
 * something only next to the list that holds them. A draw is added, its occluders are appended,
 * and then it is sealed, before the next draw is added. Comparison leaves content versions to the
 * caller, who can ask which texels of a target changed since an earlier version.
 */
#include "render/DisplayList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/FrameDamage.h"
#include "render/PremultipliedAlpha.h"
#include "render/QuadShape.h"
#include "render/Texture.h"

namespace petal {

namespace {

// Feeds the bytes into a running hash; passing the previous result as `h` chains several fields,
// and their order matters.
uint64_t mixHash(uint64_t h, const void* data, size_t len) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < len; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}

}  // namespace

// Rounds the edges rather than the size, so rectangles sharing an edge stay flush: x 10.4 with
// width 10.2 gives 10 to 21, a width of 11. The y axis is flipped: in a height of 100, y 10 with
// height 20 becomes rows 70 to 90.
ClipRect clipOf(const Rect& rect, float h, const ClipRect* parent) {
    int x0 = pixelInt(std::floor(rect.origin.x + 0.5f));
    int x1 = pixelInt(std::floor(rect.origin.x + rect.size.width + 0.5f));
    int y0 = pixelInt(std::floor(h - (rect.origin.y + rect.size.height) + 0.5f));
    int y1 = pixelInt(std::floor(h - rect.origin.y + 0.5f));
    if (parent) {
        x0 = std::max(x0, parent->x);
        y0 = std::max(y0, parent->y);
        x1 = std::min(x1, parent->x + parent->w);
        y1 = std::min(y1, parent->y + parent->h);
    }
    // Disjoint clips give a zero width or height instead of a negative one.
    return ClipRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void DisplayList::clear() {
    draws.clear();
    quads.clear();
    occluders.clear();
}

// The returned reference lasts only until the next draw is appended, which may move the vector's
// storage.
ListedDraw& DisplayList::addDraw(Texture* texture, void* handle, BlendMode blend, const ClipRect* clip, const Quad* q,
                                 size_t count, bool covers, int w, int h) {
    ListedDraw d{};
    d.texture = texture;
    d.version = contentVersion(texture);
    d.handle = handle;
    d.blend = blend;
    d.clipped = clip != nullptr;
    if (clip) d.clip = *clip;
    d.first = quads.size();
    d.count = count;
    quads.insert(quads.end(), q, q + count);
    // drawBounds reads the clip from `d`, so the clip fields must be set by now.
    d.bounds = drawBounds(d, q, count, w, h);
    d.covers = covers;
    d.occFirst = occluders.size();
    return draws.emplace_back(d);
}

ListedDraw& DisplayList::addClear(const Color4F& color, int w, int h) {
    ListedDraw d{};
    d.blend = BlendMode::Opaque;
    d.clear = true;
    d.first = quads.size();
    float a = std::clamp(color.a, 0.0f, 1.0f);
    d.color[0] = colorByte(color.r * a), d.color[1] = colorByte(color.g * a);
    d.color[2] = colorByte(color.b * a), d.color[3] = colorByte(a);
    d.bounds = PixelRect{0, 0, w, h};
    d.occFirst = occluders.size();
    return draws.emplace_back(d);
}

// Counts the occluders appended since the draw was added, so another draw's must not have been
// appended yet. The version is left out of the hash, so a draw whose texture merely changed
// content still matches in sameDraw.
void DisplayList::seal(ListedDraw& d) const {
    d.occCount = occluders.size() - d.occFirst;
    uint64_t h = 0xcbf29ce484222325ull;
    h = mixHash(h, &d.texture, sizeof(d.texture));
    h = mixHash(h, &d.blend, sizeof(d.blend));
    if (d.clipped) h = mixHash(h, &d.clip, sizeof(d.clip));
    if (d.clear) h = mixHash(h, d.color, 4);
    h = mixHash(h, quadsOf(d), d.count * sizeof(Quad));
    d.hash = h;
}

// The copied occFirst and occCount still index the other list's occluders and must not be used
// with this one's.
void DisplayList::showFrom(const DisplayList& other) {
    draws = other.draws;
    quads = other.quads;
}

void DisplayList::forgetTexture(const Texture* texture) {
    for (ListedDraw& d : draws)
        if (d.texture == texture) {
            // The stored hash still reflects the old pointer; sameDraw compares the texture as
            // well.
            d.texture = goneTexture();
            d.handle = nullptr;
        }
}

uint64_t contentVersion(Texture* texture) {
    if (!texture) return 0;
    return texture->getKind() == Texture::Kind::Target ? texture->backendSlot().drawnInto : texture->getVersion();
}

void noteTargetChange(Texture* target, const PixelRect& r, uint64_t frame) {
    constexpr size_t kKeptRuns = 8, kRectsPerRun = 16;
    Texture::BackendSlot& slot = target->backendSlot();
    auto& runs = slot.targetChanges;
    // A run covers consecutive values of drawnInto within one frame: draws 5, 6 and 7 of a frame
    // become one run with first 5 and last 7. A gap or a new frame opens another run, and the
    // oldest is dropped once eight are kept.
    if (runs.empty() || runs.back().frame != frame || runs.back().last + 1 != slot.drawnInto) {
        if (runs.size() >= kKeptRuns) runs.erase(runs.begin());
        runs.push_back(Texture::BackendSlot::TargetChange{slot.drawnInto, slot.drawnInto, frame, {}});
    }
    Texture::BackendSlot::TargetChange& c = runs.back();
    c.last = slot.drawnInto;
    // An empty change still extends the run, or the chain of versions would break for
    // targetChangedSince.
    if (r.empty()) return;
    for (PixelRect& k : c.rects)
        if (contains(k, r)) return;
    c.rects.push_back(r);
    if (c.rects.size() > kRectsPerRun) mergeDamage(c.rects, kRectsPerRun / 2);
}

bool targetChangedSince(Texture* target, uint64_t version, std::vector<PixelRect>& rects) {
    const Texture::BackendSlot& slot = target->backendSlot();
    rects.clear();
    if (version == slot.drawnInto) return true;
    if (version > slot.drawnInto) return false;
    // The runs since `version`, newest first, must follow one another back to it.
    uint64_t upTo = slot.drawnInto;
    // With version 6, drawnInto 9 and runs 4 to 7 and 8 to 9, the newest run ends at 9 as needed,
    // then the older must end at 7; it starts at or before 7, so the history is complete.
    for (auto it = slot.targetChanges.rbegin(); it != slot.targetChanges.rend(); ++it) {
        if (it->last != upTo) return false;
        rects.insert(rects.end(), it->rects.begin(), it->rects.end());
        if (it->first <= version + 1) return true;  // (a run from before `version` adds a little more)
        upTo = it->first - 1;
    }
    // `rects` may hold part of the history here, so callers must not use it after false.
    return false;
}

// The address is only for comparing; it must not be dereferenced.
const Texture* goneTexture() {
    static const char mark = 0;
    return reinterpret_cast<const Texture*>(&mark);
}

// The hash rejects most differing draws cheaply; the byte comparisons below rule out collisions.
bool sameDraw(const DisplayList& a, const ListedDraw& da, const DisplayList& b, const ListedDraw& db) {
    // Equal but for the texture's content: matched, with the part that changed as damage.
    if (da.hash != db.hash || da.texture != db.texture || da.handle != db.handle || da.blend != db.blend ||
        da.clear != db.clear || da.clipped != db.clipped || da.count != db.count)
        return false;
    if (da.clipped && std::memcmp(&da.clip, &db.clip, sizeof(ClipRect)) != 0) return false;
    if (da.clear) return std::memcmp(da.color, db.color, 4) == 0;
    return std::memcmp(a.quadsOf(da), b.quadsOf(db), da.count * sizeof(Quad)) == 0;
}

// Unlike sameDraw this requires equal versions, and it ignores the hash, which covers the quads.
bool similarDraws(const ListedDraw& x, const ListedDraw& y) {
    return !x.clear && !y.clear && x.texture == y.texture && x.handle == y.handle && x.version == y.version &&
           x.blend == y.blend && x.clipped == y.clipped &&
           (!x.clipped || std::memcmp(&x.clip, &y.clip, sizeof(ClipRect)) == 0);
}

PixelRect drawBounds(const ListedDraw& d, const Quad* quads, size_t count, int w, int h) {
    PixelRect b = quadsBounds(quads, count, w, h);
    // A clip holds a size, a PixelRect its far edges: clip 10, 20, 30, 40 becomes 10, 20, 40, 60.
    if (d.clipped) b = intersect(b, PixelRect{d.clip.x, d.clip.y, d.clip.x + d.clip.w, d.clip.y + d.clip.h});
    return b;
}

}  // namespace petal

#include "render/PictureAnalysis.h"

#include <algorithm>
#include <utility>

#include "render/QuadShape.h"

namespace petal {

namespace {

// Bands of some 40 rows of a picture, and in each the runs of columns opaque in the band and the
// rows next to it, one texel in from their ends (a sample point there filters only texels of the
// run; at the picture's edges clamping repeats the edge texel), 8 texels wide at least.
struct OpaqueRuns {
    int band = 0;
    std::vector<std::vector<std::pair<int, int>>> runs;  // per band, left to right
};

OpaqueRuns findOpaqueRuns(const uint8_t* px, int w, int h) {
    OpaqueRuns out;
    out.band = std::max(16, (h + 39) / 40);
    std::vector<uint8_t> ok(static_cast<size_t>(w));
    for (int y0 = 0; y0 < h; y0 += out.band) {
        const int y1 = std::min(h, y0 + out.band);
        std::fill(ok.begin(), ok.end(), uint8_t(1));
        for (int y = std::max(0, y0 - 1); y < std::min(h, y1 + 1); ++y) {
            const uint8_t* alpha = px + size_t(y) * size_t(w) * 4 + 3;
            for (int x = 0; x < w; ++x) ok[size_t(x)] &= uint8_t(alpha[x * 4] == 255);
        }
        auto& runs = out.runs.emplace_back();
        for (int x = 0; x < w;) {
            if (!ok[size_t(x)]) {
                ++x;
                continue;
            }
            int e = x;
            while (e < w && ok[size_t(e)]) ++e;
            int a = x == 0 ? 0 : x + 1, b = e == w ? w : e - 1;
            if (b - a >= 8) runs.emplace_back(a, b);
            x = e;
        }
    }
    return out;
}

// Opaque texel rectangles for findOpaqueTexels below: the largest rectangle under the widest run
// of each band, and again above and below it (seven at most).
void largestOpaqueRects(const OpaqueRuns& bands, int h, std::vector<PixelRect>& out) {
    const int band = bands.band;
    std::vector<std::pair<int, int>> runs;  // the widest of each band
    for (const auto& inBand : bands.runs) {
        std::pair<int, int> widest{0, 0};
        for (const auto& r : inBand)
            if (r.second - r.first > widest.second - widest.first) widest = r;
        runs.push_back(widest);
    }
    // The largest rectangle under the runs of bands [lo, hi), then the same above and below it.
    auto largest = [&](auto&& self, size_t lo, size_t hi, int depth) -> void {
        long best = 0;
        size_t bi = 0, bj = 0;
        int ba = 0, bb = 0;
        for (size_t i = lo; i < hi; ++i) {
            int a = runs[i].first, b = runs[i].second;
            for (size_t j = i; j < hi && b > a; ++j) {
                a = std::max(a, runs[j].first), b = std::min(b, runs[j].second);
                int rows = std::min(h, int(j + 1) * band) - int(i) * band;
                long area = long(std::max(0, b - a)) * rows;
                if (area > best) best = area, bi = i, bj = j, ba = a, bb = b;
            }
        }
        if (best < 256) return;
        out.push_back(PixelRect{ba, int(bi) * band, bb, std::min(h, int(bj + 1) * band)});
        if (depth == 0) return;
        self(self, lo, bi, depth - 1);
        self(self, bj + 1, hi, depth - 1);
    };
    largest(largest, 0, runs.size(), 2);
}

// Opaque texel rectangles for findOpaqueTexels below: a run carries on the rectangle of the band
// above while the two share most of their widths (the rectangle narrows to what they share, by at
// most an eighth of the width it started with), else it starts one of its own. A shape with holes
// (a mask with its eyes cut out) gets rectangles on each side of a hole.
void opaqueRunRects(const OpaqueRuns& bands, int h, std::vector<PixelRect>& found) {
    constexpr long kMinArea = 256;
    const int band = bands.band;
    struct Open {
        int a, b, y0;
        int width;  // at its start: it narrows by at most an eighth of that
    };
    std::vector<Open> open, next;
    std::vector<bool> taken;
    auto close = [&](const Open& o, int y1) {
        if (long(o.b - o.a) * (y1 - o.y0) >= kMinArea) found.push_back(PixelRect{o.a, o.y0, o.b, y1});
    };
    for (size_t i = 0; i < bands.runs.size(); ++i) {
        const int y0 = int(i) * band;
        const auto& runs = bands.runs[i];
        taken.assign(runs.size(), false);
        next.clear();
        for (const Open& o : open) {
            bool carried = false;
            for (size_t k = 0; k < runs.size() && !carried; ++k) {
                if (taken[k]) continue;
                int a = std::max(o.a, runs[k].first), b = std::min(o.b, runs[k].second);
                // Carried on while what they share is most of both.
                if (b > a && (b - a) * 8 >= o.width * 7 && (b - a) * 8 >= (runs[k].second - runs[k].first) * 7) {
                    next.push_back(Open{a, b, o.y0, o.width});
                    taken[k] = carried = true;
                }
            }
            if (!carried) close(o, y0);
        }
        for (size_t k = 0; k < runs.size(); ++k)
            if (!taken[k]) next.push_back(Open{runs[k].first, runs[k].second, y0, runs[k].second - runs[k].first});
        open.swap(next);
    }
    for (const Open& o : open) close(o, h);
}

}  // namespace

// Whether every texel is opaque, and where in each band of rows drawing the picture can show.
void findVisibleColumns(const uint8_t* px, int w, int h, Texture::BackendSlot& slot) {
    slot.bandColumns.clear();
    slot.bandRows = 0;
    std::vector<std::pair<int, int>> rows(size_t(std::max(h, 0)), {w, 0});  // visible texels [first, last + 1)
    bool opaque = w > 0 && h > 0;
    bool whole = true;  // every row has a visible texel at both ends
    for (int y = 0; y < h; ++y) {
        const uint8_t* alpha = px + size_t(y) * size_t(w) * 4 + 3;
        if (opaque) {
            for (int x = 0; x < w && opaque; ++x) opaque = alpha[x * 4] == 255;
            if (opaque) {
                rows[y] = {0, w};
                continue;
            }
        }
        int first = 0;
        while (first < w && alpha[first * 4] == 0) ++first;
        if (first == w) {
            whole = false;
            continue;
        }
        int last = w - 1;
        while (alpha[last * 4] == 0) --last;
        rows[y] = {first, last + 1};
        whole = whole && first == 0 && last == w - 1;
    }
    slot.opaque = opaque;
    if (whole || w <= 0 || h <= 0) return;
    // Bands of some 40 rows (at least 16): few quads, close enough to round shapes.
    int band = std::max(16, (h + 39) / 40);
    slot.bandRows = band;
    for (int y0 = 0; y0 < h; y0 += band) {
        // A sample point in the band filters texels of the rows next to it too, and one column more each side.
        int first = w, end = 0;
        for (int y = std::max(0, y0 - 1); y < std::min(h, y0 + band + 1); ++y) {
            first = std::min(first, rows[y].first);
            end = std::max(end, rows[y].second);
        }
        if (end <= first)
            slot.bandColumns.emplace_back(0, 0);
        else
            slot.bandColumns.emplace_back(std::max(0, first - 1), std::min(w, end + 1));
    }
}

namespace {

// An upright mapped quad cut into one quad per band of the picture's rows, each over the band's
// visible columns, appended to `out`. Every band's part is an upright rectangle whose edges
// between bands lie on the same rows of pixels, so each pixel is still drawn once, with the texture
// coordinate of the whole quad.
void cutIntoBands(const Texture::BackendSlot& slot, float w, float h, const Quad& q, std::vector<Quad>& out) {
    const TexVertex* v = q.v;
    const float u0 = v[0].uv.x, u1 = v[1].uv.x, t0v = v[0].uv.y, t1v = v[3].uv.y;
    auto mix = [](float a, float b, float f) { return f == 0 ? a : f == 1 ? b : a + (b - a) * f; };
    for (size_t k = 0; k < slot.bandColumns.size(); ++k) {
        const auto& cols = slot.bandColumns[k];
        if (cols.second <= cols.first) continue;
        float ta, tb, sa, sb;
        spanWithin(t0v, t1v, float(k * slot.bandRows) / h, float(std::min((k + 1) * slot.bandRows, size_t(h))) / h, ta, tb);
        if (tb <= ta) continue;
        spanWithin(u0, u1, float(cols.first) / w, float(cols.second) / w, sa, sb);
        if (sb <= sa) continue;
        Quad part = q;
        float x0 = mix(v[0].pos.x, v[1].pos.x, sa), x1 = mix(v[0].pos.x, v[1].pos.x, sb);
        float y0 = mix(v[0].pos.y, v[3].pos.y, ta), y1 = mix(v[0].pos.y, v[3].pos.y, tb);
        float ua = mix(u0, u1, sa), ub = mix(u0, u1, sb), va = mix(t0v, t1v, ta), vb = mix(t0v, t1v, tb);
        part.v[0] = TexVertex{Vec2{x0, y0}, Vec2{ua, va}};
        part.v[1] = TexVertex{Vec2{x1, y0}, Vec2{ub, va}};
        part.v[2] = TexVertex{Vec2{x1, y1}, Vec2{ub, vb}};
        part.v[3] = TexVertex{Vec2{x0, y1}, Vec2{ua, vb}};
        out.push_back(part);
    }
}

// Joins each band's quad from `first` on with the one before when it spans the same columns
// (fewer, larger quads).
void joinBands(std::vector<Quad>& quads, size_t first) {
    for (size_t k = first + 1; k < quads.size();) {
        Quad& prev = quads[k - 1];
        const Quad& cur = quads[k];
        bool sameColumns = prev.v[0].pos.x == cur.v[0].pos.x && prev.v[1].pos.x == cur.v[1].pos.x;
        if (sameColumns && prev.v[3].pos.y == cur.v[0].pos.y) {
            prev.v[2] = cur.v[2];
            prev.v[3] = cur.v[3];
        } else if (sameColumns && prev.v[0].pos.y == cur.v[3].pos.y) {
            prev.v[0] = cur.v[0];
            prev.v[1] = cur.v[1];
        } else {
            ++k;
            continue;
        }
        quads.erase(quads.begin() + long(k));
    }
}

}  // namespace

const Quad* trimToVisible(const Texture::BackendSlot& slot, int texW, int texH, const Quad* quads, size_t& count,
                          std::vector<Quad>& trimmed) {
    if (slot.bandColumns.empty()) return quads;
    const float w = float(texW), h = float(texH);
    trimmed.clear();
    for (size_t i = 0; i < count; ++i) {
        const Quad& q = quads[i];
        const TexVertex* v = q.v;
        if (!isUprightMapped(q) || v[0].uv.x == v[1].uv.x || v[0].uv.y == v[3].uv.y) {
            trimmed.push_back(q);
            continue;
        }
        size_t before = trimmed.size();
        cutIntoBands(slot, w, h, q, trimmed);
        joinBands(trimmed, before);
    }
    count = trimmed.size();
    return trimmed.data();
}

// Both kinds of rectangles above (the largest rectangles suit round shapes, the runs shapes with
// holes), none inside another, the largest first. Few and large: every rectangle a lower draw is
// cut round costs a draw call.
void findOpaqueTexels(const uint8_t* px, int w, int h, bool allOpaque, std::vector<PixelRect>& out) {
    out.clear();
    if (w <= 0 || h <= 0) return;
    if (allOpaque) {
        out.push_back(PixelRect{0, 0, w, h});
        return;
    }
    constexpr size_t kMaxRects = 16;
    std::vector<PixelRect> found;
    const OpaqueRuns runs = findOpaqueRuns(px, w, h);
    largestOpaqueRects(runs, h, found);
    opaqueRunRects(runs, h, found);
    std::stable_sort(found.begin(), found.end(), [](const PixelRect& x, const PixelRect& y) { return x.area() > y.area(); });
    for (const PixelRect& r : found) {
        if (out.size() == kMaxRects) break;
        if (std::none_of(out.begin(), out.end(), [&](const PixelRect& o) { return contains(o, r); })) out.push_back(r);
    }
}

}  // namespace petal

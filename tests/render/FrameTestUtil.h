// Display lists built by hand for the frame logic's tests (no renderer), and a model of the
// pixels a list paints: each pixel is a fold of what covers it, in order.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

#include "render/DisplayList.h"
#include "render/Image.h"
#include "render/Texture.h"

namespace petal::test {

// An upright quad over [x0, x1) x [y0, y1) of the window's positions (y up), showing a whole picture.
inline Quad rectQuad(float x0, float y0, float x1, float y1, float alpha = 1.0f) {
    Quad q;
    q.v[0] = TexVertex{Vec2{x0, y0}, Vec2{0, 1}};
    q.v[1] = TexVertex{Vec2{x1, y0}, Vec2{1, 1}};
    q.v[2] = TexVertex{Vec2{x1, y1}, Vec2{1, 0}};
    q.v[3] = TexVertex{Vec2{x0, y1}, Vec2{0, 0}};
    q.color.a = alpha;
    return q;
}

inline RefPtr<Texture> plainTexture(int w, int h, uint8_t alpha = 255) {
    auto img = Image::create(w, h);
    for (size_t i = 0; i < img->getDataLen(); i += 4) {
        img->getData()[i] = uint8_t(i);
        img->getData()[i + 3] = alpha;
    }
    return Texture::create(*img);
}

// What a test puts in a list.
struct DrawSpec {
    Texture* texture = nullptr;
    BlendMode blend = BlendMode::Normal;
    std::optional<ClipRect> clip;
    std::vector<Quad> quads;
    std::optional<Color4F> clear;  // a clear of the window instead
};

inline ListedDraw& addSpec(DisplayList& list, const DrawSpec& s, int w, int h) {
    ListedDraw& d = s.clear ? list.addClear(*s.clear, w, h)
                            : list.addDraw(s.texture, nullptr, s.blend, s.clip ? &*s.clip : nullptr, s.quads.data(),
                                           s.quads.size(), false, w, h);
    return d;
}

inline DisplayList listOf(const std::vector<DrawSpec>& specs, int w, int h) {
    DisplayList list;
    for (const DrawSpec& s : specs) list.seal(addSpec(list, s, w, h));
    return list;
}

inline uint64_t mix(uint64_t h, const void* data, size_t len) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < len; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}

// The pixels of a w x h window (rows from the top) after the list: every quad folds what it is
// (texture, its content, blend, clip, the quad) into the pixels it can touch; a clear replaces all.
inline std::vector<uint64_t> coverage(const DisplayList& list, int w, int h) {
    std::vector<uint64_t> px(size_t(w) * size_t(h), 1);
    for (const ListedDraw& d : list.draws) {
        if (d.clear) {
            std::fill(px.begin(), px.end(), mix(7, d.color, 4));
            continue;
        }
        uint64_t id = mix(0xcbf29ce484222325ull, &d.texture, sizeof(d.texture));
        id = mix(id, &d.version, sizeof(d.version));
        id = mix(id, &d.blend, sizeof(d.blend));
        if (d.clipped) id = mix(id, &d.clip, sizeof(d.clip));
        for (size_t k = 0; k < d.count; ++k) {
            const Quad& q = list.quadsOf(d)[k];
            const uint64_t qid = mix(id, &q, sizeof(Quad));
            const PixelRect b = drawBounds(d, &q, 1, w, h);
            for (int y = b.y0; y < b.y1; ++y)
                for (int x = b.x0; x < b.x1; ++x) px[size_t(y) * size_t(w) + size_t(x)] = px[size_t(y) * size_t(w) + size_t(x)] * 31 + qid;
        }
    }
    return px;
}

}  // namespace petal::test

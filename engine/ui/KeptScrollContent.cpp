#include "ui/KeptScrollContent.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/Node.h"
#include "render/DrawRecorder.h"
#include "render/FrameDamage.h"
#include "render/Occlusion.h"
#include "render/Renderer.h"
#include "render/ScrollRing.h"
#include "render/Texture.h"

namespace petal {

namespace {
// Content rows are recorded in a space of at most this many rows (positions stay precise to 1/512
// pixel), from a few viewports above the view's stride of the content.
constexpr int kMinSpaceRows = 4096;
constexpr int kMaxSpaceRows = 1 << 15;
constexpr int kOriginStride = 8192;
constexpr int kNoShift = INT_MIN;
constexpr size_t kMaxCompositeRects = 512;

// Rectangles that cover what `rects` cover, none overlapping another (a pixel composited twice
// would be blended twice).
void makeDisjoint(std::vector<PixelRect>& rects, std::vector<PixelRect>& scratch) {
    scratch.clear();
    for (const PixelRect& r : rects) {
        std::vector<PixelRect> parts{r};
        for (const PixelRect& k : scratch) {
            std::vector<PixelRect> next;
            for (const PixelRect& p : parts) {
                PixelRect o = intersect(p, k);
                if (o.empty()) {
                    next.push_back(p);
                    continue;
                }
                cutAround(p, o, [&](const PixelRect& part) { next.push_back(part); });
            }
            parts.swap(next);
        }
        scratch.insert(scratch.end(), parts.begin(), parts.end());
    }
    rects.swap(scratch);
}

// The rectangle of the target (of `rows` rows, its turn starting at content row `base`) that holds
// record rectangle [rx0, rx1) x [ry0, ry1).
Rect targetRect(int rows, int base, int rx0, int ry0, int rx1, int ry1) {
    return Rect(float(rx0), float(rows - (ry1 - base)), float(rx1 - rx0), float(ry1 - ry0));
}

// Very many rectangles of rows [first, last) as bands of rows, each as wide as what it holds (a
// bounded cost however many).
void bandsOf(std::vector<PixelRect>& content, int first, int last) {
    constexpr int kBand = 64;
    std::vector<PixelRect> bands(size_t((last - first + kBand - 1) / kBand), PixelRect{0, 0, 0, 0});
    for (const PixelRect& p : content)
        for (int y = p.y0; y < p.y1; y = (y - first) / kBand * kBand + first + kBand) {
            PixelRect& b = bands[size_t((y - first) / kBand)];
            const PixelRect part{p.x0, y, p.x1, std::min(p.y1, (y - first) / kBand * kBand + first + kBand)};
            b = b.empty() ? part : unite(b, part);
        }
    content.clear();
    for (const PixelRect& b : bands)
        if (!b.empty()) content.push_back(b);
}
}  // namespace

// The render target the content is kept in, and what decides which of its rows are good.
struct KeptScrollContent::State {
    RefPtr<Texture> target;
    Renderer* renderer = nullptr;
    ScrollRing ring;
    DrawRecorder now, last;
    bool lastValid = false;
    FrameDamage damage;
    ReplayPlanner planner;
    std::vector<PixelRect> damaged, redraw, pieces, scratch;
    std::vector<Quad> quads;
    float placedX = std::nanf("");  // the view's place across the window in the last frame
    int lastShift = kNoShift;        // where its content lay in the last frame drawn through the target
    // What the target's rows depend on: any change and they are drawn again.
    struct Key {
        int width = 0, rows = 0, space = 0, origin = 0;
        float phase = 0, shiftX = 0, offsetX = 0, scaleX = 0, scaleY = 0;
        bool operator==(const Key&) const = default;
    } key;

    size_t bytes() const { return target ? size_t(target->getWidth()) * size_t(target->getHeight()) * 4 : 0; }
    void setTarget(RefPtr<Texture> t) { target = std::move(t); }
};

// One frame of the content through the target: what visit was given, and what its steps work out.
struct KeptScrollContent::Frame {
    Renderer& r;
    bool keepable;
    Node* container;
    Size viewSize;
    float marginShare;
    const AffineTransform& toWorld;
    uint32_t flags;
    bool drawn = false;  // what visit returns when a step ends the frame

    // The window, and the rows and columns of it the view covers.
    Size out{};
    int winW = 0, winH = 0;
    ClipRect c{};
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    // The target's size, the record space and the content's place in it.
    int width = 0, viewRows = 0, rows = 0;
    Vec2 offset{};
    float contentH = 0;
    int topRow = 0;
    float phase = 0;
    int margin = 0, origin = 0, space = 0, shift = 0;
    // This frame's recording and the record rows in view.
    bool moved = false;
    long minHidden = 0;
    int first = 0, last = 0;
};

KeptScrollContent::KeptScrollContent() = default;
KeptScrollContent::~KeptScrollContent() = default;

size_t KeptScrollContent::bytes() const { return state_ ? state_->bytes() : 0; }
void KeptScrollContent::drop() { state_.reset(); }

bool KeptScrollContent::visit(Renderer& r, bool keepable, Node* container, Size viewSize, float margin,
                              const AffineTransform& toWorld, uint32_t flags) {
    Frame f{r, keepable, container, viewSize, margin, toWorld, flags};
    if (!placeOnWindow(f) || !placeInRecord(f) || !keepTarget(f) || !worthKeeping(f) || !recordAndDiff(f) ||
        !redrawRows(f))
        return f.drawn;
    composite(f);
    return true;
}

// Whether the content can be kept this frame, and the rows and columns of the window it covers.
bool KeptScrollContent::placeOnWindow(Frame& f) {
    Renderer& r = f.r;
    const AffineTransform& toWorld = f.toWorld;
    // Kept only where the content moves along whole rows of the window: a vertical view, upright
    // and unscaled, holding nothing but its container.
    if (!f.keepable || !r.keepsScrollContent() || toWorld.a != 1 || toWorld.d != 1 || toWorld.b != 0 ||
        toWorld.c != 0 || !std::isfinite(toWorld.tx) || !std::isfinite(toWorld.ty)) {
        drop();
        return false;
    }
    const Size out = f.out = r.getOutputSize();
    const Size onto = r.getTargetSize();
    if (onto.width != out.width || onto.height != out.height) return false;  // drawn into a target of another size
    const int winW = f.winW = int(out.width), winH = f.winH = int(out.height);
    const ClipRect c = f.c = clipOf(toWorld.applyRect(Rect(0, 0, f.viewSize.width, f.viewSize.height)), out.height, nullptr);
    const int x0 = f.x0 = std::max(c.x, 0), x1 = f.x1 = std::min(c.x + c.w, winW);
    const int y0 = f.y0 = std::max(c.y, 0), y1 = f.y1 = std::min(c.y + c.h, winH);
    if (x1 <= x0 || y1 <= y0) {  // nothing of it on the window
        f.drawn = true;
        return false;
    }
    // The target pays from the second of two shown frames in a row with the view at the same place
    // across the window: one moving sideways or across the window's side (a wall sliding in) is
    // drawn as it comes, and so is a frame after frames never shown (a headless run's pictures).
    if (!state_) state_ = std::make_unique<State>();
    if (r.isFrameHidden()) {
        state_->placedX = std::nanf("");
        return false;
    }
    if (c.x < 0 || c.x + c.w > winW || state_->placedX != toWorld.tx) {
        state_->placedX = c.x < 0 || c.x + c.w > winW ? std::nanf("") : toWorld.tx;
        return false;
    }
    return true;
}

// The target's size and the record space: rows from its top, where window row R shows record row
// R + shift; false (and the content let go) where the space cannot hold the view.
bool KeptScrollContent::placeInRecord(Frame& f) {
    const int winH = f.winH, y0 = f.y0, y1 = f.y1;
    f.width = f.x1 - f.x0, f.viewRows = y1 - y0;
    f.rows = f.viewRows + int(std::floor(float(f.viewRows) * f.marginShare));

    // The content is drawn there from a fixed place of the container, so that a scroll leaves every
    // recorded quad as it was.
    f.offset = f.container->getPosition();
    f.contentH = f.container->getContentSize().height * f.container->getScaleY();
    placeTop(f);
    const int topRow = f.topRow;
    // Content row c (from the content's top) is record row c - origin + margin, the origin moving
    // by whole strides as the view goes down a long content (the positions stay small).
    const int margin = f.margin = 2 * winH;
    const int firstContentRow = y0 + topRow - winH;
    const int origin = f.origin = firstContentRow > 0 ? firstContentRow / kOriginStride * kOriginStride : 0;
    int space = kMinSpaceRows;
    while (space < margin + kOriginStride + 3 * winH && space < kMaxSpaceRows) space *= 2;
    f.space = space;
    const int shift = f.shift = margin - origin + topRow - winH;  // window row R shows record row R + shift
    if (space < margin + kOriginStride + 3 * winH || y0 + shift < 0 || y1 + shift > space) {
        drop();
        return false;
    }
    return true;
}

// The place of the content's top (world y) as a whole row less a phase: the phase of the target's
// rows is kept while the top stays within 1/128 pixel of it (a scroll by whole pixels keeps its
// rows even if the offset it adds up drifts by a little), else it is taken anew to 1/256 pixel.
void KeptScrollContent::placeTop(Frame& f) {
    const double exactTop = double(f.toWorld.ty) + f.offset.y + f.contentH;
    int topRow;
    float phase;
    if (state_ && state_->target &&
        std::fabs(std::round(exactTop + state_->key.phase) - state_->key.phase - exactTop) < 1.0 / 128) {
        phase = state_->key.phase;
        topRow = int(std::round(exactTop + phase));
    } else {
        const double top = std::round(exactTop * 256.0) / 256.0;
        topRow = int(std::ceil(top));
        phase = float(double(topRow) - top);
    }
    f.topRow = topRow;
    f.phase = phase;
}

// The target for what its rows depend on, made anew (holding nothing) when that or the renderer
// changes; false (and the content let go) when no target can be made.
bool KeptScrollContent::keepTarget(Frame& f) {
    State& k = *state_;
    Renderer& r = f.r;
    const int width = f.width, rows = f.rows;
    State::Key key{width, rows, f.space, f.origin, f.phase, f.toWorld.tx - float(f.x0), f.offset.x,
                   f.container->getScaleX(), f.container->getScaleY()};
    if (!(key == k.key) || k.renderer != &r || !k.target) {
        if (!k.target || k.target->getWidth() != width || k.target->getHeight() != rows || k.renderer != &r)
            k.setTarget(Texture::createTarget(width, rows, true));
        if (!k.target) {
            drop();
            return false;
        }
        k.key = key;
        k.renderer = &r;
        k.ring.reset(rows);
        k.lastValid = false;
    }
    return true;
}

// Whether the view scrolled since the last frame drawn through the target, or its target holds rows.
bool KeptScrollContent::worthKeeping(Frame& f) {
    State& k = *state_;
    // At rest, a view whose target holds nothing is drawn as it comes, and so is one whose content
    // changes (retained frames make that cheap: an icon fading in costs its pixels once, not in the
    // target and again on the window); the target is filled when the view scrolls.
    const bool moved = f.moved = k.lastShift != kNoShift && f.shift != k.lastShift;
    k.lastShift = f.shift;
    if (!moved && k.ring.heldTo() <= k.ring.heldFrom()) {
        k.lastValid = false;
        return false;
    }
    return true;
}

// This frame's content recorded and diffed with the last frame's, and the ring's rows for the view
// planned; false where the frame is drawn as it comes.
bool KeptScrollContent::recordAndDiff(Frame& f) {
    State& k = *state_;
    Node* container = f.container;
    const int width = f.width, space = f.space, margin = f.margin, origin = f.origin, winW = f.winW, winH = f.winH;
    // This frame's content, recorded (world y = record y - toRecord).
    const int toRecord = space - margin + origin - f.topRow;
    // Occluders and pieces of draws cut round them as small as on the window (some 4,000 pixels at 1080 x 1920).
    const long minHidden = f.minHidden = std::max(64L, long(winW) * long(winH) / 512);
    k.now.begin(f.r, width, space, Rect(-float(f.x0), float(toRecord), float(winW), float(winH)), minHidden);
    container->setPosition(Vec2(f.offset.x, float(space - margin + origin) - f.phase - f.contentH));
    container->visit(k.now, AffineTransform::translation(f.toWorld.tx - float(f.x0), 0), f.flags);
    container->setPosition(f.offset);
    if (!k.now.usable()) {
        k.lastValid = false;
        return false;
    }
    k.damaged.clear();
    if (!k.lastValid || !k.damage.find(k.last.list(), k.now.list(), width, space, true, k.damaged)) k.ring.clear();
    if (!f.moved && (!k.damaged.empty() || k.ring.heldTo() <= k.ring.heldFrom())) {
        k.ring.clear();
        k.lastValid = false;
        return false;
    }
    const int first = f.first = f.y0 + f.shift, last = f.last = f.y1 + f.shift;
    k.ring.update(first, last, width, k.damaged, k.redraw);
    return true;
}

// Rows new to the target and changed parts: cleared, and the draws that reach them drawn again;
// false (the ring holding nothing) when the target cannot be drawn into.
bool KeptScrollContent::redrawRows(Frame& f) {
    State& k = *state_;
    Renderer& r = f.r;
    if (!k.redraw.empty()) {
        if (!r.pushTarget(k.target.get())) {
            k.ring.clear();
            k.lastValid = false;
            return false;
        }
        for (const PixelRect& rect : k.redraw) {
            const int base = k.ring.turnStart(rect.y0);
            clearRect(f, rect, base);
            replayRect(f, rect, base);
        }
        r.popTarget();
    }
    k.now.swapWith(k.last);
    k.lastValid = true;
    return true;
}

// Record rectangle `rect` (in the ring's turn from content row `base`) cleared in the target where
// no opaque draw paints over it anyway.
void KeptScrollContent::clearRect(Frame& f, const PixelRect& rect, int base) {
    State& k = *state_;
    Renderer& r = f.r;
    const DisplayList& list = k.now.list();
    const int rows = f.rows;
    k.pieces.clear();
    for (const PixelRect& o : list.occluders) {
        const PixelRect v = intersect(o, rect);
        if (!v.empty()) k.pieces.push_back(v);
    }
    makeDisjoint(k.pieces, k.scratch);
    const size_t covered = k.pieces.size();
    k.pieces.push_back(rect);
    makeDisjoint(k.pieces, k.scratch);  // (the covered ones stay as they are, first)
    k.quads.clear();
    for (size_t i = covered; i < k.pieces.size(); ++i) {
        const Rect b = targetRect(rows, base, k.pieces[i].x0, k.pieces[i].y0, k.pieces[i].x1, k.pieces[i].y1);
        Quad blank;
        blank.v[0].pos = Vec2(b.getMinX(), b.getMinY()), blank.v[1].pos = Vec2(b.getMaxX(), b.getMinY());
        blank.v[2].pos = Vec2(b.getMaxX(), b.getMaxY()), blank.v[3].pos = Vec2(b.getMinX(), b.getMaxY());
        blank.color = Color4F{0, 0, 0, 0};
        k.quads.push_back(blank);
    }
    r.pushClip(targetRect(rows, base, rect.x0, rect.y0, rect.x1, rect.y1));
    if (!k.quads.empty()) r.drawQuads(nullptr, k.quads.data(), k.quads.size(), BlendMode::Opaque);
    r.popClip();
}

// The draws that reach record rectangle `rect` drawn again into the target; what later opaque draws
// hide is left out, as on the window.
void KeptScrollContent::replayRect(Frame& f, const PixelRect& rect, int base) {
    State& k = *state_;
    Renderer& r = f.r;
    const DisplayList& list = k.now.list();
    const int rows = f.rows;
    const float down = float(f.space - rows - base);  // record y - target y
    for (const ReplayStep& step : k.planner.plan(list, rect, false, true, f.width, f.space, 0, SIZE_MAX, f.minHidden)) {
        if (step.kind != ReplayStep::Kind::Draw) continue;  // (content lists hold no clears)
        const ListedDraw& d = list.draws[step.draw];
        k.quads.assign(list.quadsOf(d), list.quadsOf(d) + d.count);
        for (Quad& q : k.quads)
            for (TexVertex& v : q.v) v.pos.y -= down;
        r.pushClip(targetRect(rows, base, step.clip.x0, step.clip.y0, step.clip.x1, step.clip.y1));
        r.drawQuads(const_cast<Texture*>(d.texture), k.quads.data(), k.quads.size(), d.blend);
        r.popClip();
    }
}

// The target composited where it holds content, at whole pixels: a quad per rectangle; where an
// opaque draw painted over everything below, without blending (the same pixels, cheaper).
void KeptScrollContent::composite(Frame& f) {
    State& k = *state_;
    const int first = f.first, last = f.last;
    const PixelRect inView{0, first, f.width, last};
    const DisplayList& shown = k.last.list();
    k.pieces.clear();
    for (const PixelRect& o : shown.occluders) {
        PixelRect v = intersect(o, inView);
        if (!v.empty()) k.pieces.push_back(v);
    }
    if (k.pieces.size() > kMaxCompositeRects) k.pieces.resize(kMaxCompositeRects);
    makeDisjoint(k.pieces, k.scratch);
    const size_t opaqueCount = k.pieces.size();
    std::vector<PixelRect> content;
    for (const PixelRect& p : k.last.pieces()) {
        PixelRect v = intersect(p, inView);
        if (!v.empty()) content.push_back(v);
    }
    if (content.size() > kMaxCompositeRects) bandsOf(content, first, last);
    k.pieces.insert(k.pieces.end(), content.begin(), content.end());
    makeDisjoint(k.pieces, k.scratch);  // the opaque ones first and whole, then what else holds content
    compositePieces(f, 0, opaqueCount, BlendMode::Opaque);
    compositePieces(f, opaqueCount, k.pieces.size(), BlendMode::Normal);
}

// Pieces [from, to) of the target drawn onto the window with `blend`, cut at the ring's turns.
void KeptScrollContent::compositePieces(Frame& f, size_t from, size_t to, BlendMode blend) {
    State& k = *state_;
    const int x0 = f.x0, winH = f.winH, shift = f.shift, rows = f.rows;
    const float tw = float(f.width), th = float(rows);
    k.scratch.clear();
    for (size_t i = from; i < to; ++i) k.ring.split(k.pieces[i], k.scratch);
    k.quads.clear();
    for (const PixelRect& p : k.scratch) {
        const int base = k.ring.turnStart(p.y0);
        const float wx0 = float(x0 + p.x0), wx1 = float(x0 + p.x1);
        const float wyTop = float(winH - (p.y0 - shift)), wyBottom = float(winH - (p.y1 - shift));
        const float u0 = float(p.x0) / tw, u1 = float(p.x1) / tw;
        // The target holds its rows bottom first (as the window): ring row 0 is its top texel row.
        const float vTop = float(rows - (p.y0 - base)) / th, vBottom = float(rows - (p.y1 - base)) / th;
        Quad q;
        q.v[0] = TexVertex{Vec2(wx0, wyBottom), Vec2(u0, vBottom)};
        q.v[1] = TexVertex{Vec2(wx1, wyBottom), Vec2(u1, vBottom)};
        q.v[2] = TexVertex{Vec2(wx1, wyTop), Vec2(u1, vTop)};
        q.v[3] = TexVertex{Vec2(wx0, wyTop), Vec2(u0, vTop)};
        k.quads.push_back(q);
    }
    if (!k.quads.empty()) f.r.drawQuads(k.target.get(), k.quads.data(), k.quads.size(), blend);
}

}  // namespace petal

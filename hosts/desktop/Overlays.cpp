/*
 * Paints the host's advertisements over the game with flat quads and a few text labels, asking
 * DesktopHost on each draw what is showing. The labels are made once, in the constructor; draw
 * only moves and visits them. Positions measured from the top left, as the host gives them, are
 * turned into the y-up world just before painting. Later fills cover earlier ones, so the order
 * banner, overlay, notch strip matters.
 */
#include "Overlays.h"

#include <algorithm>

#include "Fill.h"

#include "text/Label.h"

namespace mivo {

using namespace petal;

// Defined here so that the header needs no label type. An entry may be null, and drawLabel then
// skips it.
struct HostOverlays::Labels {
    RefPtr<Label> banner, interstitial, splash, hint;
};

namespace {

// A top-left origin rectangle as a world (y-up) rectangle.
Rect fromTop(float height, float x, float y, float w, float h) { return Rect{Vec2{x, height - y - h}, Size{w, h}}; }

void fill(Renderer& r, Rect rect, Color4F color) { fillRect(r, AffineTransform::identity(), rect, color); }

// A bar from a to b of the given thickness (for the close cross).
void bar(Renderer& r, Vec2 a, Vec2 b, float thickness, Color4F color) {
    // The quad is the line widened by n, half the thickness at right angles to it. From (0,0) to
    // (10,0) with thickness 2, n is (0,1) and the corners are (0,-1), (10,-1), (10,1), (0,1).
    Vec2 d = b - a;
    float len = d.length();
    // Two equal ends give no direction, and the next line would divide by zero.
    if (len <= 0) return;
    Vec2 n{-d.y / len * thickness * 0.5f, d.x / len * thickness * 0.5f};
    Quad q;
    q.v[0] = TexVertex{a - n, Vec2{0, 0}};
    q.v[1] = TexVertex{b - n, Vec2{0, 0}};
    q.v[2] = TexVertex{b + n, Vec2{0, 0}};
    q.v[3] = TexVertex{a + n, Vec2{0, 0}};
    q.color = color;
    r.drawQuad(nullptr, q, BlendMode::Normal);
}

void cross(Renderer& r, Rect box, Color4F color) {
    // Both insets come from the width, which suits a square box: a width of 50 gives an inset of
    // 14 and a thickness of 5. Below a width of 20 the thickness stays at 2.
    float inset = box.size.width * 0.28f;
    float t = std::max(2.0f, box.size.width * 0.1f);
    Vec2 bl{box.minX() + inset, box.minY() + inset}, tr{box.maxX() - inset, box.maxY() - inset};
    bar(r, bl, tr, t, color);
    bar(r, Vec2{bl.x, tr.y}, Vec2{tr.x, bl.y}, t, color);
}

RefPtr<Label> makeLabel(const char* text, float size, Color3B color) {
    RefPtr<Label> l = Label::create(text, size);
    if (l) {
        l->setTextColor(color);
        // With the anchor in the middle, the position drawLabel sets is the centre of the text.
        l->setAnchorPoint(Vec2{0.5f, 0.5f});
    }
    return l;
}

void drawLabel(Renderer& r, Label* label, Vec2 centre) {
    if (!label) return;
    label->setPosition(centre);
    label->visit(r, AffineTransform::identity(), 0);
}

}  // namespace

HostOverlays::HostOverlays(int width, int height, int safeTop)
    : width_(width), height_(height), safeTop_(safeTop), labels_(std::make_unique<Labels>()) {
    // Text sizes are written for a window 360 wide; at 720 the unit is 2 and the banner text is
    // 28.
    float unit = static_cast<float>(width) / 360.0f;
    labels_->banner = makeLabel("Banner advertisement", 14 * unit, Color3B{60, 60, 70});
    labels_->interstitial = makeLabel("Interstitial advertisement", 18 * unit, Color3B{40, 40, 50});
    labels_->splash = makeLabel("Splash advertisement", 22 * unit, Color3B{255, 255, 255});
    labels_->hint = makeLabel("tap to close", 12 * unit, Color3B{120, 120, 130});
}

// Defaulted here because unique_ptr can only delete Labels where the type is complete.
HostOverlays::~HostOverlays() = default;

void HostOverlays::draw(Renderer& r, const DesktopHost& host) {
    float W = static_cast<float>(width_), H = static_cast<float>(height_);

    if (host.bannerShown()) {
        DesktopHost::Rect b = host.bannerRect();
        fill(r, fromTop(H, b.x, b.y, b.w, b.h), Color4F{0.93f, 0.93f, 0.95f, 1});
        fill(r, fromTop(H, b.x, b.y, b.w, 2), Color4F{0.6f, 0.6f, 0.66f, 1});
        // An icon of 60% of the height, set in by 20%, leaves equal margins: in a strip 100 high
        // it runs from 20 to 80.
        float icon = b.h * 0.6f;
        fill(r, fromTop(H, b.x + b.h * 0.2f, b.y + b.h * 0.2f, icon, icon), Color4F{0.95f, 0.55f, 0.25f, 1});
        drawLabel(r, labels_->banner.get(), Vec2{W * 0.5f, H - b.y - b.h * 0.5f});
        DesktopHost::Rect c = host.bannerCloseBox();
        Rect box = fromTop(H, c.x, c.y, c.w, c.h);
        fill(r, box, Color4F{0.35f, 0.35f, 0.4f, 1});
        cross(r, box, Color4F{1, 1, 1, 1});
    }

    switch (host.overlay()) {
        case DesktopHost::Overlay::Interstitial: {
            fill(r, Rect{Vec2{0, 0}, Size{W, H}}, Color4F{0, 0, 0, 0.8f});
            Rect panel = fromTop(H, W * 0.1f, H * 0.2f, W * 0.8f, H * 0.6f);
            fill(r, panel, Color4F{1, 1, 1, 1});
            fill(r, fromTop(H, W * 0.1f, H * 0.2f, W * 0.8f, H * 0.08f), Color4F{0.3f, 0.55f, 0.95f, 1});
            float side = W * 0.08f;
            // The factor 1.2 leaves a margin of a fifth of the side. At 720 by 1280 the box
            // reaches about 69 pixels below the panel's top, inside the blue bar of about 102, so
            // the white cross shows against it.
            Rect box{Vec2{panel.maxX() - side * 1.2f, panel.maxY() - side * 1.2f}, Size{side, side}};
            cross(r, box, Color4F{1, 1, 1, 1});
            drawLabel(r, labels_->interstitial.get(), panel.center());
            drawLabel(r, labels_->hint.get(), Vec2{panel.getMidX(), panel.minY() + H * 0.05f});
            break;
        }
        case DesktopHost::Overlay::Splash: {
            fill(r, Rect{Vec2{0, 0}, Size{W, H}}, Color4F{0.98f, 0.45f, 0.55f, 1});
            float side = W * 0.4f;
            fill(r, Rect{Vec2{(W - side) / 2, H * 0.55f}, Size{side, side}}, Color4F{1, 1, 1, 0.9f});
            drawLabel(r, labels_->splash.get(), Vec2{W * 0.5f, H * 0.45f});
            drawLabel(r, labels_->hint.get(), Vec2{W * 0.5f, H * 0.1f});
            break;
        }
        case DesktopHost::Overlay::None: break;
    }

    // The notch strip lies over everything, as a phone's status bar does.
    if (safeTop_ > 0) fill(r, fromTop(H, 0, 0, W, static_cast<float>(safeTop_)), Color4F{0, 0, 0, 1});
}

}  // namespace mivo

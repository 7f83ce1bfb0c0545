// The girl, drawn by one set of routines for every screen: her head (skin, face, ears) and her
// default hairstyle are drawn in the face layouts' root space, where face care and makeup show her
// large; the whole-girl screens (home, dress-up, show) draw the same routines through `inHeadSpace`
// onto the head of the girl's own space. Her body has chibi-lite proportions: a large head, soft
// rounded limbs, hands resting at the hips.
#include <cmath>

#include "Art.h"

namespace mivo::artgen {

using namespace geo;

const RGB kHairBrown = hex(0x8a5236);

namespace {

constexpr double cx = kMidX;  // the head's centre line in face space

void legs(cairo_t* cr) {
    for (int s = -1; s <= 1; s += 2)
        shaded(cr, [s](cairo_t* c) {
            double x = 210 + s * 28;
            cairo_move_to(c, x - 30, 352);
            cairo_curve_to(c, x - 30, 260, x - 20, 150, x - 16, 56);
            cairo_line_to(c, x + 16, 56);
            cairo_curve_to(c, x + 20, 150, x + 30, 260, x + 30, 352);
            cairo_close_path(c);
        }, kSkin, 5, 3);
}

void arms(cairo_t* cr) {
    for (int s = -1; s <= 1; s += 2) {
        shaded(cr, [s](cairo_t* c) {
            cairo_move_to(c, 210 + s * 56, 668);
            cairo_curve_to(c, 210 + s * 100, 652, 210 + s * 120, 570, 210 + s * 122, kHandY + 12);
            cairo_line_to(c, 210 + s * 86, kHandY + 10);
            cairo_curve_to(c, 210 + s * 84, 556, 210 + s * 74, 604, 210 + s * 46, 632);
            cairo_close_path(c);
        }, kSkin, 5, 3);
        shaded(cr, [s](cairo_t* c) { ellipse(c, 210 + s * kHandDX, kHandY, 22, 23); }, kSkin, 4, 3);
    }
}

}  // namespace

void inHeadSpace(cairo_t* cr, const std::function<void(cairo_t*)>& paint) {
    cairo_save(cr);
    cairo_translate(cr, kGirlFace.cx, kGirlFace.cy);
    cairo_scale(cr, kFaceScale, kFaceScale);
    cairo_translate(cr, -kFace.cx, -kFace.cy);
    paint(cr);
    cairo_restore(cr);
}

void paintDefaultHairBack(cairo_t* cr) {
    // Long, softly layered hair falling behind the shoulders to the middle of the back.
    shaded(cr, [](cairo_t* c) {
        cairo_move_to(c, cx, 1040);
        cairo_curve_to(c, cx + 230, 1040, cx + 318, 900, cx + 312, 640);
        cairo_curve_to(c, cx + 306, 300, cx + 330, 0, cx + 300, -380);
        cairo_curve_to(c, cx + 260, -420, cx + 220, -400, cx + 190, -370);
        cairo_curve_to(c, cx + 150, -410, cx + 90, -400, cx + 60, -360);
        cairo_line_to(c, cx - 60, -360);
        cairo_curve_to(c, cx - 90, -400, cx - 150, -410, cx - 190, -370);
        cairo_curve_to(c, cx - 220, -400, cx - 260, -420, cx - 300, -380);
        cairo_curve_to(c, cx - 330, 0, cx - 306, 300, cx - 312, 640);
        cairo_curve_to(c, cx - 318, 900, cx - 230, 1040, cx, 1040);
        cairo_close_path(c);
    }, kHairBrown, 14, 3);
    for (int s = -1; s <= 1; s += 2)
        stroke(cr, [s](cairo_t* c) {
            cairo_move_to(c, cx + s * 270, 500);
            cairo_curve_to(c, cx + s * 280, 200, cx + s * 262, -100, cx + s * 250, -300);
        }, dark(kHairBrown, 0.25), 4, 0.7);
}

void paintDefaultHairFront(cairo_t* cr) {
    // The crown and a soft fringe swept to her left, parted on her right; a pink heart clip.
    auto hair = [](cairo_t* c) {
        cairo_move_to(c, cx - 296, 770);
        cairo_curve_to(c, cx - 300, 960, cx - 170, 1052, cx, 1052);
        cairo_curve_to(c, cx + 170, 1052, cx + 300, 960, cx + 296, 770);
        cairo_curve_to(c, cx + 270, 820, cx + 240, 850, cx + 200, 866);
        cairo_curve_to(c, cx + 150, 840, cx + 100, 830, cx + 40, 846);
        cairo_curve_to(c, cx - 20, 862, cx - 70, 900, cx - 110, 930);
        cairo_curve_to(c, cx - 120, 900, cx - 150, 870, cx - 190, 850);
        cairo_curve_to(c, cx - 230, 830, cx - 270, 800, cx - 296, 770);
        cairo_close_path(c);
    };
    shaded(cr, hair, kHairBrown, 12, 3);
    stroke(cr, [](cairo_t* c) {
        cairo_move_to(c, cx - 110, 1030);
        cairo_curve_to(c, cx - 60, 960, cx + 40, 900, cx + 170, 880);
    }, dark(kHairBrown, 0.25), 4, 0.8);
    stroke(cr, [](cairo_t* c) {
        cairo_move_to(c, cx - 40, 1012);
        cairo_curve_to(c, cx + 40, 1030, cx + 130, 1020, cx + 200, 990);
    }, light(kHairBrown, 0.45), 8, 0.8);
    shaded(cr, [](cairo_t* c) { heartPath(c, cx + 210, 960, 24); }, hex(0xff8ab8), 4, 3);
}

void paintEars(cairo_t* cr) {
    for (int s = -1; s <= 1; s += 2)
        shaded(cr, [=](cairo_t* c) { ellipse(c, cx + s * 262, 610, 30, 46); }, kSkin, 5, 3);
}

void paintDefaultFace(cairo_t* cr) {
    paintFaceSkin(cr);
    paintEyes(cr, eyeColour(5));
    paintNaturalLashes(cr);
    paintLips(cr, lipColour(0), 0.2, false);
}

void paintHairBack(cairo_t* cr, int which) {
    if (which == 0)
        inHeadSpace(cr, paintDefaultHairBack);
    else
        shaded(cr, [](cairo_t* k) { ellipse(k, 210, 770, 128, 120); }, hex(0xf0c060), 8, 3);
}

void paintGirlBody(cairo_t* cr) {
    legs(cr);
    arms(cr);
    shaded(cr, [](cairo_t* c) { roundRect(c, 188, 640, 44, 90, 16); }, kSkin, 4, 3);
    shaded(cr, [](cairo_t* c) {
        cairo_move_to(c, 154, 656);
        cairo_curve_to(c, 174, 670, 246, 670, 266, 656);
        cairo_curve_to(c, 256, 560, 254, 420, 266, 340);
        cairo_curve_to(c, 232, 330, 188, 330, 154, 340);
        cairo_curve_to(c, 166, 420, 164, 560, 154, 656);
        cairo_close_path(c);
    }, hex(0xfff4f8), 8, 3);
    inHeadSpace(cr, paintEars);
    inHeadSpace(cr, [](cairo_t* c) { shaded(c, [](cairo_t* k) { ellipse(k, cx, 640, 258, 320); }, kSkin, 4, 0); });
}

}  // namespace mivo::artgen

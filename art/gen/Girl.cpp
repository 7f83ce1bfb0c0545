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

// One shadow tone per material, about an eighth darker than its base.
RGB shadowOf(RGB c) { return dark(c, 0.13); }

// Fills the path, darkens what lies inside `shade` (clipped to the path), outlines it.
void toned(cairo_t* cr, const Path& path, RGB base, const Path& shade, double line = 3) {
    flat(cr, path, base);
    inside(cr, path, [&] { flat(cr, shade, shadowOf(base)); });
    inkOutline(cr, path, line);
}

// Her legs: thigh, a knee marked by the outline's bend, a calf, a slim ankle, the foot in the shoe.
// She stands with her weight on one leg (s = -1, straight); the other knee bends a little in.
void leg(cairo_t* cr, int s) {
    const double k = s > 0 ? 8 : 0;  // the relaxed knee moves toward the centre line
    auto path = [s, k](cairo_t* c) {
        auto X = [s](double d) { return 210 + s * d; };
        cairo_move_to(c, X(2), 372);                                   // inner thigh, at the crotch
        cairo_curve_to(c, X(4), 300, X(8 - k), 236, X(10 - k), 196);    // inside of the knee
        cairo_curve_to(c, X(11 - k), 184, X(9 - k), 176, X(10 - k), 166);
        cairo_curve_to(c, X(6 - k * 0.6), 130, X(14), 96, X(18), 66);     // inner calf to the ankle
        cairo_curve_to(c, X(17), 54, X(12), 44, X(12), 30);             // inner ankle bone, the foot
        cairo_curve_to(c, X(14), 20, X(40), 20, X(46), 30);              // toes
        cairo_curve_to(c, X(46), 40, X(38), 50, X(34), 62);              // instep
        cairo_curve_to(c, X(38), 96, X(48 - k * 0.4), 136, X(44 - k), 168);  // outer calf
        cairo_curve_to(c, X(41 - k), 180, X(42 - k), 190, X(42 - k), 200);  // outer knee
        cairo_curve_to(c, X(45 - k), 250, X(50), 320, X(46), 384);        // outer thigh to the hip
        cairo_close_path(c);
    };
    toned(cr, path, kSkin, [s, k](cairo_t* c) {
        // The inside of the leg and the shade under the knee.
        auto X = [s](double d) { return 210 + s * d; };
        cairo_move_to(c, X(-4), 380);
        cairo_curve_to(c, X(2), 300, X(6 - k), 236, X(8 - k), 196);
        cairo_curve_to(c, X(6 - k), 150, X(12), 100, X(16), 60);
        cairo_curve_to(c, X(20), 100, X(16 - k), 150, X(17 - k), 196);
        cairo_curve_to(c, X(16), 260, X(12), 320, X(14), 380);
        cairo_close_path(c);
    }, 3);
    inkOutline(cr, [s, k](cairo_t* c) {  // the knee cap
        double x = 210 + s * (27 - k);
        cairo_move_to(c, x - 7, 190);
        cairo_curve_to(c, x - 3, 184, x + 3, 184, x + 7, 190);
    }, 1.6, 0.6);
}

// Her torso under the dress: narrower than every dress at each height, so no dress shows it at its
// sides, with a camisole that ends high above the shortest hem.
void torso(cairo_t* cr) {
    auto body = [](cairo_t* c) {
        cairo_move_to(c, 190, 740);
        cairo_line_to(c, 188, 684);
        cairo_curve_to(c, 186, 664, 176, 656, 150, 650);   // the left shoulder
        cairo_curve_to(c, 134, 646, 134, 626, 162, 604);   // armpit
        cairo_curve_to(c, 168, 560, 174, 520, 174, 490);   // waist
        cairo_curve_to(c, 170, 450, 164, 420, 166, 390);   // hip
        cairo_curve_to(c, 176, 370, 196, 364, 210, 364);
        cairo_curve_to(c, 224, 364, 244, 370, 254, 390);
        cairo_curve_to(c, 256, 420, 250, 450, 246, 490);
        cairo_curve_to(c, 246, 520, 252, 560, 258, 604);
        cairo_curve_to(c, 286, 626, 286, 646, 270, 650);
        cairo_curve_to(c, 244, 656, 234, 664, 232, 684);
        cairo_line_to(c, 230, 740);
        cairo_close_path(c);
    };
    toned(cr, body, kSkin, [](cairo_t* c) {
        cairo_move_to(c, 232, 684);  // the neck's shade under the chin
        cairo_curve_to(c, 222, 672, 198, 672, 188, 684);
        cairo_line_to(c, 188, 720);
        cairo_line_to(c, 232, 720);
        cairo_close_path(c);
    }, 3);
    // The camisole, a pale band across the chest, well inside every dress.
    shaded(cr, [](cairo_t* c) {
        cairo_move_to(c, 166, 640);
        cairo_curve_to(c, 190, 650, 230, 650, 254, 640);
        cairo_curve_to(c, 252, 600, 248, 560, 246, 530);
        cairo_curve_to(c, 226, 524, 194, 524, 174, 530);
        cairo_curve_to(c, 172, 560, 168, 600, 166, 640);
        cairo_close_path(c);
    }, hex(0xe6d4f4), 4, 2.5);
}

// An arm that tapers from shoulder to wrist with an elbow, and a hand with the fingers suggested by
// two strokes (the thumb turned forward). `s` is the side (+1 the hand that holds the items).
void arm(cairo_t* cr, int s) {
    auto X = [s](double d) { return 210 + s * d; };
    const double hx = kHandDX, hy = kHandY;
    auto upper = [=](cairo_t* c) {
        cairo_move_to(c, X(58), 656);
        cairo_curve_to(c, X(66), 670, X(92), 668, X(94), 640);       // the round of the shoulder
        cairo_curve_to(c, X(99), 612, X(105), 586, X(110), 562);     // outer upper arm to the elbow
        cairo_curve_to(c, X(112), 554, X(113), 548, X(113), 540);    // the elbow's bend
        cairo_curve_to(c, X(112), 524, X(114), 508, X(hx + 9), hy + 22);  // outer forearm to the wrist
        cairo_line_to(c, X(hx - 7), hy + 20);
        cairo_curve_to(c, X(98), 512, X(96), 530, X(92), 548);       // inner forearm
        cairo_curve_to(c, X(89), 556, X(86), 562, X(84), 568);       // the inside of the elbow
        cairo_curve_to(c, X(78), 590, X(70), 606, X(58), 620);       // inner upper arm
        cairo_close_path(c);
    };
    toned(cr, upper, kSkin, [=](cairo_t* c) {  // the inside of the arm
        cairo_move_to(c, X(60), 620);
        cairo_curve_to(c, X(74), 606, X(80), 590, X(86), 568);
        cairo_curve_to(c, X(92), 548, X(96), 530, X(hx - 7), hy + 20);
        cairo_line_to(c, X(hx), hy + 20);
        cairo_curve_to(c, X(102), 530, X(94), 572, X(70), 628);
        cairo_close_path(c);
    }, 3);
    inkOutline(cr, [=](cairo_t* c) {  // the crease of the elbow
        cairo_move_to(c, X(93), 560);
        cairo_curve_to(c, X(97), 556, X(100), 553, X(101), 548);
    }, 1.5, 0.55);
    auto hand = [=](cairo_t* c) {
        cairo_move_to(c, X(hx + 10), hy + 24);
        cairo_curve_to(c, X(hx + 15), hy + 12, X(hx + 17), hy - 2, X(hx + 13), hy - 14);  // the back of the hand
        cairo_curve_to(c, X(hx + 10), hy - 22, X(hx + 2), hy - 24, X(hx - 3), hy - 18);   // fingertips
        cairo_curve_to(c, X(hx - 7), hy - 12, X(hx - 8), hy - 6, X(hx - 8), hy);
        cairo_curve_to(c, X(hx - 14), hy + 2, X(hx - 16), hy + 8, X(hx - 13), hy + 12);   // the thumb
        cairo_curve_to(c, X(hx - 10), hy + 16, X(hx - 8), hy + 20, X(hx - 8), hy + 24);
        cairo_close_path(c);
    };
    toned(cr, hand, kSkin, [=](cairo_t* c) { ellipse(c, X(hx - 6), hy + 2, 6, 10); }, 3);
    for (int f = 0; f < 2; ++f)  // the fingers, suggested
        inkOutline(cr, [=](cairo_t* c) {
            double x = X(hx + 1 + f * 6);
            cairo_move_to(c, x, hy - 19 + f * 3);
            cairo_curve_to(c, x + s * 1, hy - 12, x + s * 1, hy - 8, x, hy - 4 + f * 2);
        }, 1.6, 0.7);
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

namespace {

// Her long hair's outline: full at the temples, falling past the shoulders to the middle of the
// back and ending in soft layered locks.
void longHairShape(cairo_t* c) {
    cairo_move_to(c, cx, 1052);
    cairo_curve_to(c, cx + 250, 1052, cx + 340, 920, cx + 330, 680);
    cairo_curve_to(c, cx + 322, 420, cx + 352, 80, cx + 318, -300);
    // The tips: four locks on each side, the outer ones longest.
    cairo_curve_to(c, cx + 310, -360, cx + 290, -400, cx + 268, -420);
    cairo_curve_to(c, cx + 262, -380, cx + 240, -360, cx + 214, -350);
    cairo_curve_to(c, cx + 206, -380, cx + 186, -400, cx + 160, -404);
    cairo_curve_to(c, cx + 150, -370, cx + 120, -350, cx + 90, -348);
    cairo_curve_to(c, cx + 60, -360, cx + 30, -380, cx, -384);
    cairo_curve_to(c, cx - 30, -380, cx - 60, -360, cx - 90, -348);
    cairo_curve_to(c, cx - 120, -350, cx - 150, -370, cx - 160, -404);
    cairo_curve_to(c, cx - 186, -400, cx - 206, -380, cx - 214, -350);
    cairo_curve_to(c, cx - 240, -360, cx - 262, -380, cx - 268, -420);
    cairo_curve_to(c, cx - 290, -400, cx - 310, -360, cx - 318, -300);
    cairo_curve_to(c, cx - 352, 80, cx - 322, 420, cx - 330, 680);
    cairo_curve_to(c, cx - 340, 920, cx - 250, 1052, cx, 1052);
    cairo_close_path(c);
}

// A strand line following the hair's flow, tapered at both ends (drawn as a thin filled sliver).
void strand(cairo_t* cr, double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3,
            double w, RGB c, double a = 1.0) {
    cairo_new_path(cr);
    cairo_move_to(cr, x0, y0);
    cairo_curve_to(cr, x1 - w, y1, x2 - w, y2, x3, y3);
    cairo_curve_to(cr, x2 + w, y2, x1 + w, y1, x0, y0);
    cairo_close_path(cr);
    setColor(cr, c, a);
    cairo_fill(cr);
}

}  // namespace

void paintDefaultHairBack(cairo_t* cr) {
    const RGB shade = dark(kHairBrown, 0.14);
    flat(cr, longHairShape, kHairBrown);
    inside(cr, longHairShape, [&] {
    // The underside behind her neck lies in shadow; the locks are parted by darker strands.
    flat(cr, [](cairo_t* c) {
        cairo_move_to(c, cx - 230, 560);
        cairo_curve_to(c, cx - 240, 200, cx - 200, -100, cx - 150, -420);
        cairo_line_to(c, cx + 150, -420);
        cairo_curve_to(c, cx + 200, -100, cx + 240, 200, cx + 230, 560);
        cairo_close_path(c);
    }, shade);
    for (int s = -1; s <= 1; s += 2) {
        strand(cr, cx + s * 290, 760, cx + s * 300, 400, cx + s * 300, 0, cx + s * 268, -400, 9, shade);
        strand(cr, cx + s * 262, 500, cx + s * 270, 200, cx + s * 250, -100, cx + s * 214, -340, 7, shade);
        strand(cr, cx + s * 316, 560, cx + s * 330, 260, cx + s * 322, -60, cx + s * 300, -330, 5,
               light(kHairBrown, 0.22), 0.9);
        strand(cr, cx + s * 150, 300, cx + s * 170, 60, cx + s * 176, -200, cx + s * 160, -396, 7,
               dark(kHairBrown, 0.22));
    }
    });
    inkOutline(cr, longHairShape);
}

void paintDefaultHairFront(cairo_t* cr) {
    // The crown and a soft fringe swept to one side in pointed locks, parted on the other; a shadow
    // under the fringe on her forehead, darker strands between the locks, one highlight band across
    // the crown, and a pink heart clip.
    auto hair = [](cairo_t* c) {
        cairo_move_to(c, cx - 304, 764);
        cairo_curve_to(c, cx - 312, 960, cx - 176, 1050, cx, 1050);
        cairo_curve_to(c, cx + 176, 1050, cx + 312, 960, cx + 304, 764);
        cairo_curve_to(c, cx + 286, 790, cx + 262, 830, cx + 226, 852);   // the side lock at the parting
        cairo_curve_to(c, cx + 214, 836, cx + 200, 826, cx + 180, 822);
        cairo_curve_to(c, cx + 150, 840, cx + 110, 846, cx + 70, 840);    // a short lock
        cairo_curve_to(c, cx + 40, 850, cx + 10, 868, cx - 20, 878);
        cairo_curve_to(c, cx - 50, 886, cx - 80, 900, cx - 112, 918);     // the fringe's longest sweep
        cairo_curve_to(c, cx - 118, 896, cx - 136, 872, cx - 166, 856);
        cairo_curve_to(c, cx - 190, 840, cx - 214, 818, cx - 226, 790);   // a lock over the temple
        cairo_curve_to(c, cx - 244, 810, cx - 270, 800, cx - 304, 764);
        cairo_close_path(c);
    };
    // The fringe's shadow on her forehead: the same outline, a little lower, inside the face.
    inside(cr, [](cairo_t* c) { ellipse(c, cx, 700, 260, 262); }, [&] {
        cairo_translate(cr, 6, -18);
        flat(cr, hair, dark(kSkin, 0.1), 0.9);
    });
    const RGB shade = dark(kHairBrown, 0.2);
    flat(cr, hair, kHairBrown);
    inside(cr, hair, [&] {
    // The parting's shade and the strands, from the parting toward the locks' tips.
    strand(cr, cx + 196, 1050, cx + 190, 980, cx + 200, 900, cx + 226, 852, 10, shade);
    strand(cr, cx + 150, 1056, cx + 90, 990, cx + 40, 940, cx - 20, 878, 7, shade);
    strand(cr, cx + 120, 1058, cx + 20, 1000, cx - 60, 960, cx - 112, 918, 6, shade);
    strand(cr, cx + 80, 1060, cx - 60, 1020, cx - 130, 960, cx - 166, 856, 5, shade);
    strand(cr, cx + 40, 1062, cx - 130, 1040, cx - 220, 960, cx - 226, 790, 6, shade);
    strand(cr, cx + 210, 1040, cx + 250, 980, cx + 280, 880, cx + 290, 780, 6, shade);
    strand(cr, cx + 176, 860, cx + 150, 890, cx + 120, 900, cx + 70, 840, 4, shade);
    // One highlight band across the crown, broken by the strands it crosses.
    cairo_new_path(cr);
    cairo_arc(cr, cx + 20, 860, 178, M_PI * 0.18, M_PI * 0.78);
    cairo_arc_negative(cr, cx + 20, 860, 156, M_PI * 0.78, M_PI * 0.18);
    cairo_close_path(cr);
    setColor(cr, light(kHairBrown, 0.42), 0.85);
    cairo_fill(cr);
    for (int i = 0; i < 3; ++i)
        strand(cr, cx - 80 + i * 70, 1044, cx - 90 + i * 66, 1020, cx - 100 + i * 62, 1000, cx - 112 + i * 60, 984,
               3, shade, 0.8);
    });
    inkOutline(cr, hair);
    shaded(cr, [](cairo_t* c) { heartPath(c, cx + 214, 966, 24); }, hex(0xff8ab8), 4, 3);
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
    else {
        // A full mass of hair behind the head, clear of the picture's edges, with strands and a shine.
        const RGB c = hex(0xf0c060);
        auto mass = [](cairo_t* k) { ellipse(k, 210, 762, 124, 110); };
        shaded(cr, mass, c, 8, 3);
        cairo_save(cr);
        cairo_new_path(cr);
        mass(cr);
        cairo_clip(cr);
        for (int s = -1; s <= 1; s += 2) {
            stroke(cr, [s](cairo_t* k) {
                cairo_move_to(k, 210 + s * 40, 860);
                cairo_curve_to(k, 210 + s * 100, 820, 210 + s * 116, 740, 210 + s * 100, 670);
            }, dark(c, 0.2), 4);
            stroke(cr, [s](cairo_t* k) {
                cairo_move_to(k, 210 + s * 10, 868);
                cairo_curve_to(k, 210 + s * 70, 830, 210 + s * 80, 740, 210 + s * 60, 660);
            }, dark(c, 0.2), 3);
        }
        cairo_restore(cr);
    }
}

void paintGirlBody(cairo_t* cr) {
    leg(cr, -1);
    leg(cr, 1);
    torso(cr);
    arm(cr, -1);
    arm(cr, 1);
    inHeadSpace(cr, paintEars);
    inHeadSpace(cr, [](cairo_t* c) { shaded(c, [](cairo_t* k) { ellipse(k, cx, 640, 258, 320); }, kSkin, 4, 0); });
}

}  // namespace mivo::artgen

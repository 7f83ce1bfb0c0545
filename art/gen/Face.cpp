// The girl's face for the face-care and makeup stages: skin, eyes, lips, and every painted layer.
#include <cmath>

#include "Art.h"
#include "ArtContract.h"

namespace mivo::artgen {

using namespace geo;
namespace {

// Paints the girl's face in y-up coordinates and registers the skin, hair, care and makeup layers
// cut from it. The eye painters share these half sizes, the two eye centres and one almond
// outline, which is what lines up lids, liner, lashes and shadow across separate pictures.
// addBoxPicture turns a painter and a box into a registry entry; small pixel pictures go to the
// registry directly. addFacePictures registers the care layers first and the makeup tools last,
// because the tool loop skips names that already exist.
constexpr double kEyeHW = 68, kEyeHH = 44;

// Multiplying an x offset by side mirrors it, so one formula serves both eyes and a positive
// offset points away from the nose.
struct Eye {
    double x, y, side;  // side: -1 left eye, +1 right eye (outer corner direction)
};
const Eye kEyesLR[2] = {{kEyeLX, kEyeLY, -1}, {kEyeRX, kEyeRY, 1}};

// Adds a closed outline to the current path without clearing it, which lets maskShape combine it
// with holes. inset pulls in the crown, the chin and the half width while the heights between stay
// put, so the result is not an exact parallel: inset 16 spans y 336 to 944 with a half width of
// 246.
void faceOval(cairo_t* cr, double inset = 0) {
    double cx = kFace.cx, t = 960 - inset, b = 320 + inset, w = 262 - inset;
    cairo_move_to(cr, cx, t);
    cairo_curve_to(cr, cx + w * 0.62, t, cx + w, t - 90, cx + w, 700);
    cairo_curve_to(cr, cx + w, 540, cx + w * 0.88, 440, cx + w * 0.57, 380);
    cairo_curve_to(cr, cx + w * 0.34, b + 15, cx + w * 0.17, b, cx, b);
    cairo_curve_to(cr, cx - w * 0.17, b, cx - w * 0.34, b + 15, cx - w * 0.57, 380);
    cairo_curve_to(cr, cx - w * 0.88, 440, cx - w, 540, cx - w, 700);
    cairo_curve_to(cr, cx - w, t - 90, cx - w * 0.62, t, cx, t);
    cairo_close_path(cr);
}

// Runs from the inner corner over the upper lid to the outer corner and returns below; the outer
// corner is 10 higher. This kind of cubic reaches about three quarters of its control height, so
// the factor 1.3 brings the top to about 43, close to kEyeHH. upperLid and lidPoint repeat these
// numbers, so a change here has to be made there too.
void almond(cairo_t* cr, const Eye& e, double grow = 0) {
    double hw = kEyeHW + grow, hh = kEyeHH + grow;
    double ox = e.x + e.side * hw, ix = e.x - e.side * hw;
    cairo_move_to(cr, ix, e.y - 4);
    cairo_curve_to(cr, ix + e.side * hw * 0.35, e.y + hh * 1.3, ox - e.side * hw * 0.45, e.y + hh * 1.3, ox, e.y + 6);
    cairo_curve_to(cr, ox - e.side * hw * 0.4, e.y - hh * 1.05, ix + e.side * hw * 0.45, e.y - hh * 1.05, ix, e.y - 4);
    cairo_close_path(cr);
}

void upperLid(cairo_t* cr, const Eye& e, double lift = 0) {
    double hw = kEyeHW, hh = kEyeHH;
    double ox = e.x + e.side * hw, ix = e.x - e.side * hw;
    cairo_move_to(cr, ix, e.y - 4 + lift);
    cairo_curve_to(cr, ix + e.side * hw * 0.35, e.y + hh * 1.3 + lift, ox - e.side * hw * 0.45, e.y + hh * 1.3 + lift,
                   ox, e.y + 6 + lift);
}

// The gradient is built on a unit circle and stretched by the scale, so rx and ry must not be
// zero. The rim keeps the colour at alpha 0, which lets the edge fade without a tint. cairo_arc
// would join itself to a current point, and cairo_save does not set the path aside, so callers
// come here with no path pending.
void softBlob(cairo_t* cr, double x, double y, double rx, double ry, RGB c, double a) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, rx, ry);
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, a);
    cairo_pattern_add_color_stop_rgba(p, 0.6, c.r, c.g, c.b, a * 0.7);
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

// A brow is two or three soft tapered strokes along one arch, thickest near the nose: a point at
// t (0 inner end, 1 outer end) of the arch, lifted by `lift` across it.
struct BrowArch {
    double x0, y0, x1, y1, x2, y2, x3, y3;
    // Evaluates the cubic and its derivative at t, and turns the tangent by a right angle for the
    // unit normal. The left brow runs toward smaller x, which makes its raw normal point down; the
    // flip lets a positive lift mean upward on both.
    void at(double t, double lift, double& x, double& y, double& nx, double& ny) const {
        double u = 1 - t;
        x = u * u * u * x0 + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t * t * t * x3;
        y = u * u * u * y0 + 3 * u * u * t * y1 + 3 * u * t * t * y2 + t * t * t * y3;
        double dx = 3 * u * u * (x1 - x0) + 6 * u * t * (x2 - x1) + 3 * t * t * (x3 - x2);
        double dy = 3 * u * u * (y1 - y0) + 6 * u * t * (y2 - y1) + 3 * t * t * (y3 - y2);
        double l = std::hypot(dx, dy);
        nx = -dy / l, ny = dx / l;
        if (ny < 0) nx = -nx, ny = -ny;  // the normal points up the face
        x += nx * lift, y += ny * lift;
    }
};

// The middle two points are control points, so the brow stays below the peak: 732 gives about 725
// halfway along. Style 2 has the lowest peak and so the flattest arch, style 3 the highest.
BrowArch browArch(const Eye& e, int style) {
    double inner = e.x - e.side * 58, outer = e.x + e.side * 68;
    double base = 708, peak = style == 2 ? 726 : style == 3 ? 738 : 732;
    double peakX = e.x + e.side * 22;
    return {inner, base, inner + (peakX - inner) * 0.5, peak, peakX, peak, outer, base - 4};
}

// Builds a closed ribbon from 25 samples, out along one edge and back along the other. It adds to
// the path without filling, so the caller can merge several strokes.
void browStroke(cairo_t* cr, const BrowArch& arch, double t0, double t1, double lift, double width) {
    const int n = 24;
    double px[n + 1], py[n + 1], qx[n + 1], qy[n + 1];
    for (int i = 0; i <= n; ++i) {
        double f = double(i) / n, t = t0 + (t1 - t0) * f;
        // The sine closes the ribbon to a point at both ends and the last factor thins it outward:
        // at f = 0.5 a width of 15 becomes 15 x 0.925, about 13.9. f stays in 0 to 1, where the
        // sine is not negative; a fractional power of a negative value would be NaN.
        double w = width * std::pow(std::sin(M_PI * f), 0.6) * (1.15 - 0.45 * f) / 2;
        double x, y, nx, ny;
        arch.at(t, lift, x, y, nx, ny);
        px[i] = x + nx * w, py[i] = y + ny * w;
        qx[i] = x - nx * w, qy[i] = y - ny * w;
    }
    cairo_move_to(cr, px[0], py[0]);
    for (int i = 1; i <= n; ++i) cairo_line_to(cr, px[i], py[i]);
    for (int i = n; i >= 0; --i) cairo_line_to(cr, qx[i], qy[i]);
    cairo_close_path(cr);
}

void paintBrows(cairo_t* cr, RGB c, int style, double a) {
    // Style 1 natural (two strokes), 2 full and straighter (three bold strokes), 3 high and fine
    // (three slim strokes, feathered by the gaps between them).
    for (const Eye& e : kEyesLR) {
        BrowArch arch = browArch(e, style);
        cairo_new_path(cr);
        if (style == 2) {
            browStroke(cr, arch, 0.0, 1.0, 0, 15);
            browStroke(cr, arch, 0.04, 0.86, 6, 9);
            browStroke(cr, arch, 0.02, 0.7, -6, 8);
        } else if (style == 3) {
            browStroke(cr, arch, 0.0, 1.0, 0, 7);
            browStroke(cr, arch, 0.06, 0.8, 6, 5);
            browStroke(cr, arch, 0.03, 0.64, -5, 5);
        } else {
            browStroke(cr, arch, 0.0, 1.0, 0, 10);
            browStroke(cr, arch, 0.06, 0.74, 7, 5);
        }
        setColor(cr, c, a);
        // The strokes of a brow are filled together, so a translucent colour is laid down once
        // where they overlap. They run the same way round, and the winding rule then keeps
        // overlaps solid; even-odd would punch holes there.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr);
    }
}

void paintLidWash(cairo_t* cr, RGB c) {
    for (const Eye& e : kEyesLR) {
        cairo_save(cr);
        cairo_new_path(cr);
        // The clip bounds the colour with an eye outline enlarged by 22, while the blob's centre,
        // 30 above the eye's, puts most of the colour on the upper lid.
        almond(cr, e, 22);
        cairo_clip(cr);
        softBlob(cr, e.x, e.y + 30, 96, 46, c, 0.85);
        cairo_restore(cr);
    }
}

void paintWing(cairo_t* cr, RGB c) {
    for (const Eye& e : kEyesLR) {
        cairo_new_path(cr);
        double ox = e.x + e.side * kEyeHW;
        // The crescent goes from the nose side of the eye's middle to a tip 34 beyond the outer
        // corner, and the second curve returns along its lower edge.
        cairo_move_to(cr, e.x - e.side * 10, e.y + 44);
        cairo_curve_to(cr, e.x + e.side * 40, e.y + 70, ox + e.side * 20, e.y + 50, ox + e.side * 34, e.y + 28);
        cairo_curve_to(cr, ox, e.y + 18, e.x + e.side * 30, e.y + 36, e.x - e.side * 10, e.y + 44);
        cairo_close_path(cr);
        setColor(cr, c, 0.9);
        cairo_fill(cr);
        softBlob(cr, e.x + e.side * 40, e.y + 52, 36, 16, light(c, 0.4), 0.7);
    }
}

// A point of an eye's upper (lower) lid curve, t running from the inner corner to the outer one,
// and the unit normal pointing away from the eye there (up for the upper lid, down for the lower).
struct LidPoint {
    double x, y, nx, ny;
};
// t runs from 0 to 1. almond() draws the lower lid from the outer corner inward, so its control
// points are swapped here to read from the inner corner out. For the upper lid t = 0.5 gives a
// point about 43 above the eye's centre.
LidPoint lidPoint(const Eye& e, double t, bool upper) {
    const double hw = kEyeHW, hh = kEyeHH;
    const double ox = e.x + e.side * hw, ix = e.x - e.side * hw;
    // The almond's two curves (see almond()), both written from the inner corner out.
    const double px[4] = {ix, upper ? ix + e.side * hw * 0.35 : ix + e.side * hw * 0.45,
                          upper ? ox - e.side * hw * 0.45 : ox - e.side * hw * 0.4, ox};
    const double py[4] = {e.y - 4, e.y + (upper ? 1.3 : -1.05) * hh, e.y + (upper ? 1.3 : -1.05) * hh, e.y + 6};
    const double u = 1 - t;
    const double x = u * u * u * px[0] + 3 * u * u * t * px[1] + 3 * u * t * t * px[2] + t * t * t * px[3];
    const double y = u * u * u * py[0] + 3 * u * u * t * py[1] + 3 * u * t * t * py[2] + t * t * t * py[3];
    const double dx = 3 * u * u * (px[1] - px[0]) + 6 * u * t * (px[2] - px[1]) + 3 * t * t * (px[3] - px[2]);
    const double dy = 3 * u * u * (py[1] - py[0]) + 6 * u * t * (py[2] - py[1]) + 3 * t * t * (py[3] - py[2]);
    const double l = std::hypot(dx, dy);
    double nx = -dy / l, ny = dx / l;
    // Mirroring the eye reverses the direction of travel and with it the raw normal, so the sign
    // is settled by which lid is asked for.
    if ((upper && ny < 0) || (!upper && ny > 0)) nx = -nx, ny = -ny;
    return {x, y, nx, ny};
}

// The liner follows the upper lid line just outside it (its inner edge stays on the eye's own lid
// line), from a little past the inner corner out to a wing beyond the outer corner.
void paintLiner(cairo_t* cr, RGB c) {
    for (const Eye& e : kEyesLR) {
        cairo_new_path(cr);
        for (int i = 0; i <= 24; ++i) {
            // t goes from 0.1 to 1 in 25 points. The path lies 2.5 outside the lid and is 9 wide,
            // so it covers from 2 inside the lid curve to 7 outside.
            LidPoint p = lidPoint(e, 0.1 + 0.9 * i / 24.0, true);
            if (i == 0)
                cairo_move_to(cr, p.x + p.nx * 2.5, p.y + p.ny * 2.5);
            else
                cairo_line_to(cr, p.x + p.nx * 2.5, p.y + p.ny * 2.5);
        }
        double ox = e.x + e.side * kEyeHW;
        cairo_line_to(cr, ox + e.side * 26, e.y + 24);
        setColor(cr, c);
        cairo_set_line_width(cr, 9);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
}

// Lashes grow out of the lid lines, away from the eye, and sweep toward the outer corner, so none
// of them crosses the eye's white or iris. Style 3 adds a row of short lower lashes under the
// lower lid.
void paintLashes(cairo_t* cr, RGB c, int style) {
    // Count and length grow together: 7 lashes of base length 16, 9 of 28, 11 of 34.
    int n = style == 1 ? 7 : style == 2 ? 9 : 11;
    double len = style == 1 ? 16 : style == 2 ? 28 : 34;
    double width = style == 3 ? 6 : 4;
    // One lash: leaves the lid turned `tilt` from its normal toward the outer corner and curls
    // `curl` further by its tip, never closer than `limit` to the horizontal. Angles are taken as if
    // the outer corner lay to the right (the left eye is mirrored).
    auto lash = [&](const Eye& e, const LidPoint& p, double tilt, double curl, double l, double rootLift,
                    double limit) {
        const bool up = p.ny > 0;
        // Turning toward the outer corner means a smaller angle for an upper lash and a larger one
        // for a lower lash, both heading for 0, and the limit stops them short of the horizontal.
        // A normal straight up, 1.571, starts at 1.371 with tilt 0.2 and ends at 1.021 with curl
        // 0.35.
        auto turn = [&](double a, double by) {
            a = up ? a - by : a + by;
            return up ? std::max(a, limit) : std::min(a, -limit);
        };
        // Multiplying by side puts the left eye in the right eye's terms; the same factor on the
        // cosines below mirrors it back.
        const double a0 = turn(std::atan2(p.ny, p.nx * e.side), tilt), a1 = turn(a0, curl);
        const double x = p.x + p.nx * rootLift, y = p.y + p.ny * rootLift;
        const double mx = x + e.side * std::cos(a0) * l * 0.55, my = y + std::sin(a0) * l * 0.55;
        cairo_move_to(cr, x, y);
        cairo_curve_to(cr, x + e.side * std::cos(a0) * l * 0.35, y + std::sin(a0) * l * 0.35, mx, my,
                       mx + e.side * std::cos(a1) * l * 0.45, my + std::sin(a1) * l * 0.45);
    };
    for (const Eye& e : kEyesLR) {
        for (int i = 0; i < n; ++i) {
            // Half steps keep the lashes off the corners. Toward the outer corner they lean more
            // and get longer: in style 2 the middle one, t = 0.5, is 28 x 0.95 = 26.6 long.
            double t = (i + 0.5) / n;
            lash(e, lidPoint(e, 0.04 + 0.94 * t, true), 0.05 + 0.3 * t, 0.35, len * (0.7 + 0.5 * t), 2, 0.2);
        }
        setColor(cr, c);
        cairo_set_line_width(cr, width);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // The stroke also clears the path, so the lower lashes can follow in their own width.
        cairo_stroke(cr);
        if (style == 3) {
            for (int i = 0; i < 6; ++i) {
                // Lower lashes keep to the outer part of the lid, t from about 0.35 to 0.9, and
                // are 10 to 13 long.
                double t = 0.3 + 0.65 * (i + 0.5) / 6;
                lash(e, lidPoint(e, t, false), 0.15 + 0.35 * t, 0.15, 8 + 6 * t, 3.5, 0.3);
            }
            setColor(cr, c);
            cairo_set_line_width(cr, 3.5);
            cairo_stroke(cr);
        }
    }
}

void paintBlushSoft(cairo_t* cr, RGB c) {
    for (const Eye& e : kEyesLR) softBlob(cr, e.x + e.side * 16, 524, 70, 40, c, 0.75);
}

void paintBlushSweep(cairo_t* cr, RGB c) {
    for (const Eye& e : kEyesLR) {
        cairo_save(cr);
        cairo_translate(cr, e.x + e.side * 34, 532);
        // With y up, a positive angle lifts the right end, so the sign of side makes the outer end
        // of the sweep rise on both cheeks. The heart is drawn after the restore and stays
        // upright.
        cairo_rotate(cr, e.side * 0.45);
        softBlob(cr, 0, 0, 84, 30, c, 0.85);
        cairo_restore(cr);
        flat(cr, [&](cairo_t* c2) { heartPath(c2, e.x + e.side * 48, 520, 11); }, light(c, 0.2), 0.9);
    }
}

// Under even-odd the eye and mouth ellipses inside the oval become holes, for a fill as well as
// for a clip. The rule stays set on the context after the return, so the caller has to put it
// back.
void maskShape(cairo_t* cr) {
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    faceOval(cr, 16);
    for (const Eye& e : kEyesLR) ellipse(cr, e.x, e.y, 84, 56);
    ellipse(cr, kMouth.cx, kMouth.cy, 86, 42);
}

}  // namespace

// Numbers 1 to 12 have their own colour and anything else gets entry 5. Entry 0 fills the gap so
// that the number can be the index.
RGB eyeColour(int n) {
    static const uint32_t c[13] = {0,        0xd04070, 0x3f7fd8, 0x4fa04a, 0x9a7a3a, 0x7a4a2a, 0x7f8a98,
                                   0x8a55c8, 0x2a9a9a, 0xd09a2a, 0xe070a8, 0xa0402a, 0x8ad0f0};
    return hex(c[(n >= 1 && n <= 12) ? n : 5]);
}

// The mask wraps the index, so 9 gives entry 1; it depends on the table's length being a power of
// two.
RGB lipColour(int k) {
    static const uint32_t c[8] = {0xe89a9a, 0xf06aa0, 0xd8283c, 0xff7a5a, 0xb02a6a, 0x7a2a6a, 0xd89a80, 0xff8a2a};
    return hex(c[k & 7]);
}
// Five entries call for a remainder in place of a mask, so i must not be negative.
RGB browColour(int i) {
    static const uint32_t c[5] = {0x2a1a18, 0x5a3520, 0x8a5530, 0xa8502a, 0xb09a80};
    return hex(c[i % 5]);
}
RGB shadowColour(int i) {
    static const uint32_t c[8] = {0xb28ae8, 0xf58ab8, 0xf8b07a, 0xe8c048, 0x7ad8b0, 0x7ab8f0, 0xb07a4a, 0x8a3a7a};
    return hex(c[i & 7]);
}
// As with the eyes, 1 to 12 index directly; other numbers get entry 2.
RGB linerColour(int n) {
    static const uint32_t c[13] = {0,        0xc8b8b8, 0x1a1418, 0x5a3520, 0x23306a, 0x6a2a8a, 0x1a7a7a,
                                   0x2a7a3a, 0x8a1a3a, 0xc89a2a, 0x8a8a9a, 0xf06aa0, 0x4aa8e8};
    return hex(c[(n >= 1 && n <= 12) ? n : 2]);
}
RGB lashColour(int i) {
    static const uint32_t c[5] = {0x140e12, 0x4a2a1a, 0x23306a, 0x6a2a8a, 0x1a6a5a};
    return hex(c[i % 5]);
}
RGB blushColour(int i) {
    static const uint32_t c[8] = {0xff8aa8, 0xffa080, 0xff7060, 0xe87898, 0xc04a7a, 0xc09ae0, 0xffb890, 0xf04a4a};
    return hex(c[i & 7]);
}

void paintFaceSkin(cairo_t* cr) {
    shaded(cr, [](cairo_t* c) { faceOval(c); }, kSkin, 12, 3);
    // Nose and a faint natural brow under whatever the pencils paint.
    stroke(cr, [](cairo_t* c) {
        cairo_move_to(c, kMidX - 6, 562);
        cairo_curve_to(c, kMidX - 14, 548, kMidX - 4, 538, kMidX + 8, 540);
    }, dark(kSkin, 0.35), 4);
    paintBrows(cr, hex(0xc8a088), 1, 0.55);
    softBlob(cr, kMidX, 850, 160, 60, kWhite, 0.25);
    // Soft warm cheeks, under any blush.
    for (const Eye& e : kEyesLR) softBlob(cr, e.x + e.side * 18, 520, 66, 34, hex(0xffb0a8), 0.32);
}

void paintEyes(cairo_t* cr, RGB iris) {
    for (const Eye& e : kEyesLR) {
        flat(cr, [&](cairo_t* c) { almond(c, e); }, kWhite);
        cairo_save(cr);
        cairo_new_path(cr);
        almond(cr, e);
        cairo_clip(cr);
        // Clipping lets the lids cut the iris where it passes them. Each ellipse from here on
        // covers part of those before it, so their order matters: rim, iris, pale lower glow,
        // pupil, glints.
        flat(cr, [&](cairo_t* c) { ellipse(c, e.x, e.y + 2, 36, 38); }, dark(iris, 0.35));
        flat(cr, [&](cairo_t* c) { ellipse(c, e.x, e.y + 1, 32, 34); }, iris);
        flat(cr, [&](cairo_t* c) { ellipse(c, e.x, e.y - 10, 24, 18); }, light(iris, 0.35));
        flat(cr, [&](cairo_t* c) { ellipse(c, e.x, e.y + 2, 14, 15); }, hex(0x20141c));
        // The glints shift by the same x in both eyes and are not mirrored by side, so the light
        // appears to come from one direction.
        flat(cr, [&](cairo_t* c) { ellipse(c, e.x + 12, e.y + 14, 9, 9); }, kWhite);
        flat(cr, [&](cairo_t* c) { ellipse(c, e.x - 11, e.y - 12, 4, 4); }, kWhite);
        cairo_restore(cr);
        // The outlines wait until the clip is gone, since it would cut away their outer half.
        stroke(cr, [&](cairo_t* c) { almond(c, e); }, kInk, 2.5);
        stroke(cr, [&](cairo_t* c) { upperLid(c, e); }, hex(0x2a1a22), 6);
        stroke(cr, [&](cairo_t* c) {
            double ox = e.x + e.side * kEyeHW;
            cairo_move_to(c, ox - e.side * 4, e.y + 10);
            cairo_line_to(c, ox + e.side * 10, e.y + 20);
        }, hex(0x2a1a22), 5);
    }
}

void paintLips(cairo_t* cr, RGB colour, double gloss, bool dry) {
    double cx = kMouth.cx, cy = kMouth.cy;
    // A closed smile: the corners turned up, the line between the lips curving down in the middle.
    auto upper = [=](cairo_t* c) {
        // The corner-to-corner curve that ends this shape also starts the lower lip, in the other
        // direction; both must keep the same points or a gap opens between the lips. It passes
        // through cy at the middle: 0.25 x 18 - 0.75 x 6 = 0.
        cairo_move_to(c, cx - 68, cy + 18);
        cairo_curve_to(c, cx - 50, cy + 22, cx - 32, cy + 26, cx - 20, cy + 24);
        cairo_curve_to(c, cx - 10, cy + 22, cx - 4, cy + 16, cx, cy + 15);
        cairo_curve_to(c, cx + 4, cy + 16, cx + 10, cy + 22, cx + 20, cy + 24);
        cairo_curve_to(c, cx + 32, cy + 26, cx + 50, cy + 22, cx + 68, cy + 18);
        cairo_curve_to(c, cx + 40, cy - 6, cx - 40, cy - 6, cx - 68, cy + 18);
        cairo_close_path(c);
    };
    auto lower = [=](cairo_t* c) {
        cairo_move_to(c, cx - 68, cy + 18);
        cairo_curve_to(c, cx - 40, cy - 6, cx + 40, cy - 6, cx + 68, cy + 18);
        cairo_curve_to(c, cx + 56, cy - 28, cx - 56, cy - 28, cx - 68, cy + 18);
        cairo_close_path(c);
    };
    flat(cr, lower, colour);
    flat(cr, upper, dark(colour, 0.12));
    stroke(cr, lower, dark(colour, 0.45), 2.5);
    stroke(cr, upper, dark(colour, 0.45), 2.5);
    for (int side = -1; side <= 1; side += 2)  // little dimples at the raised corners
        stroke(cr, [=](cairo_t* c) {
            cairo_move_to(c, cx + side * 64, cy + 26);
            cairo_curve_to(c, cx + side * 72, cy + 22, cx + side * 76, cy + 16, cx + side * 74, cy + 10);
        }, dark(colour, 0.45), 2.5);
    // With gloss in 0 to 1 the highlight's alpha goes from 0.35 to 0.95, and 0.4 gives 0.59. Above
    // 0.5 two glints join it.
    softBlob(cr, cx + 8, cy - 13, 26, 7, kWhite, 0.35 + gloss * 0.6);
    if (gloss > 0.5) {
        softBlob(cr, cx - 30, cy + 14, 12, 4, kWhite, 0.9);
        softBlob(cr, cx + 34, cy - 8, 8, 4, kWhite, 0.9);
    }
    if (dry)
        for (int i = 0; i < 7; ++i) {
            double x = cx - 45 + i * 15;
            stroke(cr, [=](cairo_t* c) {
                cairo_move_to(c, x, cy - 6 - (i % 2) * 4);
                cairo_line_to(c, x + 2, cy - 16 + (i % 3) * 3);
            }, dark(colour, 0.3), 2);
        }
}

void paintNaturalLashes(cairo_t* cr) { paintLashes(cr, hex(0x2a1a22), 2); }

void addBoxPicture(Registry& reg, const std::string& name, const Box& box, std::function<void(cairo_t*)> paint,
                   double scale) {
    // Sizes are rounded to whole pixels: a 160 x 76 box at scale 0.5 becomes 80 x 38. The box's
    // centre is mapped to the picture's centre, so a painter keeps working in face or body
    // coordinates whatever the crop.
    int w = (int)std::lround(box.w * scale), h = (int)std::lround(box.h * scale);
    // box and paint are captured by value because callers pass temporaries, which are gone by the
    // time the picture is rendered.
    reg.add(name, w, h, [box, paint, scale](cairo_t* cr, int w, int h) {
        rootSpace(cr, box.cx, box.cy, w, h, scale);
        paint(cr);
    });
}

void addFacePictures(Registry& reg) {
    addBoxPicture(reg, "common/face_skin.png", kFace, [](cairo_t* cr) { paintFaceSkin(cr); });
    addBoxPicture(reg, "common/head_hair_back.png", kHairBack, [](cairo_t* cr) {
        // Her long hair runs on behind the bust and the tray: it stops 3 pixels inside the
        // picture's bottom edge, where nothing shows it.
        cairo_rectangle(cr, kHairBack.cx - kHairBack.w / 2, kHairBack.cy - kHairBack.h / 2 + 3, kHairBack.w,
                        kHairBack.h - 6);
        // Raising the bottom by 3 and taking 6 off the height leaves 3 clear rows at the top as
        // well. The ears come after the hair so that they lie on it.
        cairo_clip(cr);
        paintDefaultHairBack(cr);
        paintEars(cr);
    });
    addBoxPicture(reg, "common/head_bust.png", kBust, [](cairo_t* cr) {
        auto neck = [](cairo_t* c) {
            cairo_move_to(c, kMidX - 62, 360);
            cairo_curve_to(c, kMidX - 60, 300, kMidX - 66, 230, kMidX - 80, 140);
            cairo_line_to(c, kMidX + 80, 140);
            cairo_curve_to(c, kMidX + 66, 240, kMidX + 60, 300, kMidX + 62, 360);
            cairo_close_path(c);
        };
        shaded(cr, neck, kSkin, 6, 3);
        cairo_save(cr);  // the shade under her chin
        cairo_new_path(cr);
        neck(cr);
        cairo_clip(cr);
        flat(cr, [](cairo_t* c) {
            cairo_move_to(c, kMidX - 80, 360);
            cairo_line_to(c, kMidX - 80, 318);
            cairo_curve_to(c, kMidX - 30, 270, kMidX + 30, 270, kMidX + 80, 318);
            cairo_line_to(c, kMidX + 80, 360);
            cairo_close_path(c);
        }, dark(kSkin, 0.13));
        cairo_restore(cr);
        // The garment is painted last so that it covers the lower end of the neck, which runs down
        // to y 140, below the point of the V at 160.
        shaded(cr, [](cairo_t* c) {
            cairo_move_to(c, kMidX - 330, 100);
            cairo_curve_to(c, kMidX - 320, 200, kMidX - 250, 230, kMidX - 90, 250);
            cairo_line_to(c, kMidX, 160);
            cairo_line_to(c, kMidX + 90, 250);
            cairo_curve_to(c, kMidX + 250, 230, kMidX + 320, 200, kMidX + 330, 100);
            cairo_close_path(c);
        }, hex(0xf7b8cf), 10, 3);
    });
    addBoxPicture(reg, "common/head_towel.png", kHairFront, [](cairo_t* cr) {
        RGB t = hex(0xa8dcf0);
        // The towel's shadow on her forehead, along its lower edge and inside the face.
        cairo_save(cr);
        cairo_new_path(cr);
        faceOval(cr, 2);
        cairo_clip(cr);
        // The shadow's edge dips to about y 851 at the middle and the towel's to 870, so some 19
        // units still show once the towel is painted on top.
        flat(cr, [](cairo_t* c) {
            cairo_move_to(c, kMidX - 300, 824);
            cairo_curve_to(c, kMidX - 200, 860, kMidX + 200, 860, kMidX + 300, 824);
            cairo_line_to(c, kMidX + 300, 900);
            cairo_line_to(c, kMidX - 300, 900);
            cairo_close_path(c);
        }, dark(kSkin, 0.1), 0.9);
        cairo_restore(cr);
        shaded(cr, [](cairo_t* c) {
            cairo_move_to(c, kMidX - 300, 840);
            cairo_curve_to(c, kMidX - 290, 1010, kMidX - 150, 1050, kMidX, 1052);
            cairo_curve_to(c, kMidX + 150, 1050, kMidX + 290, 1010, kMidX + 300, 840);
            cairo_curve_to(c, kMidX + 200, 880, kMidX - 200, 880, kMidX - 300, 840);
            cairo_close_path(c);
        }, t, 12, 3);
        for (int i = 0; i < 5; ++i)
            stroke(cr, [=](cairo_t* c) {
                cairo_move_to(c, kMidX - 220 + i * 110, 880);
                cairo_line_to(c, kMidX - 200 + i * 100, 1010);
            }, dark(t, 0.15), 3);
        shaded(cr, [](cairo_t* c) { ellipse(c, kMidX + 180, 1000, 60, 42); }, light(t, 0.2), 6, 3);
    });
    addBoxPicture(reg, "common/head_bangs.png", kHairFront, [](cairo_t* cr) { paintDefaultHairFront(cr); });

    // Face care layers.
    // The bare painted layers are white at the lowest alpha rather than clear black: a pixel painted
    // part of the way toward a paste then shows a paler paste, not a grayer one.
    auto bareLayer = [](cairo_t* cr) {
        // cairo multiplies colour by alpha, so at alpha 0 no white could be kept; 1/255 is the
        // lowest step of an 8-bit channel.
        cairo_set_source_rgba(cr, 1, 1, 1, 1.0 / 255.0);
        cairo_paint(cr);
    };
    addBoxPicture(reg, "3/mianmotouming.png", kMask, bareLayer);
    // The paste colours and the alphas below are read with the same index, so they must keep the
    // same length and order.
    const uint32_t paste[8] = {0xb8e8c8, 0xffc8a8, 0xd8c0f0, 0xa8d8f8, 0xf8a8c8, 0xf8d870, 0x70d0c0, 0x9a6a4a};
    const double alpha[8] = {0.92, 0.6, 0.6, 0.6, 0.92, 0.9, 0.92, 0.92};
    for (int i = 0; i < 8; ++i) {
        RGB c = hex(paste[i]);
        double a = alpha[i];
        addBoxPicture(reg, "3/A_000" + std::to_string(i) + "_1.png", kMask, [c, a, i](cairo_t* cr) {
            cairo_new_path(cr);
            maskShape(cr);
            setColor(cr, c, a);
            cairo_fill(cr);
            cairo_save(cr);
            cairo_new_path(cr);
            maskShape(cr);
            cairo_clip(cr);
            // Multiples and remainders scatter the flecks without random numbers, so each run
            // gives the same picture. For i = 0, k = 5 lies 486.5 - 440 = 46.5 across and 758.5 -
            // 600 = 158.5 up from the lower left corner of the 440 x 600 area.
            for (int k = 0; k < 40; ++k) {
                double x = kMask.cx - 220 + std::fmod(k * 97.3 + i * 13, 440.0);
                double y = kMask.cy - 300 + std::fmod(k * 151.7 + i * 29, 600.0);
                flat(cr, [=](cairo_t* c2) { ellipse(c2, x, y, 9, 6); }, light(c, 0.45), a);
            }
            cairo_restore(cr);
            // maskShape first set even-odd before the cairo_save above, so the restore brings that
            // rule back and it has to be reset by hand.
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        });
    }
    // Three states of one mouth share a box, so one can replace another in place: cracked and
    // dull, smooth, then glossy enough for the extra glints.
    addBoxPicture(reg, "3/_0089_1.png", kMouth, [](cairo_t* cr) { paintLips(cr, hex(0xe0a8a0), 0, true); });
    addBoxPicture(reg, "3/_0090_1.png", kMouth, [](cairo_t* cr) { paintLips(cr, hex(0xf08aa0), 0.3, false); });
    addBoxPicture(reg, "3/chuncaitouming.png", kMouth, [](cairo_t* cr) { paintLips(cr, hex(0xff7aa8), 1.0, false); });
    addBoxPicture(reg, "3/3.png", kUnderEye, bareLayer);
    // Eye cream: a thick white layer with a lilac rim, so it stands out on the pale skin.
    addBoxPicture(reg, "3/yanshuang.png", kUnderEye, [](cairo_t* cr) {
        for (const Eye& e : kEyesLR) {
            // The lilac blob reaches 12 further sideways and 8 further up and down than the white
            // one, and that margin is the rim.
            softBlob(cr, e.x, 574, 96, 34, hex(0xc8b8e8), 0.9);
            softBlob(cr, e.x, 575, 84, 26, kWhite, 1.0);
            softBlob(cr, e.x - 14, 582, 34, 7, hex(0xfffcf4), 1.0);
        }
    });
    addBoxPicture(reg, "3/yanshuang_blob.png", Box{kMidX, 568, 440, 60}, [](cairo_t* cr) {
        for (const Eye& e : kEyesLR)
            shaded(cr, [=](cairo_t* c) { ellipse(c, e.x + e.side * 20, 568, 22, 14); }, hex(0xfffaf2), 4, 2.5);
    });
    addBoxPicture(reg, "3/heiyanquan.png", kDarkCircles, [](cairo_t* cr) {
        for (const Eye& e : kEyesLR) softBlob(cr, e.x, 584, 74, 20, hex(0x7a5a8a), 0.55);
    });
    for (int s = 0; s < 2; ++s) {
        const Eye e = kEyesLR[s];
        // Picture 1 belongs to the left eye and 2 to the right. Each box is centred on its own
        // eye, and the eye is copied into the painter because the loop variable is gone when it
        // runs.
        addBoxPicture(reg, "3/yantie" + std::to_string(s + 1) + ".png", Box{e.x, 568, 160, 76}, [e](cairo_t* cr) {
            shaded(cr, [e](cairo_t* c) {
                cairo_move_to(c, e.x - 72, 590);
                cairo_curve_to(c, e.x - 40, 560, e.x + 40, 560, e.x + 72, 590);
                cairo_curve_to(c, e.x + 60, 530, e.x - 60, 530, e.x - 72, 590);
                cairo_close_path(c);
            }, hex(0xf8b8d8), 5, 3);
            softBlob(cr, e.x - 20, 560, 20, 5, kWhite, 0.8);
        });
    }
    addBoxPicture(reg, "3/biyan.png", kClosedEyes, [](cairo_t* cr) {
        for (const Eye& e : kEyesLR) {
            // A skin-coloured almond 3 larger than the eye hides an open eye's white and iris
            // beneath it before the closed lid is drawn.
            flat(cr, [&](cairo_t* c) { almond(c, e, 3); }, dark(kSkin, 0.04));
            stroke(cr, [&](cairo_t* c) {
                cairo_move_to(c, e.x - kEyeHW, e.y + 2);
                cairo_curve_to(c, e.x - 30, e.y - 24, e.x + 30, e.y - 24, e.x + kEyeHW, e.y + 2);
            }, hex(0x2a1a22), 6);
            for (int i = 0; i < 5; ++i) {
                double x = e.x - 40 + i * 20;
                stroke(cr, [=](cairo_t* c) {
                    // The lid line sags toward its middle, so the first and last lash start 6
                    // higher than the three between.
                    cairo_move_to(c, x, e.y - 14 - (i == 0 || i == 4 ? -6 : 0));
                    cairo_line_to(c, x + e.side * 4, e.y - 30);
                }, hex(0x2a1a22), 4);
            }
            // Long lashes at the outer corner, out from under a fruit slice lying on the eye.
            for (int i = 0; i < 3; ++i) {
                double ox = e.x + e.side * (kEyeHW - 4);
                stroke(cr, [=](cairo_t* c) {
                    cairo_move_to(c, ox, e.y + 2 - i * 6);
                    cairo_curve_to(c, ox + e.side * 14, e.y - 4 - i * 10, ox + e.side * 22, e.y - 14 - i * 12,
                                   ox + e.side * (34 + i * 6), e.y - 32 - i * 14);
                }, hex(0x2a1a22), 5);
            }
        }
    });
    addBoxPicture(reg, "3/zangni.png", kDirt, [](cairo_t* cr) {
        // The rows hold an offset from the centre of kDirt and two radii; a darker core at 0.4 of
        // the size goes slightly off centre.
        const double spots[][4] = {{-150, 80, 46, 30},  {140, 60, 50, 28}, {0, 230, 70, 26},
                                   {-90, -150, 34, 22}, {110, -170, 40, 20}, {10, -60, 26, 18}};
        for (auto& s : spots) {
            softBlob(cr, kDirt.cx + s[0], kDirt.cy + s[1], s[2], s[3], hex(0x8a6a4a), 0.7);
            softBlob(cr, kDirt.cx + s[0] + 10, kDirt.cy + s[1] - 4, s[2] * 0.4, s[3] * 0.4, hex(0x6a4a30), 0.6);
        }
    });
    // Pictures added straight to the registry are painted in y-down pixels, so here a smaller y
    // puts the highlight at the top.
    reg.add("3/doudou.png", 30, 30, [](cairo_t* cr, int, int) {
        shaded(cr, [](cairo_t* c) { ellipse(c, 15, 15, 11, 10); }, hex(0xf06a6a), 3, 2);
        flat(cr, [](cairo_t* c) { ellipse(c, 12, 11, 3, 2.5); }, kWhite, 0.8);
    });
    reg.add("3/doudoushui.png", 48, 48, [](cairo_t* cr, int, int) {
        shaded(cr, [](cairo_t* c) { ellipse(c, 24, 25, 20, 17); }, hex(0xfff0a0), 4, 2.5);
        flat(cr, [](cairo_t* c) { ellipse(c, 24, 29, 11, 8); }, hex(0xffe070), 0.8);
        flat(cr, [](cairo_t* c) { ellipse(c, 17, 17, 6, 4); }, kWhite);
    });
    // Wet spots: the sprayer shows them at half to seven tenths of this size.
    reg.add("3/shuizhu.png", 170, 124, [](cairo_t* cr, int, int) {
        const double d[][3] = {{42, 44, 22}, {92, 32, 16}, {124, 74, 25}, {66, 88, 15}, {140, 26, 11}, {30, 100, 10}};
        for (auto& p : d) {
            shaded(cr, [&](cairo_t* c) { ellipse(c, p[0], p[1], p[2], p[2] * 1.1); }, hex(0x7cc8ff), 4, 3);
            flat(cr, [&](cairo_t* c) { ellipse(c, p[0] - p[2] * 0.35, p[1] - p[2] * 0.4, p[2] * 0.3, p[2] * 0.25); },
                 kWhite);
        }
    });
    // Shapes given mostly in fractions of w and h let one painter serve both drop sizes below.
    auto drop = [](cairo_t* cr, int w, int h) {
        shaded(cr, [=](cairo_t* c) {
            cairo_move_to(c, w / 2.0, 3.5);  // the outline's half width from the edge
            cairo_curve_to(c, w * 0.9, h * 0.5, w - 2.0, h - 4.0, w / 2.0, h - 3.5);
            cairo_curve_to(c, 2, h - 4.0, w * 0.1, h * 0.5, w / 2.0, 3.5);
            cairo_close_path(c);
        }, hex(0x6cc0ff), 3, 2.5);
        flat(cr, [=](cairo_t* c) { ellipse(c, w * 0.38, h * 0.62, w * 0.12, h * 0.1); }, kWhite);
    };
    reg.add("3/lianshi.png", 40, 56, drop);
    reg.add("3/shi.png", 34, 48, drop);
    addBoxPicture(reg, "3/mouth_pi.png", kMouth, [](cairo_t* cr) {
        for (int i = 0; i < 9; ++i) {
            // The flakes go across in steps of 13 while (i * 37) % 5 runs 0, 2, 4, 1, 3 and starts
            // over, which spreads the heights between cy - 12 and cy + 8.
            double x = kMouth.cx - 52 + i * 13, y = kMouth.cy - 12 + ((i * 37) % 5) * 5;
            flat(cr, [=](cairo_t* c) {
                cairo_move_to(c, x, y);
                cairo_line_to(c, x + 7, y + 3);
                cairo_line_to(c, x + 3, y + 8);
                cairo_close_path(c);
            }, hex(0xfff0ea), 0.95);
        }
    });
    addBoxPicture(reg, "3/mouth_shi.png", Box{kMouth.cx, kMouth.cy, 280, 150}, [](cairo_t* cr) {
        // Scales by 1.6 about the mouth's centre, so the offsets below stay in the mouth's own
        // units. The widest blob then reaches 62 x 1.6, about 99, of the 140 units available on
        // each side.
        cairo_translate(cr, kMouth.cx, kMouth.cy);
        cairo_scale(cr, 1.6, 1.6);
        cairo_translate(cr, -kMouth.cx, -kMouth.cy);
        softBlob(cr, kMouth.cx, kMouth.cy, 62, 26, hex(0xa8dcff), 0.55);
        softBlob(cr, kMouth.cx + 6, kMouth.cy - 12, 40, 9, kWhite, 0.95);
        softBlob(cr, kMouth.cx - 30, kMouth.cy + 12, 16, 5, kWhite, 0.95);
        const double d[][3] = {{-44, 4, 7}, {-18, -14, 6}, {20, 14, 7}, {46, -4, 6}, {0, 2, 5}};
        for (auto& p : d) {
            shaded(cr, [&](cairo_t* c) { ellipse(c, kMouth.cx + p[0], kMouth.cy + p[1], p[2], p[2] * 1.1); },
                   hex(0x7cc8ff), 2, 1.5);
            flat(cr, [&](cairo_t* c) { ellipse(c, kMouth.cx + p[0] - 2, kMouth.cy + p[1] + 2, 2, 1.6); }, kWhite);
        }
    });

    // Makeup parts: eyes in every colour, and the painted layers.
    for (int n = 1; n <= art::kEyeColours; ++n) {
        if (n == 1) continue;  // "4/1.png" is the lipstick's dragged copy
        RGB c = eyeColour(n);
        addBoxPicture(reg, art::eyePicture(n), kEyes, [c](cairo_t* cr) { paintEyes(cr, c); });
    }
    for (const art::MakeupTool& t : art::makeupTools()) {
        // The tool's part decides the box, so tools for one part make layers of one size that can
        // replace each other in place; a part not listed gets the lids.
        Box box = t.part == "meimao"           ? kBrows
                  : t.part == "mouth"          ? kMouth
                  : t.part == "yanxian"        ? kLiner
                  : t.part == "jiemaotouming"  ? kLashes
                  : t.part == "saihong"        ? kCheeks
                                               : kLids;
        // The starting picture may already be registered, by the care layers above or by another
        // tool, and is then kept. A new one for the mouth shows lightly coloured lips; for other
        // parts it is empty.
        if (!reg.has(t.init)) {
            if (t.part == "mouth")
                addBoxPicture(reg, t.init, box, [](cairo_t* cr) { paintLips(cr, lipColour(0), 0.2, false); });
            else
                addBoxPicture(reg, t.init, box, [](cairo_t*) {});
        }
        for (int v : t.values) {
            std::string name = t.draw(v);
            if (reg.has(name)) continue;
            // A node that matches no branch below would leave this empty, and calling an empty
            // std::function throws, so a new tool needs its own branch.
            std::function<void(cairo_t*)> paint;
            const std::string& n = t.node;
            if (n == "bi1" || n == "bi2" || n == "bi3") {
                int style = n == "bi1" ? 1 : n == "bi2" ? 2 : 3;
                paint = [=](cairo_t* cr) { paintBrows(cr, browColour(v), style, 1.0); };
            } else if (n == "kouhong1") {
                paint = [=](cairo_t* cr) { paintLips(cr, lipColour(v), 0.4, false); };
            } else if (n == "yanyingshua") {
                paint = [=](cairo_t* cr) { paintLidWash(cr, shadowColour(v)); };
            } else if (n == "yanying") {
                paint = [=](cairo_t* cr) { paintWing(cr, shadowColour(v)); };
            } else if (n == "yanxian") {
                paint = [=](cairo_t* cr) {
                    // Values up to 1 leave the layer empty; colours start at 2.
                    if (v > 1) paintLiner(cr, linerColour(v));
                };
            } else if (n.rfind("jiemaogao", 0) == 0) {
                // The node's last character is the style digit, so jiemaogao2 gives 2. Value 0 is
                // an empty layer for style 1 but the first colour for the other styles.
                int style = n.back() - '0';
                bool erase = style == 1 && v == 0;
                paint = [=](cairo_t* cr) {
                    if (!erase) paintLashes(cr, lashColour(v), style);
                };
            } else if (n == "saihongshua") {
                paint = [=](cairo_t* cr) { paintBlushSoft(cr, blushColour(v)); };
            } else if (n == "saihong") {
                paint = [=](cairo_t* cr) {
                    // Here 0 means an empty layer, unlike the soft blush, where it is the first
                    // colour.
                    if (v > 0) paintBlushSweep(cr, blushColour(v));
                };
            }
            addBoxPicture(reg, name, box, paint);
        }
    }
}

}  // namespace mivo::artgen

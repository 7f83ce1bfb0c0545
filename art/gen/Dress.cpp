// The dress-up girl without a face of her own, and every item she can wear, each drawn for the one
// centre of its holder under "girl"; the strip icons are the worn pictures shrunk onto a plate.
#include <cmath>
#include <functional>

#include "Art.h"
#include "ArtContract.h"

namespace mivo::artgen {

using namespace geo;
namespace {


// Draws the wearable items in the girl's y-up space and registers them as worn pictures, icons and
// tray badges. paintWorn picks a painter by category number, and the painters derive style and
// colour from the item index by remainders, so a non-negative index of any size gives a drawing.
// addDressPictures hands painters to the registry, which keeps them until a picture is rendered;
// they therefore hold copies of the category and index. Icons and badges call the same painters,
// through paintFitted or a scaled rootSpace, so a change to an item's shape reaches them too.
const uint32_t kPalette[8] = {0xff8ab8, 0x9ad0f8, 0xb8e8a0, 0xc8a8f0, 0xffc870, 0xff8a80, 0x8ae0d0, 0xfff0a0};
// The double remainder keeps the index in 0 to 7 for negative input as well: -1 gives 7, and 9
// gives 1.
RGB pal(int i) { return hex(kPalette[((i % 8) + 8) % 8]); }

// Draws `paint` (in the girl's y-up space) centred in the box (x, y, w, h) of a y-down picture,
// scaled to fill it up to `maxScale`: small items (shoes, earrings, a bow) then read on their icons
// however little of her space they cover.
void paintFitted(cairo_t* cr, double x, double y, double w, double h, double maxScale,
                 const std::function<void(cairo_t*)>& paint) {
    // An unbounded recording surface keeps the drawing commands, so the ink can be measured before
    // it is placed and the replay at another scale stays sharp.
    cairo_surface_t* rec = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    cairo_t* r = cairo_create(rec);
    cairo_scale(r, 1, -1);
    paint(r);
    cairo_destroy(r);
    double ex = 0, ey = 0, ew = 0, eh = 0;
    cairo_recording_surface_ink_extents(rec, &ex, &ey, &ew, &eh);
    // A painter that leaves no ink has zero extents; skipping the replay avoids dividing by them.
    if (ew > 0 && eh > 0) {
        // The tighter side decides and maxScale caps it: ink of 200 x 50 in an 80 x 80 box gives
        // min(0.4, 1.6, 3) = 0.4.
        double s = std::fmin(std::fmin(w / ew, h / eh), maxScale);
        cairo_save(cr);
        cairo_translate(cr, x + w / 2, y + h / 2);
        cairo_scale(cr, s, s);
        // Together with the two calls above, this moves the ink's centre to the origin, scales it
        // there and sets it on the middle of the box. The extents need not start at zero, so ex
        // and ey have to take part.
        cairo_translate(cr, -(ex + ew / 2), -(ey + eh / 2));
        cairo_set_source_surface(cr, rec, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    cairo_surface_destroy(rec);
}

// Shoes, headwear and earrings are shown fitted to their icons; the rest at the scale of their box.
bool fittedIcon(int category) { return category == 1 || category == 2 || category == 3; }
const uint32_t kHairColours[4] = {0x8a5236, 0x3a2a30, 0xf0c060, 0xd86a9a};

// Separate cycles make the variety: i % 6 is the cut, (i / 6) % 4 the print and i + i / 8 the
// colour. Item 13 gets cut 1, print 2 and colour 14 % 8 = 6; item 24 repeats the cut and print of
// item 0 but takes colour 27 % 8 = 3.
void paintDressItem(cairo_t* cr, int i) {
    int style = i % 6, pattern = (i / 6) % 4;
    RGB c = pal(i + i / 8);
    // y grows upward, so a smaller hem value is a longer dress: cuts 1 and 2 reach down to 262,
    // cut 3 stops at 370. flare is the half width at the hem, so cut 1 spans x 70 to 350 around
    // the centre 210.
    double hem = style == 1 || style == 2 ? 262 : style == 3 ? 370 : 320;
    double flare = style == 1 ? 140 : style == 2 ? 70 : style == 3 ? 120 : style == 5 ? 120 : 105;
    // The outline runs from the left shoulder along the neckline, down the right side, along the
    // hem and back up. It is a function because it is both shaded and used as the clip, and the
    // two have to agree.
    auto body = [=](cairo_t* k) {
        cairo_move_to(k, 150, 660);
        cairo_curve_to(k, 170, 672, 250, 672, 270, 660);
        cairo_curve_to(k, 262, 600, 250, 540, 254, 480);
        if (style == 2) {
            cairo_curve_to(k, 262, 400, 250, 330, 210 + flare, hem);
        } else {
            cairo_curve_to(k, 280, 430, 210 + flare * 0.9, 380, 210 + flare, hem);
        }
        cairo_curve_to(k, 260, hem - 14, 160, hem - 14, 210 - flare, hem);
        if (style == 2) {
            cairo_curve_to(k, 170, 330, 158, 400, 166, 480);
        } else {
            cairo_curve_to(k, 210 - flare * 0.9, 380, 140, 430, 166, 480);
        }
        cairo_curve_to(k, 170, 540, 158, 600, 150, 660);
        cairo_close_path(k);
    };
    shaded(cr, body, c, 10, 3);
    cairo_save(cr);
    // cairo_save does not cover the path, so the clip starts from an empty one; anything left over
    // would widen it. Within the clip the prints may overrun the dress, and print 0 leaves it
    // plain.
    cairo_new_path(cr);
    body(cr);
    cairo_clip(cr);
    if (pattern == 1)
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 10; ++x)
                flat(cr, [=](cairo_t* k) { ellipse(k, 60 + x * 32 + (y % 2) * 16, 250 + y * 32, 6, 6); }, kWhite,
                     0.8);
    if (pattern == 2)
        for (int y = 0; y < 14; ++y)
            flat(cr, [=](cairo_t* k) { cairo_rectangle(k, 0, 250 + y * 32, 420, 12); }, light(c, 0.5), 0.9);
    if (pattern == 3)
        for (int x = 0; x < 12; ++x)
            flat(cr, [=](cairo_t* k) { starPath(k, 70 + x * 26, 300 + (x % 3) * 40, 9, 4, 5); }, hex(0xfff8c0), 0.95);
    // Belt and tier lines come after the print so that they lie on top of it, and before the
    // restore so that they end at the dress's edge. The tiers are at y 470, 418 and 366, above
    // this cut's hem at 320.
    if (style == 4) flat(cr, [](cairo_t* k) { cairo_rectangle(k, 0, 560, 420, 22); }, dark(c, 0.25));
    if (style == 5)
        for (int t = 0; t < 3; ++t)
            stroke(cr, [=](cairo_t* k) {
                double y = 470 - t * 52;
                cairo_move_to(k, 100, y);
                cairo_curve_to(k, 160, y - 14, 260, y - 14, 320, y);
            }, dark(c, 0.2), 4);
    cairo_restore(cr);
    flat(cr, [=](cairo_t* k) { heartPath(k, 210, 630, 12); }, light(c, 0.6));
}

// The pair is mirrored by s, -1 for the left foot and 1 for the right, with centres at x 186 and
// 234; offsets multiplied by s point away from the middle. The boot shaft is drawn before the
// foot, so the foot overlaps its lower end.
void paintShoes(cairo_t* cr, int i) {
    // Without the i / 8 below, pairs 0 and 8 would both be style 0 in colour 1; with it pair 8
    // takes 26 % 8 = 2.
    int style = i % 4;
    // The colour steps once more every eight pairs, so that no two pairs share style and colour.
    RGB c = pal(i * 3 + 1 + i / 8);
    for (int s = -1; s <= 1; s += 2) {
        double x = 210 + s * 24;
        if (style == 2) shaded(cr, [=](cairo_t* k) { roundRect(k, x - 15, 40, 30, 84, 12); }, c, 4, 3);
        if (style == 1)
            shaded(cr, [=](cairo_t* k) { cairo_rectangle(k, x - s * 14 - 4, 12, 8, 26); }, dark(c, 0.25), 2, 2.5);
        shaded(cr, [=](cairo_t* k) { ellipse(k, x + s * 8, 36, 24, style == 1 ? 12 : 16); }, c, 4, 3);
        if (style == 3) flat(cr, [=](cairo_t* k) { roundRect(k, x + s * 8 - 24, 20, 48, 8, 4); }, kWhite);
        if (style == 0 || style == 1)
            stroke(cr, [=](cairo_t* k) {
                cairo_move_to(k, x - 10, 50);
                cairo_line_to(k, x + 10, 50);
            }, dark(c, 0.3), 4);
        flat(cr, [=](cairo_t* k) { heartPath(k, x + s * 16, 40, 5); }, light(c, 0.6));
    }
}

// The step of 5 shares no factor with the palette's 8 entries, so eight items in a row get eight
// different colours. The tiara uses its colour for the stone alone, and the flower crown ignores
// it.
void paintHeadwear(cairo_t* cr, int i) {
    RGB c = pal(i * 5 + 2);
    double cx = 210, y = 915;
    switch (i % 6) {
        case 0:  // tiara
            shaded(cr, [=](cairo_t* k) {
                cairo_move_to(k, cx - 80, y);
                cairo_line_to(k, cx - 60, y + 40);
                cairo_line_to(k, cx - 30, y + 20);
                cairo_line_to(k, cx, y + 70);
                cairo_line_to(k, cx + 30, y + 20);
                cairo_line_to(k, cx + 60, y + 40);
                cairo_line_to(k, cx + 80, y);
                cairo_close_path(k);
            }, hex(0xf8d870), 5, 3);
            flat(cr, [=](cairo_t* k) { ellipse(k, cx, y + 32, 10, 12); }, c);
            break;
        case 1:  // bow
            for (int s = -1; s <= 1; s += 2)
                shaded(cr, [=](cairo_t* k) {
                    cairo_move_to(k, cx + 40, y + 40);
                    cairo_line_to(k, cx + 40 + s * 54, y + 72);
                    cairo_line_to(k, cx + 40 + s * 54, y + 8);
                    cairo_close_path(k);
                }, c, 5, 3);
            shaded(cr, [=](cairo_t* k) { ellipse(k, cx + 40, y + 40, 14, 14); }, dark(c, 0.1), 3, 3);
            break;
        case 2:  // flower crown
            for (int f = 0; f < 7; ++f) {
                // The flowers go from 0.15 pi to 0.85 pi along a flattened arch: f = 0 lies near x
                // 130 and f = 3 at the top, (210, 945). The petal step of 1.256 is about a fifth
                // of a turn.
                double a = M_PI * (0.15 + f * 0.7 / 6);
                double fx = cx - 90 * std::cos(a), fy = y - 40 + 70 * std::sin(a);
                for (int p = 0; p < 5; ++p)
                    shaded(cr, [=](cairo_t* k) {
                        ellipse(k, fx + 10 * std::cos(p * 1.256), fy + 10 * std::sin(p * 1.256), 9, 9);
                    }, pal(f * 2), 2, 2);
                flat(cr, [=](cairo_t* k) { ellipse(k, fx, fy, 6, 6); }, hex(0xfff070));
            }
            break;
        case 3:  // beret
            shaded(cr, [=](cairo_t* k) { ellipse(k, cx + 10, y + 40, 100, 40); }, c, 6, 3);
            shaded(cr, [=](cairo_t* k) { ellipse(k, cx + 10, y + 84, 10, 8); }, dark(c, 0.2), 2, 3);
            break;
        case 4:  // headband with a big flower
            stroke(cr, [=](cairo_t* k) {
                // Angles grow counterclockwise because y points up, so this arc passes over the
                // head and not under it.
                cairo_arc(k, cx, y - 60, 100, M_PI * 0.15, M_PI * 0.85);
            }, c, 14);
            for (int p = 0; p < 6; ++p)
                shaded(cr, [=](cairo_t* k) {
                    ellipse(k, cx - 60 + 16 * std::cos(p * 1.047), y + 10 + 16 * std::sin(p * 1.047), 14, 14);
                }, light(c, 0.3), 2, 2);
            break;
        default:  // cat ears
            for (int s = -1; s <= 1; s += 2)
                shaded(cr, [=](cairo_t* k) {
                    cairo_move_to(k, cx + s * 40, y);
                    cairo_line_to(k, cx + s * 78, y + 70);
                    cairo_line_to(k, cx + s * 92, y - 6);
                    cairo_close_path(k);
                }, c, 4, 3);
            stroke(cr, [=](cairo_t* k) { cairo_arc(k, cx, y - 70, 100, M_PI * 0.2, M_PI * 0.8); }, dark(c, 0.3), 8);
    }
}

// Both earrings hang from lobes at (128, 770) and (292, 770). The icon and badge code crops around
// these two points, so moving them means moving the boxes there as well.
void paintEarrings(cairo_t* cr, int i) {
    RGB c = pal(i * 3 + 5);
    for (int s = -1; s <= 1; s += 2) {
        double x = 210 + s * 82, y = 770;
        switch (i % 6) {
            case 0: shaded(cr, [=](cairo_t* k) { ellipse(k, x, y, 8, 8); }, c, 2, 2.5); break;
            case 1: stroke(cr, [=](cairo_t* k) { ellipse(k, x, y - 18, 16, 18); }, hex(0xf8d060), 5); break;
            case 2:
                stroke(cr, [=](cairo_t* k) {
                    cairo_move_to(k, x, y);
                    cairo_line_to(k, x, y - 30);
                }, hex(0xf8d060), 3);
                shaded(cr, [=](cairo_t* k) { ellipse(k, x, y - 44, 10, 15); }, c, 3, 2.5);
                break;
            case 3: shaded(cr, [=](cairo_t* k) { starPath(k, x, y - 16, 18, 8, 5); }, hex(0xfff070), 3, 2.5); break;
            case 4: shaded(cr, [=](cairo_t* k) { heartPath(k, x, y - 16, 14); }, c, 3, 2.5); break;
            default:
                for (int p = 0; p < 3; ++p)
                    shaded(cr, [=](cairo_t* k) { ellipse(k, x, y - p * 20, 8, 8); }, kWhite, 2, 2);
        }
    }
}

// The chain hangs to about y 664 at its middle, so pendants centred at 648 meet its lowest point.
// Style 5 has a row of pearls instead; its indices 5, 11, 17 are odd, so the pearls get the white
// chain.
void paintNecklace(cairo_t* cr, int i) {
    RGB c = pal(i * 2 + 3);
    stroke(cr, [](cairo_t* k) {
        cairo_move_to(k, 168, 708);
        cairo_curve_to(k, 180, 650, 240, 650, 252, 708);
    }, i % 2 ? kWhite : hex(0xf8d060), 5);
    if (i % 6 == 5)
        for (int p = 0; p < 9; ++p) {
            double t = p / 8.0;
            double x = 168 + 84 * t, y = 708 - 170 * t * (1 - t) * 0.9;
            shaded(cr, [=](cairo_t* k) { ellipse(k, x, y, 6, 6); }, kWhite, 2, 2);
        }
    double py = 648;
    switch (i % 6) {
        case 0: shaded(cr, [=](cairo_t* k) { heartPath(k, 210, py, 16); }, c, 3, 2.5); break;
        case 1: shaded(cr, [=](cairo_t* k) { starPath(k, 210, py, 20, 9, 5); }, hex(0xfff070), 3, 2.5); break;
        case 2: shaded(cr, [=](cairo_t* k) { ellipse(k, 210, py, 12, 16); }, c, 3, 2.5); break;
        case 3:
            shaded(cr, [=](cairo_t* k) {
                cairo_move_to(k, 210, py - 20);
                cairo_line_to(k, 226, py);
                cairo_line_to(k, 210, py + 16);
                cairo_line_to(k, 194, py);
                cairo_close_path(k);
            }, hex(0xa8e8ff), 3, 2.5);
            break;
        case 4:
            for (int p = 0; p < 5; ++p)
                shaded(cr, [=](cairo_t* k) { ellipse(k, 210 + 12 * std::cos(p * 1.256), py + 12 * std::sin(p * 1.256),
                                                     9, 9); }, c, 2, 2);
            break;
        default: break;
    }
}

// Item 0 bypasses the cycles. For the others i % 4 is the shape and (i / 4) % 4 the colour, so
// item 6 has twin tails in colour 1 and item 17 repeats item 1.
void paintHairFront(cairo_t* cr, int i) {
    if (i == 0) {  // her own default hairstyle, as every screen shows it
        inHeadSpace(cr, paintDefaultHairFront);
        return;
    }
    int style = i % 4;
    RGB c = hex(kHairColours[(i / 4) % 4]);
    double cx = 210;
    // The tails go first so that the cap of hair drawn next covers their roots.
    if (style == 2)  // twin tails
        for (int s = -1; s <= 1; s += 2)
            shaded(cr, [=](cairo_t* k) {
                cairo_move_to(k, cx + s * 80, 900);
                cairo_curve_to(k, cx + s * 160, 880, cx + s * 150, 720, cx + s * 120, 660);
                cairo_curve_to(k, cx + s * 110, 720, cx + s * 110, 820, cx + s * 76, 860);
                cairo_close_path(k);
            }, c, 8, 3);
    // Height at which the side locks end, lower being longer: style 0 falls to 690, styles 2 and 3
    // stop at 800.
    double side = style == 0 ? 690 : style == 1 ? 760 : 800;
    shaded(cr, [=](cairo_t* k) {
        // One closed band: up the left side, over the crown at 992, down the right, then back
        // along the inner edge and the fringe. The return edge climbs to about 860 inside the
        // locks, which leaves the face open.
        cairo_move_to(k, cx - 92, side);
        cairo_curve_to(k, cx - 108, 900, cx - 70, 990, cx, 992);
        cairo_curve_to(k, cx + 70, 990, cx + 108, 900, cx + 92, side);
        cairo_curve_to(k, cx + 84, side + 10, cx + 78, side + 40, cx + 76, 860);
        cairo_curve_to(k, cx + 60, 880, cx + 40, 900, cx + 10, 898);
        cairo_curve_to(k, cx - 10, 880, cx - 20, 868, cx - 30, 862);
        cairo_curve_to(k, cx - 50, 870, cx - 66, 880, cx - 76, 862);
        cairo_curve_to(k, cx - 78, side + 40, cx - 84, side + 10, cx - 92, side);
        cairo_close_path(k);
    }, c, 10, 3);
    // Strands from the crown toward the ends, in the hair's shadow tone.
    for (int s = -1; s <= 1; s += 2)
        for (int t = 0; t < 2; ++t)
            stroke(cr, [=](cairo_t* k) {
                cairo_move_to(k, cx + s * (20 + t * 30), 980 - t * 8);
                cairo_curve_to(k, cx + s * (60 + t * 20), 960, cx + s * (84 + t * 2), 900 - t * 20,
                               cx + s * (80 + t * 2), side + 30 + t * 40);
            }, dark(c, 0.2), 3, 0.9);
    if (style == 3) shaded(cr, [=](cairo_t* k) { ellipse(k, cx, 1000 - 8, 44, 22); }, dark(c, 0.05), 6, 3);
    stroke(cr, [=](cairo_t* k) {
        cairo_move_to(k, cx - 50, 960);
        cairo_curve_to(k, cx - 30, 975, cx + 10, 978, cx + 30, 970);
    }, light(c, 0.4), 5, 0.8);
}

}  // namespace

// Numbers 1 to 7 choose the painter and any other draws nothing. The boxes and tests in
// addDressPictures rely on the same numbering, so the two must change together.
void paintWorn(cairo_t* cr, int category, int item) {
    switch (category) {
        case 1: paintShoes(cr, item); break;
        case 2: paintHeadwear(cr, item); break;
        case 3: paintEarrings(cr, item); break;
        case 4: paintDressItem(cr, item); break;
        case 5: paintNecklace(cr, item); break;
        case 6: paintHairFront(cr, item); break;
        case 7: {
            // Held items are drawn for a hand at (327, 420) and moved onto the hand.
            cairo_save(cr);
            // Point (340, 430) of an item's drawing lands on the centre of kHand. The breaks below
            // leave just the inner switch, so the restore still runs and the shift does not leak
            // out.
            cairo_translate(cr, kHand.cx - 340, kHand.cy - 430);
            RGB c = pal(item * 3);
            switch (item % 6) {
                case 0:  // bouquet
                    for (int f = 0; f < 5; ++f)
                        shaded(cr, [=](cairo_t* k) { ellipse(k, 326 + (f % 3) * 16, 480 + (f / 3) * 18, 14, 14); },
                               pal(f * 3), 3, 2.5);
                    shaded(cr, [](cairo_t* k) {
                        cairo_move_to(k, 314, 470);
                        cairo_line_to(k, 366, 470);
                        cairo_line_to(k, 340, 400);
                        cairo_close_path(k);
                    }, hex(0xb8e8a0), 4, 3);
                    break;
                case 1:  // handbag
                    stroke(cr, [](cairo_t* k) { cairo_arc(k, 340, 420, 24, 0, M_PI); }, hex(0x8a5a3a), 5);
                    shaded(cr, [=](cairo_t* k) { roundRect(k, 304, 340, 72, 64, 14); }, c, 6, 3);
                    break;
                case 2:  // wand
                    stroke(cr, [](cairo_t* k) {
                        cairo_move_to(k, 330, 360);
                        cairo_line_to(k, 350, 500);
                    }, hex(0xf0e0ff), 7);
                    shaded(cr, [](cairo_t* k) { starPath(k, 352, 508, 28, 12, 5); }, hex(0xfff070), 4, 3);
                    break;
                case 3:  // balloon
                    stroke(cr, [](cairo_t* k) {
                        cairo_move_to(k, 330, 420);
                        cairo_curve_to(k, 350, 460, 320, 480, 345, 500);
                    }, kInk, 2);
                    shaded(cr, [=](cairo_t* k) { ellipse(k, 350, 505, 30, 26); }, c, 6, 3);
                    break;
                case 4:  // fan
                    shaded(cr, [=](cairo_t* k) {
                        cairo_move_to(k, 330, 420);
                        // The move to the pivot matters: cairo_arc joins the current point to the
                        // arc's start, and closing the path adds the fan's other straight edge.
                        cairo_arc(k, 330, 420, 90, -M_PI * 0.1 + M_PI * 0.25, M_PI * 0.55);
                        cairo_close_path(k);
                    }, c, 6, 3);
                    break;
                default:  // ice cream
                    shaded(cr, [](cairo_t* k) {
                        cairo_move_to(k, 316, 470);
                        cairo_line_to(k, 364, 470);
                        cairo_line_to(k, 340, 380);
                        cairo_close_path(k);
                    }, hex(0xf0c070), 4, 3);
                    shaded(cr, [=](cairo_t* k) { ellipse(k, 340, 486, 28, 24); }, c, 5, 3);
            }
            cairo_restore(cr);
            break;
        }
    }
}

void addDressPictures(Registry& reg) {
    reg.add("6/body.png", (int)kGirlW, (int)kGirlH, [](cairo_t* cr, int w, int h) {
        rootSpace(cr, kGirlW / 2, kGirlH / 2, w, h);
        paintGirlBody(cr);
    });
    addBoxPicture(reg, "6/face_default.png", kFace, [](cairo_t* cr) { paintDefaultFace(cr); }, kFaceScale);
    addBoxPicture(reg, "6/TF_back_0.png", kHairBack0, [](cairo_t* cr) { paintHairBack(cr, 0); });
    addBoxPicture(reg, "6/TF_back_8.png", kHairBack8, [](cairo_t* cr) { paintHairBack(cr, 8); });

    for (const art::DressCategory& c : art::dressCategories()) {
        // Categories 1 to 6 have their own box and any other id gets the hand box, so a new
        // category needs an entry here and in the badge loop below.
        Box box = c.id == 1 ? kShoe : c.id == 2 ? kHeadwear : c.id == 3 ? kEarring : c.id == 4 ? kDress
                  : c.id == 5 ? kNeck : c.id == 6 ? kHair : kHand;
        // The painters may run after this loop has moved on, so they capture the id by value and
        // not the loop's reference.
        int cat = c.id;
        for (int i = 0; i < c.count; ++i) {
            addBoxPicture(reg, c.worn(i), box, [cat, i](cairo_t* cr) { paintWorn(cr, cat, i); });
            // Earrings are shown one at a time, large enough to tell apart.
            Box view = cat == 3 ? Box{292, 748, 64, 84} : box;
            reg.add(c.icon(i), 120, 120, [cat, i, view](cairo_t* cr, int w, int h) {
                shaded(cr, [&](cairo_t* k) { roundRect(k, 6, 6, w - 12.0, h - 12.0, 26); }, hex(0xfff4f8), 5, 3);
                roundRect(cr, 6, 6, w - 12.0, h - 12.0, 26);  // what lies beyond the plate stays hidden
                // The clip is set while coordinates are still pixels; after rootSpace the same
                // numbers would mean the girl's units.
                cairo_clip(cr);
                if (fittedIcon(cat)) {
                    // One earring of the pair, the whole pair of shoes, the headwear alone.
                    paintFitted(cr, 20, 20, w - 40.0, h - 40.0, 3.0, [cat, i, view](cairo_t* k) {
                        // Cropping within the recording keeps the left earring, at x 128, out of
                        // the measured ink, since the view spans x 260 to 324. Otherwise the pair
                        // would be fitted together with the wide gap between them.
                        if (cat == 3) {
                            cairo_rectangle(k, view.cx - view.w / 2, view.cy - view.h / 2, view.w, view.h);
                            cairo_clip(k);
                        }
                        paintWorn(k, cat, i);
                    });
                    return;
                }
                // The box is fitted to 96 of the 120 pixels, which leaves at least 12 clear on
                // each side: a box of 192 x 96 gets min(0.5, 1) = 0.5.
                double s = std::fmin(96 / view.w, 96 / view.h);
                rootSpace(cr, view.cx, view.cy, w, h, s);
                if (cat == 6 && i == 0) paintHairBack(cr, 0);  // her own long hair, shown whole
                if (cat == 3 || cat == 6 || cat == 2) {
                    // Items worn on the head are shown on a little head so their shape reads.
                    flat(cr, [](cairo_t* k) { ellipse(k, 210, 800, 76, 94); }, kSkin, cat == 6 ? 1.0 : 0.0);
                }
                paintWorn(cr, cat, i);
            });
        }
    }
    // Tray buttons: a round badge showing the first item of the category.
    for (const art::DressCategory& c : art::dressCategories()) {
        Box box = c.id == 1 ? kShoe : c.id == 2 ? kHeadwear : c.id == 3 ? kEarring : c.id == 4 ? kDress
                  : c.id == 5 ? kNeck : c.id == 6 ? kHair : kHand;
        int cat = c.id;
        reg.add("5/btn_" + c.button + ".png", 130, 130, [cat, box](cairo_t* cr, int w, int h) {
            shaded(cr, [&](cairo_t* k) { ellipse(k, w / 2.0, h / 2.0, 60, 60); }, pal(cat * 3 + 1), 7, 4);
            flat(cr, [&](cairo_t* k) { ellipse(k, w / 2.0, h / 2.0, 48, 48); }, kWhite, 0.85);
            ellipse(cr, w / 2.0, h / 2.0, 62, 62);
            cairo_clip(cr);
            if (cat == 3 || cat == 1) {
                // The pair of earrings drawn close together, or the pair of shoes, filling the disc.
                paintFitted(cr, w / 2.0 - 36, h / 2.0 - 36, 72, 72, 4.0, [cat](cairo_t* k) {
                    if (cat == 1) {
                        paintWorn(k, 1, 1);
                        return;
                    }
                    for (int side = 0; side < 2; ++side) {
                        // paintWorn draws both earrings each time, so the clip picks one and the
                        // shift brings it in: the left goes from x 128 to 188, the right from 292
                        // to 232. Saving per side keeps the first clip from cutting off the
                        // second.
                        cairo_save(k);
                        // Each ear's earring, clipped from its side and moved beside the other.
                        cairo_translate(k, side ? -60 : 60, 0);
                        cairo_rectangle(k, side ? 250 : 86, 700, 84, 100);
                        cairo_clip(k);
                        paintWorn(k, 3, 1);
                        cairo_restore(k);
                    }
                });
                return;
            }
            // Headwear is drawn a quarter larger than the 96 pixel fit, up to 120 of the 130
            // pixels, and the disc clip trims any excess.
            double s = std::fmin(96 / box.w, 96 / box.h) * (cat == 3 || cat == 2 ? 1.25 : 1.0);
            rootSpace(cr, box.cx, box.cy, w, h, s);
            paintWorn(cr, cat, cat == 2 ? 0 : 1);
        });
    }
}

}  // namespace mivo::artgen

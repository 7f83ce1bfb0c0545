// Tool pictures: the face-care tools, the makeup tools with their colour tips, the swatches, and
// the tray furniture (basin, boxes, lens case, shadows). Every tool's working end is drawn where
// the game's code applies it (see art-direction.md).
#include <cmath>
#include <map>

#include "Art.h"
#include "ArtContract.h"

namespace mivo::artgen {
namespace {

std::string num(int n) { return std::to_string(n); }

// A stick along the axis from (x0, y0) to (x1, y1), width w, y-down pixel space.
void stickPath(cairo_t* cr, double x0, double y0, double x1, double y1, double w0, double w1, double r = 0) {
    // The outline is built from the unit normal, w0 wide at the start and w1 wide at the end. With
    // r above 0 only the far end is rounded, bulging 0.75 * r past (x1, y1), so r = 8 adds 6
    // pixels. The two points must differ, since l is a divisor.
    double dx = x1 - x0, dy = y1 - y0, l = std::hypot(dx, dy);
    double nx = -dy / l, ny = dx / l;
    cairo_move_to(cr, x0 + nx * w0 / 2, y0 + ny * w0 / 2);
    cairo_line_to(cr, x1 + nx * w1 / 2, y1 + ny * w1 / 2);
    if (r > 0)
        cairo_curve_to(cr, x1 + nx * w1 / 2 + dx / l * r, y1 + ny * w1 / 2 + dy / l * r,
                       x1 - nx * w1 / 2 + dx / l * r, y1 - ny * w1 / 2 + dy / l * r, x1 - nx * w1 / 2,
                       y1 - ny * w1 / 2);
    else
        cairo_line_to(cr, x1 - nx * w1 / 2, y1 - ny * w1 / 2);
    cairo_line_to(cr, x0 - nx * w0 / 2, y0 - ny * w0 / 2);
    cairo_close_path(cr);
}

// Lets a tool be laid out by distance along its length instead of raw coordinates. t is in pixels
// from the start and n is a sideways offset; for a direction of (1, 0), a positive n moves down,
// because y grows downwards.
struct Axis {
    double x, y, dx, dy;  // start point and unit direction
    double px(double t, double n = 0) const { return x + dx * t - dy * n; }
    double py(double t, double n = 0) const { return y + dy * t + dx * n; }
};
// The two points must not coincide, because the direction is divided by their distance. The end
// point only sets the direction, so segments may stop short of it or run past it.
Axis axis(double x0, double y0, double x1, double y1) {
    double l = std::hypot(x1 - x0, y1 - y0);
    return {x0, y0, (x1 - x0) / l, (y1 - y0) / l};
}

// Draws the stretch of the axis from t0 to t1, with widths w0 and w1 at those ends. Calls are made
// from the tip outwards, and where pieces overlap the later one covers the earlier, so their order
// matters.
void seg(cairo_t* cr, const Axis& a, double t0, double t1, double w0, double w1, RGB c, double r = 0) {
    shaded(cr, [&](cairo_t* k) { stickPath(k, a.px(t0), a.py(t0), a.px(t1), a.py(t1), w0, w1, r); }, c, 4, 3);
}

void fluffyHead(cairo_t* cr, double cx, double cy, double r, RGB c) {
    shaded(cr, [&](cairo_t* k) {
        cairo_new_sub_path(k);
        for (int i = 0; i <= 12; ++i) {
            double a = i * 2 * M_PI / 12;
            // Odd steps pull the radius in to 0.9, which gives six points and six shallow notches.
            // Step 12 is even and lands on the angle of step 0, so the outline meets itself before
            // it is closed.
            double rr = r * (i % 2 ? 0.9 : 1.0);
            if (i == 0)
                cairo_move_to(k, cx + rr * std::cos(a), cy + rr * std::sin(a));
            else
                cairo_line_to(k, cx + rr * std::cos(a), cy + rr * std::sin(a));
        }
        cairo_close_path(k);
    }, c, 5, 3);
}

// Three layers from back to front: pale rim, colour, highlight. On a 100 by 100 picture the rim
// has radius 44 and the colour 34. Both sides must exceed 32 pixels, or the colour ellipse has no
// positive radius.
void swatchDisc(cairo_t* cr, int w, int h, RGB c) {
    shaded(cr, [&](cairo_t* k) { ellipse(k, w / 2.0, h / 2.0, w / 2.0 - 6, h / 2.0 - 6); }, hex(0xfff4f8), 5, 3);
    shaded(cr, [&](cairo_t* k) { ellipse(k, w / 2.0, h / 2.0, w / 2.0 - 16, h / 2.0 - 16); }, c, 6, 2.5);
    flat(cr, [&](cairo_t* k) { ellipse(k, w * 0.38, h * 0.36, w * 0.1, h * 0.06); }, kWhite, 0.7);
}

void pencil(Registry& reg, const std::string& name, int h, double tipX, double tipY, RGB body) {
    reg.add(name, 100, h, [=](cairo_t* cr, int w, int hh) {
        // tipY counts up from the bottom edge while drawing counts down from the top, hence the
        // flip: 219.22 in a 230 high picture becomes 10.78. The first 24 pixels after the tip stay
        // empty, leaving room for the separate colour tip made by tipCone.
        double px = tipX, py = hh - tipY;
        Axis a = axis(px, py, w - 14, hh - 10);
        seg(cr, a, 24, 44, 8, 26, hex(0xf2d2a8));  // sharpened wood cone
        // The body runs to 20 pixels before the end of the axis, and the next segment fills those
        // 20 with the pink end cap. Both lengths are recomputed from the same end point, so they
        // have to change together.
        seg(cr, a, 44, std::hypot(w - 14 - px, hh - 10 - py) - 20, 26, 26, body);
        seg(cr, a, std::hypot(w - 14 - px, hh - 10 - py) - 20, std::hypot(w - 14 - px, hh - 10 - py), 26, 26,
            hex(0xf4a8c0), 8);
    });
}

// A tip picture centred on its tool's tip: a cone pointing along -dir.
void tipCone(Registry& reg, const std::string& name, int w, int h, double dx, double dy, double len, double width,
             RGB c) {
    reg.add(name, w, h, [=](cairo_t* cr, int ww, int hh) {
        double cx = ww / 2.0, cy = hh / 2.0;
        // The cone is placed 55 percent behind and 45 percent ahead of the picture's centre. With
        // len 30, the point lies 16.5 pixels against the direction and the base 13.5 along it. dx
        // and dy must form a unit vector for these lengths to hold.
        double ax = cx - dx * len * 0.55, ay = cy - dy * len * 0.55;
        double bx = cx + dx * len * 0.45, by = cy + dy * len * 0.45;
        shaded(cr, [&](cairo_t* k) {
            cairo_move_to(k, ax, ay);
            cairo_line_to(k, bx - dy * width / 2, by + dx * width / 2);
            cairo_line_to(k, bx + dy * width / 2, by - dx * width / 2);
            cairo_close_path(k);
        }, c, 3, 2.5);
    });
}

// Draws the bowl first, then the rim ellipse over its flat top edge, then the optional water
// inside the rim. The bowl's curve goes only three quarters of the way to its control points, so
// at h = 150 the bottom is near y = 122.6, not 146.
void basin(cairo_t* cr, int w, int h, bool water) {
    shaded(cr, [&](cairo_t* k) {
        cairo_move_to(k, 8, h * 0.35);
        cairo_curve_to(k, 14, h - 4.0, w - 14.0, h - 4.0, w - 8.0, h * 0.35);
        cairo_close_path(k);
    }, hex(0xf8c8e0), 8, 3);
    shaded(cr, [&](cairo_t* k) { ellipse(k, w / 2.0, h * 0.35, w / 2.0 - 8, h * 0.16); }, hex(0xfbe0ee), 4, 3);
    if (water)
        shaded(cr, [&](cairo_t* k) { ellipse(k, w / 2.0, h * 0.37, w / 2.0 - 22, h * 0.1); }, hex(0x8ad0f8), 4, 2);
}

}  // namespace

// Registers the pictures with their sizes and painters. Order matters for the swatches: their loop
// skips any name already in the registry, so tool pictures that double as swatch icons have to be
// added before it. fitCutoutPictures expects these entries to exist when it runs.
void addToolPictures(Registry& reg) {
    // --- face care ---
    reg.add("3/_0066_1.png", 180, 220, [](cairo_t* cr, int, int) {
        // The nozzle opening is drawn at (10, 101), beside the hold point (0, 110) that
        // fitCutoutPictures lists for this picture. Moving the nozzle means checking that point
        // too.
        shaded(cr, [](cairo_t* k) { roundRect(k, 72, 120, 96, 96, 26); }, hex(0xa8dcf8), 8, 3);
        flat(cr, [](cairo_t* k) { roundRect(k, 84, 150, 72, 54, 16); }, hex(0x7ac0f0), 0.8);
        shaded(cr, [](cairo_t* k) { roundRect(k, 98, 104, 44, 22, 6); }, hex(0xf8f8ff), 3, 3);
        shaded(cr, [](cairo_t* k) { roundRect(k, 56, 66, 96, 42, 16); }, hex(0xff8ab8), 6, 3);
        shaded(cr, [](cairo_t* k) { roundRect(k, 8, 92, 56, 18, 7); }, hex(0xff8ab8), 3, 3);  // nozzle
        flat(cr, [](cairo_t* k) { ellipse(k, 10, 101, 4, 4); }, kInk);
        shaded(cr, [](cairo_t* k) { roundRect(k, 48, 104, 20, 52, 9); }, hex(0xe86a9a), 3, 3);  // trigger
    });
    reg.add("3/_0065_1.png", 170, 140, [](cairo_t* cr, int, int) {
        shaded(cr, [](cairo_t* k) { roundRect(k, 4, 14, 160, 120, 20); }, hex(0xb8ecd8), 8, 3);
        flat(cr, [](cairo_t* k) { cairo_rectangle(k, 6, 96, 156, 16); }, hex(0x8ad8b8));
        for (int i = 0; i < 6; ++i)
            stroke(cr, [=](cairo_t* k) {
                cairo_move_to(k, 20 + i * 24, 24);
                cairo_line_to(k, 20 + i * 24, 90);
            }, kWhite, 3, 0.6);
    });
    reg.add("3/mianmopu.png", 150, 150, [](cairo_t* cr, int, int) {
        // The handle starts 30 pixels from the bowl's centre, inside the bowl, and is painted
        // first so that the bowl hides the joint.
        Axis a = axis(75, 75, 144, 144);
        seg(cr, a, 30, 95, 16, 20, hex(0xc8a8f0), 8);
        shaded(cr, [](cairo_t* k) { ellipse(k, 75, 75, 50, 46); }, hex(0xfff0f6), 6, 3);
        flat(cr, [](cairo_t* k) { ellipse(k, 75, 75, 36, 32); }, hex(0xb8e8c8));
    });
    reg.add("3/_0056_1.png", 150, 120, [](cairo_t* cr, int, int) {
        // The narrow end sits by the top-left corner, matching this picture's hold point of (0,
        // 0); the pieces widen away from it.
        Axis a = axis(6, 6, 146, 116);
        seg(cr, a, 0, 22, 8, 14, kWhite);
        seg(cr, a, 22, 40, 22, 22, hex(0xc8a8f0));
        seg(cr, a, 40, 150, 34, 40, hex(0xfff0e0));
        label(cr, "EYE", 92, 72, 18, hex(0xc87ab0), kWhite, 0);
    });
    reg.add("3/_0061_1.png", 150, 150, [](cairo_t* cr, int, int) {
        Axis a = axis(3, 3, 146, 146);
        seg(cr, a, 0, 30, 4, 16, hex(0xf0f0f0));
        seg(cr, a, 30, 60, 22, 24, hex(0x7ac8f0));
        seg(cr, a, 60, 198, 26, 26, hex(0xf8f8ff), 10);
    });
    reg.add("3/_0063_1.png", 80, 80, [](cairo_t* cr, int, int) {
        Axis a = axis(10, 10, 76, 76);
        seg(cr, a, 10, 90, 6, 6, hex(0x9ad0f8), 3);
        shaded(cr, [](cairo_t* k) {
            // The rotation is in force only while the ellipse is added. Cairo keeps path points as
            // already transformed, so the tilt survives the restore while later drawing goes back
            // to plain coordinates.
            cairo_save(k);
            cairo_translate(k, 13, 13);
            cairo_rotate(k, M_PI / 4);
            ellipse(k, 0, 0, 14, 9);
            cairo_restore(k);
        }, kWhite, 2, 2.5);
    });
    // Returns a painter that copies the colour and the wet flag, since the arguments are gone once
    // this call returns.
    auto sponge = [](RGB c, bool wet) {
        return [=](cairo_t* cr, int w, int h) {
            shaded(cr, [&](cairo_t* k) { roundRect(k, 6, 8, w - 12.0, h - 14.0, 26); }, c, 8, 3);
            // The remainders scatter the pores in a fixed pattern instead of using random numbers,
            // so the picture is the same on every run. At w = 150 the x values start 26, 63, 100,
            // 27. The width must be above 40 and the height above 44 for the remainders to work.
            for (int i = 0; i < 9; ++i)
                flat(cr, [&](cairo_t* k) { ellipse(k, 26 + (i * 37) % (w - 40), 26 + (i * 23) % (h - 44), 6, 5); },
                     dark(c, 0.2));
            if (wet)
                for (int i = 0; i < 4; ++i)
                    shaded(cr, [&](cairo_t* k) { ellipse(k, 30 + i * 30, h - 20.0 - (i % 2) * 10, 6, 8); },
                           hex(0x9ad8ff), 2, 2);
        };
    };
    reg.add("3/_0052_1.png", 150, 110, sponge(hex(0xffe070), false));
    reg.add("3/_0051_1.png", 150, 110, sponge(hex(0x9ad8e8), true));
    reg.add("3/_0014_1.png", 160, 140, sponge(hex(0xffa8c8), false));
    reg.add("3/_0044_1.png", 200, 150, [](cairo_t* cr, int, int) {
        // The working end starts near the left edge at y = 70, level with the hold point (0, 70)
        // in fitCutoutPictures, and the handle runs down to the right.
        Axis a = axis(6, 70, 192, 144);
        seg(cr, a, 0, 40, 30, 34, hex(0xf8a0b0), 14);
        seg(cr, a, 40, 66, 42, 42, hex(0xf8e0a0));
        seg(cr, a, 66, 196, 42, 44, hex(0x9ad8b0), 10);
    });
    reg.add("3/_0043_1.png", 200, 150, [](cairo_t* cr, int, int) {
        Axis a = axis(4, 70, 192, 140);
        seg(cr, a, 0, 26, 14, 18, hex(0xff7aa8), 8);
        seg(cr, a, 26, 80, 6, 6, hex(0xe0e0f0));
        seg(cr, a, 80, 112, 30, 30, hex(0xc8a8f0));
        seg(cr, a, 112, 200, 38, 46, hex(0xffb8d0), 12);
    });
    // Slot 0 is a filler in this table and the two after it, so the index equals the number in the
    // picture name, 1 to 4.
    const uint32_t maskPaste[5] = {0, 0x9a6a4a, 0xf8a8c8, 0xf8d870, 0x70d0c0};  // the pastes A_0007, 4, 5, 6
    const uint32_t serum[5] = {0, 0xa8d8f8, 0xd8c0f0, 0xffc8a8, 0xb8e8c8};
    const uint32_t handle[5] = {0, 0xff8ab8, 0x9ad8b0, 0xc8a8f0, 0x7ac0f0};
    for (int i = 1; i <= 4; ++i) {
        RGB p = hex(maskPaste[i]), hnd = hex(handle[i]);
        // The colours are captured by value, so the painter does not depend on variables that end
        // with this loop pass.
        reg.add("3/mianmoshua" + num(i) + ".png", 120, 220, [p, hnd](cairo_t* cr, int, int) {
            shaded(cr, [](cairo_t* k) { roundRect(k, 36, 112, 48, 104, 20); }, hnd, 5, 3);
            shaded(cr, [](cairo_t* k) { roundRect(k, 26, 82, 68, 34, 6); }, hex(0xe8e8f0), 4, 3);
            shaded(cr, [](cairo_t* k) {
                cairo_move_to(k, 26, 84);
                cairo_line_to(k, 20, 20);
                cairo_curve_to(k, 40, 6, 80, 6, 100, 20);
                cairo_line_to(k, 94, 84);
                cairo_close_path(k);
            }, hex(0xfff4e0), 5, 3);
            // The paste reuses the curve of the bristle tip and is cut off at y = 34. Its lower
            // corners follow the slanted sides: on the left, 20 + 6 * 14 / 64 is about 21, and on
            // the right about 99. Changing the bristle outline means recomputing both.
            flat(cr, [](cairo_t* k) {
                cairo_move_to(k, 21, 34);
                cairo_line_to(k, 20, 20);
                cairo_curve_to(k, 40, 6, 80, 6, 100, 20);
                cairo_line_to(k, 99, 34);
                cairo_close_path(k);
            }, p);
        });
        RGB s = hex(serum[i]);
        reg.add("3/hufushua" + num(i) + ".png", 140, 280, [s, hnd](cairo_t* cr, int, int) {
            shaded(cr, [](cairo_t* k) { roundRect(k, 52, 176, 36, 100, 16); }, hnd, 5, 3);
            shaded(cr, [](cairo_t* k) { roundRect(k, 44, 148, 52, 36, 8); }, hex(0xe8e8f0), 4, 3);
            // The head spans y 48 to 160 and is painted after the collar, which starts at 148, so
            // the hair overlaps the collar and leaves no gap.
            fluffyHead(cr, 70, 104, 56, light(s, 0.2));
            flat(cr, [](cairo_t* k) { ellipse(k, 70, 100, 34, 30); }, s);
        });
    }
    // Each row holds rind, flesh and core colours; row 0 is a filler so that rows match the
    // numbers 1 to 4 in the names.
    const uint32_t fruit[5][3] = {{0, 0, 0},
                                  {0x6ab84a, 0xc8f0a0, 0xe8ffe0},
                                  {0xf8d030, 0xfff08a, 0xfffbe0},
                                  {0xff9a30, 0xffc870, 0xfff0d8},
                                  {0x8a6a3a, 0x8ad84a, 0xe8ffd8}};
    for (int i = 1; i <= 4; ++i) {
        RGB rind = hex(fruit[i][0]), flesh = hex(fruit[i][1]), core = hex(fruit[i][2]);
        reg.add("3/shuiguopian_" + num(i) + ".png", 150, 150, [=](cairo_t* cr, int, int) {
            shaded(cr, [](cairo_t* k) { ellipse(k, 75, 75, 68, 68); }, rind, 5, 3);
            flat(cr, [](cairo_t* k) { ellipse(k, 75, 75, 58, 58); }, flesh);
            flat(cr, [](cairo_t* k) { ellipse(k, 75, 75, 20, 20); }, core);
            for (int s = 0; s < 8; ++s) {
                double a = s * M_PI / 4;
                // Fruits 1 and 4 get a ring of eight seeds at radius 32. The other two get eight
                // spokes in the core colour, ending at radius 56, just inside the flesh at 58.
                if (i == 1 || i == 4)
                    flat(cr, [&](cairo_t* k) { ellipse(k, 75 + 32 * std::cos(a), 75 + 32 * std::sin(a), 4, 6); },
                         i == 4 ? hex(0x2a2a1a) : dark(flesh, 0.25));
                else
                    stroke(cr, [&](cairo_t* k) {
                        cairo_move_to(k, 75, 75);
                        cairo_line_to(k, 75 + 56 * std::cos(a), 75 + 56 * std::sin(a));
                    }, core, 3);
            }
        });
    }
    // The painter draws nothing, so this name stands for a blank picture.
    reg.add("alpha0", 150, 150, [](cairo_t*, int, int) {});
    reg.add("3/tray_mianmo.png", 170, 120, [](cairo_t* cr, int w, int h) {
        shaded(cr, [&](cairo_t* k) {
            cairo_move_to(k, 8, 40);
            cairo_curve_to(k, 16, h - 2.0, w - 16.0, h - 2.0, w - 8.0, 40);
            cairo_close_path(k);
        }, hex(0xfff0f6), 8, 3);
        shaded(cr, [&](cairo_t* k) { ellipse(k, w / 2.0, 40, w / 2.0 - 8, 20); }, hex(0xb8e8c8), 4, 3);
    });
    reg.add("3/tray_pen3.png", 240, 150, [=](cairo_t* cr, int w, int h) { basin(cr, w, h, true); });
    reg.add("3/tray_shuipen_kong.png", 240, 150, [=](cairo_t* cr, int w, int h) { basin(cr, w, h, false); });
    reg.add("3/tray_head.png", 120, 70, [](cairo_t* cr, int, int) {
        for (int i = 0; i < 5; ++i)
            shaded(cr, [=](cairo_t* k) { ellipse(k, 16 + i * 22, 40 - (i % 2) * 18, 9, 12); }, hex(0x8ad0f8), 3, 2);
    });
    reg.add("common/yingzi.png", 140, 44, [](cairo_t* cr, int w, int h) {
        // Scaling turns the unit circle into an ellipse that fills the picture, 70 by 22 in radius
        // at this size. The gradient is stretched with it, so the shadow fades from 0.35 opacity
        // at the centre to zero exactly at the edge.
        cairo_save(cr);
        cairo_translate(cr, w / 2.0, h / 2.0);
        cairo_scale(cr, w / 2.0, h / 2.0);
        cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
        cairo_pattern_add_color_stop_rgba(p, 0, 0.29, 0.17, 0.25, 0.35);
        cairo_pattern_add_color_stop_rgba(p, 1, 0.29, 0.17, 0.25, 0);
        cairo_set_source(cr, p);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_fill(cr);
        // The context holds its own reference to the source pattern, so dropping ours here frees
        // nothing still in use.
        cairo_pattern_destroy(p);
        cairo_restore(cr);
    });

    // --- makeup tools ---
    for (const art::MakeupTool& t : art::makeupTools()) {
        // The heights are repeated here because the tip positions are measured from the bottom: a
        // different height would shift where the tip lands. The remaining makeup tools are drawn
        // by the separate entries below.
        if (t.node == "bi1") pencil(reg, t.copy, 230, t.tipX, t.tipY, hex(0xff9ac0));
        if (t.node == "bi2") pencil(reg, t.copy, 242, t.tipX, t.tipY, hex(0xc8a8f0));
        if (t.node == "bi3") pencil(reg, t.copy, 220, t.tipX, t.tipY, hex(0x8ad8b8));
    }
    // Repeats the axis of pencil(): from the tip at x = 5 to the point (86, h - 10), where 86 is
    // the pencil's width of 100 less 14. If that end point moves in pencil(), it has to move here,
    // or the colour tips will tilt away from the wood.
    auto pdir = [](double tipY, int h) {
        double px = 5, py = h - tipY, l = std::hypot(86 - px, h - 10 - py);
        return std::pair<double, double>{(86 - px) / l, (h - 10 - py) / l};
    };
    // For the 230 high pencil this is (81, 209.22) divided by 224.4, roughly (0.36, 0.93). All
    // three tip series below share this one direction.
    auto d1 = pdir(219.22, 230);
    // Each colour v is written under three names, one per series: v = 2 gives B_0007, B_0012 and
    // B_0002.
    for (int v = 0; v <= 4; ++v) {
        tipCone(reg, "4/B_000" + num(v + 5) + "_1.png", 30, 30, d1.first, d1.second, 30, 14, browColour(v));
        tipCone(reg, "4/B_001" + num(v) + "_1.png", 30, 30, d1.first, d1.second, 30, 14, browColour(v));
        tipCone(reg, "4/B_000" + num(v) + "_1.png", 30, 30, d1.first, d1.second, 30, 14, browColour(v));
    }
    reg.add("4/1.png", 110, 160, [](cairo_t* cr, int, int) {
        // Drawing starts 16 pixels along the axis, which leaves the front free for the lip colour
        // pictures registered next.
        Axis a = axis(22, 22, 100, 152);
        seg(cr, a, 16, 40, 30, 32, hex(0xf8d870));
        seg(cr, a, 40, 128, 38, 38, hex(0xff6a9a), 8);
        flat(cr, [&](cairo_t* k) { ellipse(k, a.px(95), a.py(95), 8, 8); }, hex(0xf8d870));
    });
    // Must stay equal to the axis used for 4/1.png above, since the colour pieces take their slant
    // from it.
    Axis la = axis(22, 22, 100, 152);
    for (int k = 0; k <= 7; ++k)
        reg.add("4/A_000" + num(k) + "_1.png", 40, 44, [=](cairo_t* cr, int w, int h) {
            double cx = w / 2.0, cy = h / 2.0, dx = la.dx, dy = la.dy;
            shaded(cr, [&](cairo_t* c) {
                // In axis terms the corners are (-20, 4), (14, 14), (14, -14) and (-8, -14), as
                // distance along and offset sideways from the centre. The front edge therefore
                // runs from 20 back to 8 on the other side, which gives the slanted lipstick cut.
                cairo_move_to(c, cx - dx * 20 - dy * 4, cy - dy * 20 + dx * 4);
                cairo_line_to(c, cx + dx * 14 - dy * 14, cy + dy * 14 + dx * 14);
                cairo_line_to(c, cx + dx * 14 + dy * 14, cy + dy * 14 - dx * 14);
                cairo_line_to(c, cx - dx * 8 + dy * 14, cy - dy * 8 - dx * 14);
                cairo_close_path(c);
            }, lipColour(k), 3, 2.5);
        });
    // Eyeliner pen, nib beyond the top-left corner.
    reg.add("4-2/2.png", 90, 220, [](cairo_t* cr, int, int) {
        Axis a = axis(6, 12, 80, 214);
        seg(cr, a, 4, 36, 16, 20, hex(0x4a3a4a));
        seg(cr, a, 36, 214, 22, 22, hex(0xc8a8f0), 8);
    });
    // The prefix loses a zero from 10 on so the number keeps four digits: 9 gives B_0009 and 12
    // gives B_0012.
    for (int n = 1; n <= 12; ++n)
        reg.add((n < 10 ? "4-2/B_000" : "4-2/B_00") + num(n) + "_1.png", 30, 64, [n](cairo_t* cr, int, int) {
            shaded(cr, [](cairo_t* k) {
                cairo_move_to(k, 7, 11);
                cairo_line_to(k, 24, 50);
                cairo_line_to(k, 12, 54);
                cairo_close_path(k);
            }, linerColour(n), 2, 2);
        });
    reg.add("4-2/3.png", 110, 196, [](cairo_t* cr, int, int) {
        // The handle begins 18 pixels along the axis, leaving the front for a colour tip, and ends
        // at 200, close to the axis length of about 201.
        Axis a = axis(6, 14, 104, 190);
        seg(cr, a, 18, 200, 22, 26, hex(0xf8d0e8), 8);
    });
    for (int i = 0; i <= 7; ++i)
        reg.add((i < 10 ? "4-2/C_000" : "4-2/C_00") + num(i) + "_1.png", 30, 40, [i](cairo_t* cr, int, int) {
            shaded(cr, [](cairo_t* k) {
                cairo_save(k);
                cairo_translate(k, 15, 20);
                cairo_rotate(k, -0.5);
                ellipse(k, 0, 0, 10, 17);
                cairo_restore(k);
            }, shadowColour(i), 3, 2.5);
        });
    reg.add("4-2/5.png", 140, 88, [](cairo_t* cr, int, int) {
        Axis a = axis(17, 18, 134, 82);
        seg(cr, a, 20, 40, 22, 20, hex(0xe8e8f0));
        seg(cr, a, 40, 134, 18, 14, hex(0xff9ac0), 6);
    });
    // A radius of 19 around the centre at 22 keeps the head 3 pixels clear of the edges of the 44
    // pixel picture.
    for (int i = 0; i <= 7; ++i)
        reg.add("4-2/E_000" + num(i) + "_1.png", 44, 44,
                [i](cairo_t* cr, int, int) { fluffyHead(cr, 22, 22, 19, blushColour(i)); });
    // Builds a brush whose parts all scale with head. For head = 26, the hair is centred at 20.8
    // with radius 22.1, so it reaches 42.9 and covers the start of the metal collar at 41.6; the
    // handle takes over at 57.2. The hair is painted last to hide that joint.
    auto brush = [](int w, int h, double head, RGB hc, RGB handle) {
        return [=](cairo_t* cr, int, int) {
            Axis a = axis(4, 4, w - 6.0, h - 6.0);
            double len = std::hypot(w - 10.0, h - 10.0);
            // A handle as thick as a finger at tray scale, so the brush reads as something to grab.
            seg(cr, a, head * 1.6, head * 2.2, head * 1.1, head * 1.0, hex(0xe8e8f0));
            seg(cr, a, head * 2.2, len, head * 0.95, head * 0.75, handle, 8);
            fluffyHead(cr, a.px(head * 0.8), a.py(head * 0.8), head * 0.85, hc);
        };
    };
    reg.add("4/_0041_1.png", 110, 200, brush(110, 200, 26, hex(0xfff0e0), hex(0xb28ae8)));
    reg.add("4/_0044_1.png", 130, 200, brush(130, 200, 36, hex(0xfff0e0), hex(0xff8aa8)));
    const uint32_t tube[3] = {0xff6a9a, 0x8a55c8, 0xe8c048};
    // Later mascaras get a thicker brush: both the dark core and the bristles widen with m, while
    // wand and tube keep their size.
    for (int m = 0; m < 3; ++m) {
        RGB tc = hex(tube[m]);
        reg.add("4/_00" + num(56 + m) + "_1.png", 90, 210, [tc, m](cairo_t* cr, int, int) {
            Axis a = axis(5, 5, 84, 204);
            seg(cr, a, 0, 40, 10 + m * 3, 12 + m * 3, hex(0x1a1418), 6);
            for (int i = 0; i < 7; ++i) {
                // The seven bristle lines sit at 4 to 34 along the axis, within the dark core that
                // ends at 40. Each crosses the axis at a right angle, using the sideways offset of
                // px and py.
                double t = 4 + i * 5;
                stroke(cr, [&](cairo_t* k) {
                    cairo_move_to(k, a.px(t, -10 - m * 2), a.py(t, -10 - m * 2));
                    cairo_line_to(k, a.px(t, 10 + m * 2), a.py(t, 10 + m * 2));
                }, hex(0x1a1418), 2.5);
            }
            seg(cr, a, 40, 80, 5, 5, hex(0xd0d0d8));
            seg(cr, a, 80, 212, 30, 30, tc, 10);
        });
    }

    // --- swatches ---
    for (const art::MakeupCategory& c : art::makeupCategories())
        for (int i = 0; i < c.count; ++i) {
            std::string name = c.icon(i);
            if (reg.has(name)) continue;  // shared pictures, and the mascaras' own copies
            int v = c.value(i);
            // Stays empty until the switch fills it, so a category with an id outside 1 to 11
            // needs its own case before it can be drawn.
            std::function<void(cairo_t*, int, int)> paint;
            switch (c.id) {
                case 1: paint = [v](cairo_t* cr, int w, int h) {
                        swatchDisc(cr, w, h, eyeColour(v));
                        flat(cr, [&](cairo_t* k) { ellipse(k, w / 2.0, h / 2.0, 12, 12); }, hex(0x20141c));
                    };
                    break;
                // Three categories share this picture: a brush stroke in the full colour over a
                // much lighter disc of the same colour.
                case 2: case 3: case 4: paint = [v](cairo_t* cr, int w, int h) {
                        swatchDisc(cr, w, h, light(browColour(v), 0.75));
                        stroke(cr, [&](cairo_t* k) {
                            cairo_move_to(k, 26, 62);
                            cairo_curve_to(k, 40, 36, 62, 34, 76, 48);
                        }, browColour(v), 12);
                    };
                    break;
                case 5: paint = [v](cairo_t* cr, int w, int h) { swatchDisc(cr, w, h, shadowColour(v)); }; break;
                case 6: paint = [v](cairo_t* cr, int w, int h) {
                        // Value 1 gets a grey ring with a slash in place of a colour dot.
                        if (v == 1) {
                            stroke(cr, [&](cairo_t* k) { ellipse(k, w / 2.0, h / 2.0, 24, 24); }, hex(0xb0a0a8), 6);
                            stroke(cr, [&](cairo_t* k) {
                                cairo_move_to(k, w / 2.0 - 17, h / 2.0 + 17);
                                cairo_line_to(k, w / 2.0 + 17, h / 2.0 - 17);
                            }, hex(0xb0a0a8), 6);
                        } else {
                            shaded(cr, [&](cairo_t* k) { ellipse(k, w / 2.0, h / 2.0, 26, 26); }, linerColour(v), 4,
                                   3);
                        }
                    };
                    break;
                case 7: case 8: case 9: paint = [v](cairo_t* cr, int w, int h) {
                        swatchDisc(cr, w, h, light(lashColour(v), 0.8));
                        for (int k = 0; k < 7; ++k)
                            stroke(cr, [&](cairo_t* c2) {
                                // The angles run from 1.1 to 1.88 times pi, where the sine is
                                // negative, so with y growing downwards the seven lashes fan
                                // upwards from a root at 70 percent of the height.
                                double a = M_PI * (1.1 + k * 0.13);
                                cairo_move_to(c2, w / 2.0, h * 0.7);
                                cairo_line_to(c2, w / 2.0 + 34 * std::cos(a) * -1 * -1, h * 0.7 + 34 * std::sin(a));
                            }, lashColour(v), 4);
                    };
                    break;
                case 10: paint = [v](cairo_t* cr, int w, int h) { swatchDisc(cr, w, h, blushColour(v)); }; break;
                case 11: paint = [v](cairo_t* cr, int w, int h) {
                        // A lightened disc lies behind so that the lipstick in the full colour
                        // stands out. The stick starts at y = 54, slightly below the top of the
                        // gold case at 52, and its top slopes from 30 to 20.
                        swatchDisc(cr, w, h, light(lipColour(v), 0.7));
                        shaded(cr, [&](cairo_t* k) { roundRect(k, 38, 52, 26, 30, 4); }, hex(0xf8d870), 3, 2.5);
                        shaded(cr, [&](cairo_t* k) {
                            cairo_move_to(k, 40, 54);
                            cairo_line_to(k, 40, 30);
                            cairo_line_to(k, 62, 20);
                            cairo_line_to(k, 62, 54);
                            cairo_close_path(k);
                        }, lipColour(v), 3, 2.5);
                    };
                    break;
            }
            // Category 6 draws plain dots with radius 26 around the centre, without the disc, so
            // 70 pixels are enough for it.
            int size = c.id == 6 ? 70 : 100;
            reg.add(name, size, size, paint);
        }
    reg.add("4/_0081_1.png", 110, 110, [](cairo_t* cr, int w, int h) {
        shaded(cr, [&](cairo_t* k) { roundRect(k, 6, 6, w - 12.0, h - 12.0, 24); }, hex(0xfff4f8), 5, 3);
    });

    // --- makeup tray furniture ---
    reg.add("4/tray_meibihe.png", 190, 70, [](cairo_t* cr, int w, int h) {
        shaded(cr, [&](cairo_t* k) { roundRect(k, 4, 10, w - 8.0, h - 14.0, 16); }, hex(0xffd0e0), 6, 3);
        flat(cr, [&](cairo_t* k) { roundRect(k, 16, 20, w - 32.0, 12, 6); }, kWhite, 0.5);
    });
    // Makes the painter for a closed or open box. The lenses flag only chooses the colours of the
    // four wells, so it has no effect on a closed box.
    auto palette = [](RGB lid, bool open, bool lenses) {
        return [=](cairo_t* cr, int w, int h) {
            if (open) {
                shaded(cr, [&](cairo_t* k) { roundRect(k, 6, 4, w - 12.0, h * 0.45, 18); }, light(lid, 0.3), 5, 3);
                shaded(cr, [&](cairo_t* k) { roundRect(k, 6, h * 0.5, w - 12.0, h * 0.48, 18); }, lid, 6, 3);
                // The wells are spread evenly between margins of 30 pixels; at w = 160 they sit at
                // x = 30, 63.3, 96.7 and 130. Every second colour is taken: 2, 4, 6, 8 for lenses
                // and 0, 2, 4, 6 for shadows.
                for (int i = 0; i < 4; ++i)
                    shaded(cr, [&](cairo_t* k) { ellipse(k, 30 + i * (w - 60.0) / 3, h * 0.74, 14, 12); },
                           lenses ? eyeColour(2 + i * 2) : shadowColour(i * 2), 3, 2);
            } else {
                shaded(cr, [&](cairo_t* k) { roundRect(k, 6, h * 0.3, w - 12.0, h * 0.66, 18); }, lid, 6, 3);
                flat(cr, [&](cairo_t* k) { heartPath(k, w / 2.0, h * 0.62, 14); }, kWhite, 0.8);
            }
        };
    };
    reg.add("4/tray_yanyinghe.png", 160, 120, palette(hex(0xb28ae8), false, false));
    reg.add("4/tray_yanyinghekai.png", 160, 120, palette(hex(0xb28ae8), true, false));
    reg.add("4/tray_saihonghe.png", 160, 120, palette(hex(0xff9ab0), false, false));
    reg.add("4/tray_saihonghekai.png", 160, 120, palette(hex(0xff9ab0), true, false));
    reg.add("4/tray_yanjinghe.png", 160, 120, palette(hex(0x7ac0f0), false, true));
    reg.add("4/tray_yanjinghekai.png", 160, 120, palette(hex(0x7ac0f0), true, true));
    reg.add("4/tray_meitonghe.png", 430, 190, [](cairo_t* cr, int w, int h) {
        shaded(cr, [&](cairo_t* k) { roundRect(k, 4, 4, w - 8.0, h - 8.0, 30); }, hex(0xa8dcf8), 8, 3);
        flat(cr, [&](cairo_t* k) { roundRect(k, 18, 18, w - 36.0, h - 36.0, 20); }, kWhite, 0.55);
    });
    // Each tag serves both as the number in the name and as the eye colour index. The disc's
    // radius of 26 leaves a 3 pixel margin in the 58 pixel picture.
    for (int n : art::lensTags())
        reg.add("4/lens_" + num(n) + ".png", 58, 58, [n](cairo_t* cr, int w, int h) {
            shaded(cr, [&](cairo_t* k) { ellipse(k, w / 2.0, h / 2.0, 26, 26); }, light(eyeColour(n), 0.15), 4, 2.5);
            flat(cr, [&](cairo_t* k) { ellipse(k, w / 2.0, h / 2.0, 9, 9); }, dark(eyeColour(n), 0.5));
            flat(cr, [&](cairo_t* k) { ellipse(k, w / 2.0 - 8, h / 2.0 - 9, 5, 4); }, kWhite, 0.9);
        });
}

// Passes each listed picture to fitInside with a point that is to keep its place, so the spot
// where a tool touches the face does not shift. It reads sizes from the registry, so it has to run
// after the pictures are added.
void fitCutoutPictures(Registry& reg) {
    // Working points in y-down pixels of the picture; everything else is scaled about its centre.
    std::map<std::string, std::pair<double, double>> hold = {
        {"3/_0061_1.png", {0, 0}},   {"3/_0063_1.png", {0, 0}},   {"3/_0044_1.png", {0, 70}},
        {"3/_0043_1.png", {0, 70}},  {"3/_0066_1.png", {0, 110}}, {"3/_0065_1.png", {0, 30}},
        {"3/_0014_1.png", {50, 80}}, {"3/_0056_1.png", {0, 0}},
    };
    // The numbered brushes follow one layout per family, so one point serves all four of each.
    for (int i = 1; i <= 4; ++i) {
        hold["3/mianmoshua" + num(i) + ".png"] = {0, 50};
        hold["3/hufushua" + num(i) + ".png"] = {50, 120};
    }
    // Fills in the makeup tools from the shared contract, replacing any entry with the same name.
    // The subtraction turns a tipY counted from the bottom into one counted from the top, such as
    // 230 - 219.22 = 10.78, using the registered height.
    for (const art::MakeupTool& t : art::makeupTools()) {
        // Tools with a colour tip hold the tip's point; the others their top-left corner.
        if (t.tip || t.tipX || t.tipY)
            hold[t.copy] = {t.tipX, reg.height(t.copy) - t.tipY};
        else
            hold[t.copy] = {0, 0};
    }
    for (const std::string& name : art::cutoutPictures()) {
        // The list may name pictures that are not in this registry; those are passed over.
        if (!reg.has(name)) continue;
        auto it = hold.find(name);
        if (it != hold.end())
            reg.fitInside(name, it->second.first, it->second.second);
        else
            reg.fitInside(name, reg.width(name) / 2.0, reg.height(name) / 2.0);
    }
    // Walks over a copy of the job list, so changes that fitInside makes to the registry cannot
    // disturb the loop.
    for (const auto& j : std::vector<PictureJob>(reg.jobs())) {
        // Keeps what follows the last slash. A name without one, such as alpha0, is kept whole,
        // because npos + 1 wraps to 0.
        const std::string file = j.name.substr(j.name.rfind('/') + 1);
        // rfind with position 0 tests for a prefix. Tray furniture, lenses and buttons are matched
        // by file name in any folder and fitted about their centre, with tray_bg.png left at its
        // full size.
        if ((file.rfind("tray_", 0) == 0 && file != "tray_bg.png") || file.rfind("lens_", 0) == 0 ||
            file.rfind("btn_", 0) == 0)
            reg.fitInside(j.name, j.w / 2.0, j.h / 2.0);
    }
}

}  // namespace mivo::artgen

// The stages' backgrounds. Each is a 768 x 1280 picture that the game scales to cover the window
// and centres, while the stage in front of it is fitted by width and sits on the bottom edge; so
// relative to the stage the background grows about its bottom centre as the window gets taller. A
// stage point at height y above the bottom lies on the picture's row 1280 - y k, with
// k = (1280 / 768) (window width / height): 1 on a 3:5 window, 0.94 on 9:16, 0.75 on 9:20. Above
// the stage's design frame a 9:16 window shows rows 0 to 80 of the picture and a 9:20 one rows 0
// to 320 (of columns 96 to 672), so each scene carries its content up to the top: lights and a
// shelf over the face-care mirror, a vanity frame with bulbs round the makeup mirror, a valance,
// spotlights and a garland over the dress-up stage and the show, sky and bunting on home.
#include <cmath>

#include "Art.h"

namespace mivo::artgen {
namespace {

const RGB kPinkB = hex(0xff7aa8), kLavB = hex(0xb28ae8), kMintB = hex(0x6ad0a8), kSkyB = hex(0x6ab8f0),
          kLemon = hex(0xfff0a0), kGold = hex(0xf8d070);
const RGB kPennants[5] = {kPinkB, kSkyB, kLemon, kMintB, kLavB};

// A point on the sagging line from (x0, y0) to (x1, y1) that hangs `sag` lower in the middle.
void sagAt(double x0, double y0, double x1, double y1, double sag, double t, double& x, double& y) {
    x = x0 + (x1 - x0) * t;
    y = y0 + (y1 - y0) * t + sag * 4 * t * (1 - t);
}

void sagLine(cairo_t* cr, double x0, double y0, double x1, double y1, double sag, RGB c, double width) {
    stroke(cr, [=](cairo_t* k) {
        for (int i = 0; i <= 32; ++i) {
            double x, y;
            sagAt(x0, y0, x1, y1, sag, i / 32.0, x, y);
            if (i == 0)
                cairo_move_to(k, x, y);
            else
                cairo_line_to(k, x, y);
        }
    }, c, width);
}

// A lit bulb: a soft glow, the glass and its cap.
void bulb(cairo_t* cr, double x, double y, double r, RGB c) {
    cairo_save(cr);
    cairo_pattern_t* p = cairo_pattern_create_radial(x, y, r * 0.4, x, y, r * 2.4);
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, 0.55);
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, x, y, r * 2.4, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
    shaded(cr, [=](cairo_t* k) { ellipse(k, x, y, r, r); }, light(c, 0.45), r * 0.25, 2.5);
    flat(cr, [=](cairo_t* k) { ellipse(k, x - r * 0.35, y - r * 0.35, r * 0.3, r * 0.25); }, kWhite, 0.9);
}

// A string of bulbs hanging from a sagging wire.
void stringLights(cairo_t* cr, double x0, double y0, double x1, double y1, double sag, int n, double r,
                  uint32_t colourSeed) {
    sagLine(cr, x0, y0, x1, y1, sag, hex(0x6a5060), 3);
    for (int i = 0; i < n; ++i) {
        double x, y;
        sagAt(x0, y0, x1, y1, sag, (i + 0.5) / n, x, y);
        flat(cr, [=](cairo_t* k) { roundRect(k, x - r * 0.4, y, r * 0.8, r * 0.7, 2); }, hex(0x8a7a80));
        bulb(cr, x, y + r * 1.6, r, kPennants[(i + colourSeed) % 5]);
    }
}

// Pennants on a sagging string.
void bunting(cairo_t* cr, double x0, double y0, double x1, double y1, double sag, int n, double size,
             uint32_t colourSeed) {
    sagLine(cr, x0, y0, x1, y1, sag, hex(0x8a6a7a), 3);
    for (int i = 0; i < n; ++i) {
        double xa, ya, xb, yb;
        sagAt(x0, y0, x1, y1, sag, (i + 0.1) / n, xa, ya);
        sagAt(x0, y0, x1, y1, sag, (i + 0.9) / n, xb, yb);
        RGB c = kPennants[(i + colourSeed) % 5];
        shaded(cr, [=](cairo_t* k) {
            cairo_move_to(k, xa, ya);
            cairo_line_to(k, xb, yb);
            cairo_line_to(k, (xa + xb) / 2, (ya + yb) / 2 + size);
            cairo_close_path(k);
        }, c, 4, 2.5);
        flat(cr, [=](cairo_t* k) { ellipse(k, (xa + xb) / 2, (ya + yb) / 2 + size * 0.38, size * 0.12, size * 0.12); },
             kWhite, 0.8);
    }
}

// A glass pane with two diagonal shine streaks, clipped to `shape`.
void glass(cairo_t* cr, const Path& shape, RGB c) {
    flat(cr, shape, c);
    cairo_save(cr);
    cairo_new_path(cr);
    shape(cr);
    cairo_clip(cr);
    for (int i = 0; i < 2; ++i)
        flat(cr, [=](cairo_t* k) {
            double x = 150 + i * 90;
            cairo_move_to(k, x, 1200);
            cairo_line_to(k, x + 60 + i * 40, 1200);
            cairo_line_to(k, x + 700 + i * 40, 0);
            cairo_line_to(k, x + 640, 0);
            cairo_close_path(k);
        }, kWhite, 0.35 - i * 0.12);
    cairo_restore(cr);
}

// A spotlight's beam from (x, y) onto (tx, ty), `spread` wide either side where it lands.
void beam(cairo_t* cr, double x, double y, double tx, double ty, double spread) {
    double a = std::atan2(ty - y, tx - x);
    double nx = -std::sin(a), ny = std::cos(a);
    flat(cr, [=](cairo_t* k) {
        cairo_move_to(k, x + nx * 16, y + ny * 16);
        cairo_line_to(k, tx + nx * spread, ty + ny * spread);
        cairo_line_to(k, tx - nx * spread, ty - ny * spread);
        cairo_line_to(k, x - nx * 16, y - ny * 16);
        cairo_close_path(k);
    }, hex(0xfff6d0), 0.22);
}

// The spotlight's can, hanging at (x, y) and aimed at (tx, ty).
void spotCan(cairo_t* cr, double x, double y, double tx, double ty) {
    stroke(cr, [=](cairo_t* k) {
        cairo_move_to(k, x, y - 40);
        cairo_line_to(k, x, y);
    }, hex(0x5a4a58), 5);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, std::atan2(ty - y, tx - x));
    shaded(cr, [](cairo_t* k) {
        cairo_move_to(k, -26, -20);
        cairo_line_to(k, 22, -26);
        cairo_line_to(k, 22, 26);
        cairo_line_to(k, -26, 20);
        cairo_close_path(k);
    }, hex(0x6a5a78), 5, 3);
    shaded(cr, [](cairo_t* k) { ellipse(k, 24, 0, 8, 24); }, hex(0xfff6c0), 3, 2.5);
    cairo_restore(cr);
}

void leaf(cairo_t* cr, double x, double y, double a, double s, RGB c) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, a);
    shaded(cr, [s](cairo_t* k) {
        cairo_move_to(k, 0, 0);
        cairo_curve_to(k, s * 0.5, -s * 0.4, s, -s * 0.2, s * 1.2, 0);
        cairo_curve_to(k, s, s * 0.2, s * 0.5, s * 0.4, 0, 0);
        cairo_close_path(k);
    }, c, 3, 2);
    cairo_restore(cr);
}

// A wall shelf on two brackets with what stands on it.
void spaShelf(cairo_t* cr, double x0, double x1, double y) {
    for (double bx : {x0 + 40, x1 - 40})
        shaded(cr, [=](cairo_t* k) {
            cairo_move_to(k, bx - 6, y);
            cairo_line_to(k, bx + 6, y);
            cairo_line_to(k, bx + 6, y + 40);
            cairo_close_path(k);
        }, hex(0xe8d8c8), 3, 2.5);
    // Bottles and jars.
    struct Thing {
        double x, w, h;
        RGB c;
        int kind;  // 0 bottle, 1 jar, 2 pump, 3 towels, 4 plant
    };
    const double span = x1 - x0;
    const Thing things[] = {{x0 + span * 0.08, 30, 64, hex(0x9ad0f8), 0}, {x0 + span * 0.2, 40, 38, hex(0xffc0d8), 1},
                            {x0 + span * 0.32, 28, 80, hex(0xb8e8a0), 2}, {x0 + span * 0.5, 66, 50, hex(0xfff4f8), 3},
                            {x0 + span * 0.68, 38, 44, hex(0xd8c0f0), 1}, {x0 + span * 0.79, 28, 72, hex(0xffd8a0), 0},
                            {x0 + span * 0.92, 56, 48, hex(0xf8b898), 4}};
    for (const Thing& t : things) {
        double l = t.x - t.w / 2, top = y - t.h;
        switch (t.kind) {
            case 0:
                shaded(cr, [=](cairo_t* k) { roundRect(k, l, top + 16, t.w, t.h - 16, 8); }, t.c, 4, 2.5);
                shaded(cr, [=](cairo_t* k) { roundRect(k, t.x - 7, top, 14, 20, 3); }, dark(t.c, 0.15), 2, 2.5);
                break;
            case 1:
                shaded(cr, [=](cairo_t* k) { roundRect(k, l, top + 8, t.w, t.h - 8, 10); }, t.c, 4, 2.5);
                shaded(cr, [=](cairo_t* k) { roundRect(k, l - 3, top, t.w + 6, 12, 4); }, kWhite, 2, 2.5);
                break;
            case 2:
                shaded(cr, [=](cairo_t* k) { roundRect(k, l, top + 26, t.w, t.h - 26, 8); }, t.c, 4, 2.5);
                shaded(cr, [=](cairo_t* k) {
                    cairo_rectangle(k, t.x - 4, top + 8, 8, 20);
                    cairo_rectangle(k, t.x - 4, top + 4, 20, 8);
                }, kWhite, 2, 2.5);
                break;
            case 3:
                for (int f = 0; f < 3; ++f)
                    shaded(cr, [=](cairo_t* k) { roundRect(k, l + f * 3, y - 17 - f * 17, t.w - f * 6, 18, 9); },
                           f == 1 ? hex(0xa8dcf0) : hex(0xfff4f8), 3, 2.5);
                break;
            default:
                for (int f = 0; f < 6; ++f)
                    leaf(cr, t.x, top + 14, -M_PI / 2 + (f - 2.5) * 0.4, 36, f % 2 ? hex(0x7ad08a) : hex(0x5ac07a));
                shaded(cr, [=](cairo_t* k) {
                    cairo_move_to(k, l + 6, top + 14);
                    cairo_line_to(k, l + t.w - 6, top + 14);
                    cairo_line_to(k, l + t.w - 12, y);
                    cairo_line_to(k, l + 12, y);
                    cairo_close_path(k);
                }, t.c, 4, 2.5);
        }
    }
    shaded(cr, [=](cairo_t* k) { roundRect(k, x0, y, x1 - x0, 16, 6); }, hex(0xfff8f0), 4, 3);
}

// A swagged valance across the top with a gold fringe, of `swags` scallops, down to `depth`.
void valance(cairo_t* cr, int w, double depth, int swags, RGB c) {
    auto shape = [=](cairo_t* k) {
        cairo_move_to(k, -10, -10);
        cairo_line_to(k, w + 10, -10);
        cairo_line_to(k, w + 10, depth * 0.55);
        for (int i = swags - 1; i >= 0; --i) {
            double xa = w * (i + 1.0) / swags, xb = w * double(i) / swags;
            cairo_curve_to(k, xa - (xa - xb) * 0.2, depth * 1.05, xb + (xa - xb) * 0.2, depth * 1.05, xb,
                           depth * 0.55);
        }
        cairo_close_path(k);
    };
    shaded(cr, shape, c, 10, 4);
    for (int i = 0; i < swags; ++i)  // the folds of each swag
        for (int f = 1; f <= 2; ++f)
            stroke(cr, [=](cairo_t* k) {
                double xa = w * double(i) / swags, xb = w * (i + 1.0) / swags;
                double yy = depth * (0.2 + 0.18 * f);
                cairo_move_to(k, xa + 10, yy);
                cairo_curve_to(k, xa + (xb - xa) * 0.3, yy + depth * 0.35, xb - (xb - xa) * 0.3, yy + depth * 0.35,
                               xb - 10, yy);
            }, dark(c, 0.18), 4);
    for (int i = 0; i <= swags; ++i)  // tassels where the swags meet
        shaded(cr, [=](cairo_t* k) {
            double x = w * double(i) / swags, y = depth * 0.55;
            cairo_move_to(k, x, y);
            cairo_line_to(k, x + 12, y + 46);
            cairo_line_to(k, x - 12, y + 46);
            cairo_close_path(k);
        }, kGold, 3, 2.5);
}

void paintHome(cairo_t* cr, int w, int h) {
    gradient(cr, w, h, hex(0xbfe6ff), hex(0xe8e0ff));
    // A sky that shades into the pink of the hill: the lower half keeps the old pastel.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 300, 0, 760);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.85, 0.93, 0);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.85, 0.93, 1);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    // A soft rainbow over the title, and clouds to either side.
    const uint32_t bands[5] = {0xffb0c8, 0xffd8a8, 0xfff2b0, 0xc8f0c8, 0xc0e0ff};
    for (int i = 0; i < 5; ++i)
        stroke(cr, [=](cairo_t* k) { cairo_arc(k, w / 2.0, 560, 300 - i * 18, M_PI * 1.08, M_PI * 1.92); },
               hex(bands[i]), 18, 0.8);
    for (int i = 0; i < 2; ++i)  // the rainbow's edges
        stroke(cr, [=](cairo_t* k) { cairo_arc(k, w / 2.0, 560, i ? 300 - 4 * 18 - 9 : 309, M_PI * 1.08, M_PI * 1.92); },
               hex(0xc89ab8), 3);
    // A smiling sun inside the rainbow, over the title.
    for (int i = 0; i < 12; ++i) {
        double a = i * M_PI / 6;
        stroke(cr, [=](cairo_t* k) {
            cairo_move_to(k, w / 2.0 + 52 * std::cos(a), 200 + 52 * std::sin(a));
            cairo_line_to(k, w / 2.0 + 70 * std::cos(a), 200 + 70 * std::sin(a));
        }, hex(0xffc850), 7);
    }
    shaded(cr, [&](cairo_t* k) { ellipse(k, w / 2.0, 200, 42, 42); }, hex(0xffe070), 6, 3);
    for (int s = -1; s <= 1; s += 2)
        flat(cr, [&](cairo_t* k) { ellipse(k, w / 2.0 + s * 14, 194, 4, 5); }, kInk);
    stroke(cr, [&](cairo_t* k) { cairo_arc(k, w / 2.0, 204, 14, 0.2 * M_PI, 0.8 * M_PI); }, kInk, 3);
    cloud(cr, 150, 250, 1.3);
    cloud(cr, 620, 420, 1.0);
    cloud(cr, 300, 1100, 1.1);
    cloud(cr, 560, 150, 0.9);
    cloud(cr, 190, 470, 0.8);
    // Two outlined puffs in the sky at the top.
    const double puffs[2][3] = {{300, 46, 0.8}, {486, 30, 0.7}};
    for (const auto& c : puffs) {
        auto puff = [&c](cairo_t* k) {
            double x = c[0], y = c[1], s = c[2];
            ellipse(k, x, y, 60 * s, 34 * s);
            ellipse(k, x - 50 * s, y + 10 * s, 40 * s, 26 * s);
            ellipse(k, x + 52 * s, y + 12 * s, 42 * s, 24 * s);
        };
        stroke(cr, puff, hex(0xa8c8e8), 5);
        flat(cr, puff, kWhite);
    }
    hearts(cr, w, h, 24, kWhite, 3);
    sparkles(cr, w, h, 40, kWhite, 11);
    // Balloons rising beside the title.
    const double balloons[][3] = {{124, 270, 0}, {178, 320, 1}, {592, 300, 3}, {646, 256, 4}};
    for (const auto& b : balloons) {
        double x = b[0], y = b[1];
        stroke(cr, [=](cairo_t* k) {
            cairo_move_to(k, x, y + 44);
            cairo_curve_to(k, x - 10, y + 80, x + 10, y + 110, x - 4, y + 150);
        }, hex(0x8a6a7a), 2);
        shaded(cr, [=](cairo_t* k) {
            ellipse(k, x, y, 32, 40);
            cairo_move_to(k, x - 6, y + 46);
            cairo_line_to(k, x + 6, y + 46);
            cairo_line_to(k, x, y + 38);
            cairo_close_path(k);
        }, kPennants[int(b[2])], 6, 3);
        flat(cr, [=](cairo_t* k) { ellipse(k, x - 12, y - 14, 7, 11); }, kWhite, 0.75);
    }
    // Bunting: one string across the top, two short ones at the sides, clear of the title's middle
    // on every window shape.
    bunting(cr, -20, 10, w + 20, 10, 90, 11, 44, 0);
    bunting(cr, -20, 130, 236, 160, 50, 4, 38, 2);
    bunting(cr, w - 236.0, 160, w + 20, 130, 50, 4, 38, 4);
    flat(cr, [&](cairo_t* k) { ellipse(k, w / 2.0, h + 200.0, 700, 420); }, hex(0xffc8e0));
}

void paintSpa(cairo_t* cr, int w, int h) {
    gradient(cr, w, h, hex(0xe0f4ff), hex(0xd0ecf8));
    for (int y = 0; y < h; y += 96)
        for (int x = 0; x < w; x += 96)
            stroke(cr, [=](cairo_t* k) { roundRect(k, x + 4, y + 4, 88, 88, 12); }, kWhite, 4, 0.7);
    // A moulded cornice along the ceiling, with a row of small scallops under it.
    shaded(cr, [&](cairo_t* k) { cairo_rectangle(k, -10, -10, w + 20.0, 40); }, hex(0xfff8f0), 5, 3);
    for (int x = 0; x < w; x += 48)
        shaded(cr, [=](cairo_t* k) {
            cairo_move_to(k, x, 30);
            cairo_arc_negative(k, x + 24, 30, 24, M_PI, 0);
            cairo_close_path(k);
        }, hex(0xc8ece0), 3, 2.5);
    // The arched mirror behind her head, in a mint frame.
    auto arch = [](cairo_t* k, double inset) {
        double l = 130 + inset, r = 638 - inset, top = 300 + inset;
        cairo_move_to(k, l, 1100);
        cairo_line_to(k, l, top + (r - l) / 2);
        cairo_arc(k, (l + r) / 2, top + (r - l) / 2, (r - l) / 2, M_PI, 2 * M_PI);
        cairo_line_to(k, r, 1100);
        cairo_close_path(k);
    };
    shaded(cr, [&](cairo_t* k) { arch(k, 0); }, hex(0x9adcc8), 8, 4);
    glass(cr, [&](cairo_t* k) { arch(k, 22); }, hex(0xf0fbff));
    stroke(cr, [&](cairo_t* k) { arch(k, 22); }, dark(hex(0x9adcc8), 0.25), 3);
    // Globe lights over the mirror, and on the wall a shelf with the spa's bottles, towels and a plant.
    for (int i = 0; i < 3; ++i) {
        double x = 244 + i * 140;
        stroke(cr, [=](cairo_t* k) {
            cairo_move_to(k, x, 50);
            cairo_line_to(k, x, 70 + (i % 2) * 30);
        }, hex(0x8a7a80), 3);
        bulb(cr, x, 92 + (i % 2) * 30, 20, hex(0xfff0b8));
    }
    spaShelf(cr, 176, 592, 250);
    flat(cr, [&](cairo_t* k) { cairo_rectangle(k, 0, h - 260.0, w, 260); }, hex(0xf8dce8));
    for (int i = 0; i < 12; ++i)
        stroke(cr, [=](cairo_t* k) { ellipse(k, 60 + (i * 211) % 660, 320 + (i * 97) % 700, 12 + i % 3 * 6,
                                             12 + i % 3 * 6); }, kWhite, 3, 0.8);
}

void paintMakeup(cairo_t* cr, int w, int h) {
    gradient(cr, w, h, hex(0xffe8dc), hex(0xffd8e4));
    for (int x = 0; x < w; x += 64)
        flat(cr, [=](cairo_t* k) { cairo_rectangle(k, x, 0, 30, h); }, kWhite, 0.25);
    // A scalloped pink valance at the top with hearts on it.
    valance(cr, w, 90, 4, hex(0xf8a8c8));
    for (int i = 0; i < 4; ++i)
        flat(cr, [=](cairo_t* k) { heartPath(k, w * (i + 0.5) / 4, 40, 14); }, kWhite, 0.85);
    // The vanity: a rounded frame with bulbs along its top and sides round a tall mirror.
    const double l = 100, r = 668, top = 150, bottom = 1190;
    shaded(cr, [&](cairo_t* k) { roundRect(k, l, top, r - l, bottom - top, 60); }, hex(0xf8d8a0), 10, 4);
    glass(cr, [&](cairo_t* k) { roundRect(k, l + 44, top + 44, r - l - 88, bottom - top - 88, 36); }, hex(0xf0f8ff));
    stroke(cr, [&](cairo_t* k) { roundRect(k, l + 44, top + 44, r - l - 88, bottom - top - 88, 36); },
           dark(hex(0xf8d8a0), 0.3), 3);
    // Inside the mirror: a garland of hearts across its top and two photos tucked into the frame.
    sagLine(cr, l + 44, top + 90, r - 44, top + 90, 70, hex(0xd890b0), 3);
    for (int i = 0; i < 9; ++i) {
        double x, y;
        sagAt(l + 44, top + 90, r - 44, top + 90, 70, (i + 0.5) / 9, x, y);
        shaded(cr, [=](cairo_t* k) { heartPath(k, x, y + 14, 15); }, kPennants[i % 5], 3, 2.5);
    }
    for (int s = -1; s <= 1; s += 2) {
        cairo_save(cr);
        cairo_translate(cr, w / 2.0 + s * 178, top + 196);
        cairo_rotate(cr, s * 0.16);
        shaded(cr, [](cairo_t* k) { roundRect(k, -54, -64, 108, 128, 6); }, kWhite, 4, 3);
        flat(cr, [s](cairo_t* k) { cairo_rectangle(k, -44, -54, 88, 84); }, s < 0 ? hex(0xbfe6ff) : hex(0xffd8ec));
        if (s < 0) {
            cloud(cr, -10, -10, 0.45);
            flat(cr, [](cairo_t* k) { starPath(k, 22, -34, 12, 5, 5); }, hex(0xffd84a));
        } else {
            flat(cr, [](cairo_t* k) { heartPath(k, 0, -10, 26); }, kPinkB);
        }
        flat(cr, [](cairo_t* k) { cairo_rectangle(k, -18, -74, 36, 16); }, hex(0xfff0a0), 0.85);  // tape
        cairo_restore(cr);
    }
    for (int i = 0; i < 7; ++i) bulb(cr, l + 70 + i * (r - l - 140) / 6.0, top + 22, 15, hex(0xfff6b0));
    for (int i = 1; i < 9; ++i) {
        double y = top + 22 + i * (bottom - top - 100) / 8.0;
        bulb(cr, l + 22, y, 15, hex(0xfff6b0));
        bulb(cr, r - 22, y, 15, hex(0xfff6b0));
    }
    // A bow on the frame's crown.
    for (int s = -1; s <= 1; s += 2)
        shaded(cr, [=](cairo_t* k) {
            cairo_move_to(k, w / 2.0, top + 4);
            cairo_line_to(k, w / 2.0 + s * 54, top - 26);
            cairo_line_to(k, w / 2.0 + s * 54, top + 34);
            cairo_close_path(k);
        }, kPinkB, 5, 3);
    shaded(cr, [&](cairo_t* k) { ellipse(k, w / 2.0, top + 4, 16, 16); }, dark(kPinkB, 0.1), 3, 3);
}

void paintStage(cairo_t* cr, int w, int h) {
    gradient(cr, w, h, hex(0xe8dcff), hex(0xffdcef));
    // Soft beams from two spotlights onto the middle of the floor.
    const double floorY = 1010;
    beam(cr, 150, 200, w / 2.0 - 60, floorY, 150);
    beam(cr, w - 150.0, 200, w / 2.0 + 60, floorY, 150);
    // The side curtains, tied back with gold cords.
    for (int s = 0; s < 2; ++s) {
        double x = s ? w : 0, d = s ? -1 : 1;
        shaded(cr, [=](cairo_t* k) {
            cairo_move_to(k, x, 0);
            cairo_line_to(k, x + d * 200, 0);
            cairo_curve_to(k, x + d * 120, 400, x + d * 60, 700, x + d * 130, 1000);
            cairo_line_to(k, x, 1000);
            cairo_close_path(k);
        }, hex(0xd86aa8), 12, 4);
        for (int f = 1; f <= 2; ++f)
            stroke(cr, [=](cairo_t* k) {
                cairo_move_to(k, x + d * (60 * f), 120);
                cairo_curve_to(k, x + d * (50 * f), 400, x + d * (30 * f), 700, x + d * (50 * f), 980);
            }, dark(hex(0xd86aa8), 0.18), 5);
        // The tie-back: a gold sash round the curtain's waist, where its edge swings in, and a tassel.
        double ex = 0, ey = 0;
        {
            const double t = 0.62, u = 1 - t;  // the curtain's edge at about two thirds of its fall
            ex = u * u * u * 200 + 3 * u * u * t * 120 + 3 * u * t * t * 60 + t * t * t * 130;
            ey = 3 * u * u * t * 400 + 3 * u * t * t * 700 + t * t * t * 1000;
            ex = x + d * ex;
        }
        shaded(cr, [=](cairo_t* k) {
            cairo_move_to(k, x - d * 10, ey - 30);
            cairo_curve_to(k, x + d * 40, ey - 20, ex - d * 30, ey - 14, ex + d * 8, ey - 10);
            cairo_line_to(k, ex + d * 8, ey + 14);
            cairo_curve_to(k, ex - d * 30, ey + 10, x + d * 40, ey + 4, x - d * 10, ey - 2);
            cairo_close_path(k);
        }, kGold, 4, 3);
        shaded(cr, [=](cairo_t* k) {
            cairo_move_to(k, ex, ey + 6);
            cairo_line_to(k, ex + 14, ey + 60);
            cairo_line_to(k, ex - 14, ey + 60);
            cairo_close_path(k);
        }, dark(kGold, 0.08), 3, 2.5);
        shaded(cr, [=](cairo_t* k) { ellipse(k, ex, ey + 4, 10, 10); }, kGold, 3, 2.5);
    }
    // The spotlights hang from a bar under the valance; a garland of bulbs swings between them.
    // A lighting truss: two rails with a zigzag between them.
    for (double y : {146.0, 168.0})
        shaded(cr, [=](cairo_t* k) { cairo_rectangle(k, -10, y - 4, w + 20.0, 8); }, hex(0x9a8ab0), 2, 2.5);
    stroke(cr, [&](cairo_t* k) {
        for (int x = 0; x <= w; x += 24) {
            if (x == 0)
                cairo_move_to(k, x, 146);
            else
                cairo_line_to(k, x, (x / 24) % 2 ? 168 : 146);
        }
    }, hex(0x7a6a90), 3);
    stringLights(cr, 90, 172, w - 90.0, 172, 120, 11, 11, 1);
    spotCan(cr, 150, 200, w / 2.0 - 60, floorY);
    spotCan(cr, w - 150.0, 200, w / 2.0 + 60, floorY);
    valance(cr, w, 150, 3, hex(0xc0508c));
    flat(cr, [&](cairo_t* k) { ellipse(k, w / 2.0, floorY, 400, 90); }, hex(0xf8e0b8));
    stroke(cr, [&](cairo_t* k) { ellipse(k, w / 2.0, floorY, 400, 90); }, hex(0xd8b880), 6);
    flat(cr, [&](cairo_t* k) { ellipse(k, w / 2.0, floorY, 260, 50); }, hex(0xfff4d8), 0.7);
    sparkles(cr, w, h, 30, kWhite, 21);
}

}  // namespace

void addBackgroundPictures(Registry& reg) {
    reg.add("bg/home.png", 768, 1280, paintHome);
    reg.add("bg/spa.png", 768, 1280, paintSpa);
    reg.add("bg/makeup.png", 768, 1280, paintMakeup);
    reg.add("bg/dress.png", 768, 1280, paintStage);
}

}  // namespace mivo::artgen

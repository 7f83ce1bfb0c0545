// Screens and dialogs: backgrounds, titles, buttons with labels, the map, panels, app-wall frames,
// promo icons and particle textures.
#include <cmath>

#include "Art.h"

namespace mivo::artgen {
namespace {

// Fills the picture registry: each entry pairs a pack path and a pixel size with a callback that
// draws on a cairo context when given the width and height. Small helpers hold the drawings that
// several entries share: dialog panels, round icon buttons with their symbols, stage medallions,
// app icons and glowing dots. Shapes go to the fill, shade and stroke calls as small path-building
// lambdas. Cairo paints in order, so a later shape covers an earlier one, and the sequence of
// calls inside a callback is part of the picture. Pictures that lie on top of one another share
// measurements by hand, as the map's lock does with the medallion, so a change to one needs the
// same change in its partner.
std::string num(int n) { return std::to_string(n); }

// These live at namespace scope, so the callbacks can use them without a capture; several are also
// the base colour of a button that a symbol must match exactly.
const RGB kPink = hex(0xff7aa8), kLav = hex(0xb28ae8), kMint = hex(0x6ad0a8), kSky = hex(0x6ab8f0),
          kPeach = hex(0xffb48a), kGray = hex(0xa8a0a8);

// The cross scales with the width while the disc keeps a fixed 5 px margin. At 80 x 80 the disc
// has radius 35 and r is 14.4, so the strokes run from 25.6 to 54.4, about 20 px from the centre
// along the diagonal, well inside the disc.
void closeIcon(cairo_t* cr, int w, int h, RGB base) {
    shaded(cr, [&](cairo_t* k) { ellipse(k, w / 2.0, h / 2.0, w / 2.0 - 5, h / 2.0 - 5); }, base, 5, 4);
    stroke(cr, [&](cairo_t* k) {
        double r = w * 0.18;
        cairo_move_to(k, w / 2.0 - r, h / 2.0 - r);
        cairo_line_to(k, w / 2.0 + r, h / 2.0 + r);
        cairo_move_to(k, w / 2.0 + r, h / 2.0 - r);
        cairo_line_to(k, w / 2.0 - r, h / 2.0 + r);
    }, kWhite, w * 0.1);
}

// The header strip has a fixed place whatever the panel's size: y 20 to 110, inset 30 px at each
// side. Callers put their own texts and stars below y 110. An empty title skips only the text; the
// strip and its hearts are still drawn.
void panel(cairo_t* cr, int w, int h, RGB header, const std::string& title) {
    shaded(cr, [&](cairo_t* k) { roundRect(k, 6, 6, w - 12.0, h - 12.0, 40); }, hex(0xfffafc), 10, 4);
    shaded(cr, [&](cairo_t* k) { roundRect(k, 30, 20, w - 60.0, 90, 30); }, header, 6, 3);
    if (!title.empty()) label(cr, title, w / 2.0, 66, 44, kWhite, dark(header, 0.45), 6);
    // Decoration only at the ends of the header, clear of the title and of the texts and buttons
    // the dialogs put on the panel.
    for (double x : {62.0, w - 62.0}) flat(cr, [=](cairo_t* k) { heartPath(k, x, 66, 16); }, light(header, 0.55), 0.9);
}

// The symbol is passed in as a callback that receives the centre and a radius of 0.3 of the width,
// so it scales with the button. At 110 x 110 that is centre 55, 55 and radius 33 inside a disc of
// radius 50. The symbol is called last so that the pale highlight stays beneath it.
void roundIcon(cairo_t* cr, int w, int h, RGB base, const std::function<void(cairo_t*, double, double, double)>& icon) {
    shaded(cr, [&](cairo_t* k) { ellipse(k, w / 2.0, h / 2.0, w / 2.0 - 5, h / 2.0 - 5); }, base, 6, 4);
    flat(cr, [&](cairo_t* k) { ellipse(k, w / 2.0, h * 0.3, w * 0.28, h * 0.12); }, kWhite, 0.3);
    icon(cr, w / 2.0, h / 2.0, w * 0.3);
}

// An eight-pointed star whose inner radius is 0.78 of the outer one reads as teeth. The
// translucent hub has radius 0.38 r, a figure the button bar repeats when it paints over the hub.
void gear(cairo_t* cr, double cx, double cy, double r) {
    flat(cr, [=](cairo_t* k) {
        starPath(k, cx, cy, r, r * 0.78, 8, 0);
    }, kWhite);
    flat(cr, [=](cairo_t* k) { ellipse(k, cx, cy, r * 0.38, r * 0.38); }, kInk, 0.6);
}

// Two heads, two stems and a slanted beam are filled as one path. The stems overlap the heads: the
// left head ends at cx - 0.1 r, inside the stem that spans cx - 0.2 r to cx - 0.04 r. Moving one
// part alone can open a gap.
void note(cairo_t* cr, double cx, double cy, double r, bool off) {
    flat(cr, [=](cairo_t* k) {
        ellipse(k, cx - r * 0.45, cy + r * 0.55, r * 0.35, r * 0.28);
        ellipse(k, cx + r * 0.55, cy + r * 0.4, r * 0.35, r * 0.28);
        cairo_rectangle(k, cx - r * 0.2, cy - r * 0.8, r * 0.16, r * 1.4);
        cairo_rectangle(k, cx + r * 0.8, cy - r * 0.95, r * 0.16, r * 1.4);
        cairo_move_to(k, cx - r * 0.2, cy - r * 0.8);
        cairo_line_to(k, cx + r * 0.96, cy - r * 0.95);
        cairo_line_to(k, cx + r * 0.96, cy - r * 0.6);
        cairo_line_to(k, cx - r * 0.2, cy - r * 0.45);
        cairo_close_path(k);
    }, kWhite);
    // The red strike is drawn after the note, so it crosses over the white shape.
    if (off)
        stroke(cr, [=](cairo_t* k) {
            cairo_move_to(k, cx - r, cy - r);
            cairo_line_to(k, cx + r, cy + r);
        }, hex(0xe83a5a), r * 0.28);
}

// dir multiplies only the x offsets, so 1 points right and -1 gives the mirror image. With r = 33
// and dir = 1 the tip is 33 px right of cx, the head starts 6.6 px left of it and the shaft ends
// 33 px left.
void arrow(cairo_t* cr, double cx, double cy, double r, double dir) {
    flat(cr, [=](cairo_t* k) {
        cairo_move_to(k, cx + dir * r, cy);
        cairo_line_to(k, cx - dir * r * 0.2, cy - r * 0.8);
        cairo_line_to(k, cx - dir * r * 0.2, cy - r * 0.35);
        cairo_line_to(k, cx - dir * r, cy - r * 0.35);
        cairo_line_to(k, cx - dir * r, cy + r * 0.35);
        cairo_line_to(k, cx - dir * r * 0.2, cy + r * 0.35);
        cairo_line_to(k, cx - dir * r * 0.2, cy + r * 0.8);
        cairo_close_path(k);
    }, kWhite);
}

// The body spans cy - 0.55 r to cy + 0.85 r, which puts its middle at cy + 0.15 r, where the lens
// is centred. The bump on top reaches down to cy - 0.4 r so that it overlaps the body and leaves
// no seam.
void camera(cairo_t* cr, double cx, double cy, double r) {
    flat(cr, [=](cairo_t* k) {
        roundRect(k, cx - r, cy - r * 0.55, r * 2, r * 1.4, r * 0.25);
        roundRect(k, cx - r * 0.4, cy - r * 0.8, r * 0.8, r * 0.4, r * 0.1);
    }, kWhite);
    flat(cr, [=](cairo_t* k) { ellipse(k, cx, cy + r * 0.15, r * 0.45, r * 0.45); }, kInk, 0.7);
}

// At 240 x 250 the coloured disc is centred at y 119 and the white one at y 111 with radii 88 and
// 85; the name plate covers y 184 to 238. The map's lock picture is laid out around the white
// disc, so the two must change together.
void medallion(cairo_t* cr, int w, int h, RGB base, const std::string& text, int icon) {
    shaded(cr, [&](cairo_t* k) { ellipse(k, w / 2.0, h / 2.0 - 6, w / 2.0 - 8, h / 2.0 - 14); }, base, 9, 4);
    flat(cr, [&](cairo_t* k) { ellipse(k, w / 2.0, h / 2.0 - 14, w / 2.0 - 32, h / 2.0 - 40); }, kWhite, 0.9);
    // The symbols are built around this point, y 99 at height 250, and not around the disc's
    // centre. They reach at most 52 px up and 44 px down, to y 47 and y 143, which keeps them
    // clear of the name plate.
    double cx = w / 2.0, cy = h / 2.0 - 26;
    // The number is the stage's index in the loop that registers the map buttons, so these cases
    // must stay in the order of the stage names there.
    switch (icon) {
        case 0:  // spa: a water drop and bubbles
            shaded(cr, [&](cairo_t* k) {
                cairo_move_to(k, cx, cy - 50);
                cairo_curve_to(k, cx + 40, cy, cx + 34, cy + 40, cx, cy + 40);
                cairo_curve_to(k, cx - 34, cy + 40, cx - 40, cy, cx, cy - 50);
                cairo_close_path(k);
            }, kSky, 5, 3);
            break;
        case 1:  // makeup: a lipstick
            shaded(cr, [&](cairo_t* k) { roundRect(k, cx - 18, cy - 4, 36, 44, 6); }, hex(0xf8d870), 4, 3);
            shaded(cr, [&](cairo_t* k) {
                cairo_move_to(k, cx - 14, cy - 4);
                cairo_line_to(k, cx - 14, cy - 40);
                cairo_line_to(k, cx + 14, cy - 52);
                cairo_line_to(k, cx + 14, cy - 4);
                cairo_close_path(k);
            }, kPink, 4, 3);
            break;
        case 2:  // dress
            shaded(cr, [&](cairo_t* k) {
                cairo_move_to(k, cx - 18, cy - 46);
                cairo_line_to(k, cx + 18, cy - 46);
                cairo_line_to(k, cx + 14, cy - 10);
                cairo_line_to(k, cx + 46, cy + 42);
                cairo_line_to(k, cx - 46, cy + 42);
                cairo_line_to(k, cx - 14, cy - 10);
                cairo_close_path(k);
            }, kLav, 5, 3);
            break;
        default:  // show: a star
            shaded(cr, [&](cairo_t* k) { starPath(k, cx, cy, 50, 22, 5); }, hex(0xffd84a), 5, 3);
    }
    shaded(cr, [&](cairo_t* k) { roundRect(k, 14, h - 66.0, w - 28.0, 54, 26); }, dark(base, 0.05), 5, 3);
    label(cr, text, w / 2.0, h - 39.0, 37, kWhite, dark(base, 0.5), 5);
}

// Callers pass n from 1 to 7. The colour is taken with n & 7 and the symbol with n % 7, and the
// two part at n = 7: the colour is entry 7 while the symbol falls to 0, the arcs of the default
// case. Entry 0 of the table is black and is not a background for that range.
void appIcon(cairo_t* cr, int w, int h, int n) {
    const uint32_t base[8] = {0, 0xff7aa8, 0x6ab8f0, 0x6ad0a8, 0xffb84a, 0xb28ae8, 0xff8a70, 0x4ac8d8};
    RGB c = hex(base[n & 7]);
    shaded(cr, [&](cairo_t* k) { roundRect(k, 3, 3, w - 6.0, h - 6.0, w * 0.22); }, c, 5, 3);
    double cx = w / 2.0, cy = h / 2.0, r = w * 0.28;
    switch (n % 7) {
        case 1: flat(cr, [&](cairo_t* k) { starPath(k, cx, cy, r, r * 0.45, 5); }, kWhite); break;
        case 2: flat(cr, [&](cairo_t* k) { heartPath(k, cx, cy, r * 0.9); }, kWhite); break;
        case 3:
            // A step of 1.256 radians is close to a fifth of a turn. The petals sit 0.55 r out
            // with radius 0.42 r, so neighbours overlap but leave a gap of 0.13 r in the middle,
            // which the yellow disc of radius 0.35 r covers.
            for (int p = 0; p < 5; ++p)
                flat(cr, [&](cairo_t* k) {
                    ellipse(k, cx + r * 0.55 * std::cos(p * 1.256), cy + r * 0.55 * std::sin(p * 1.256), r * 0.42,
                            r * 0.42);
                }, kWhite);
            flat(cr, [&](cairo_t* k) { ellipse(k, cx, cy, r * 0.35, r * 0.35); }, hex(0xfff070));
            break;
        case 4: note(cr, cx, cy, r * 0.9, false); break;
        case 5:
            // The two ears are left as open triangles, since a cairo fill closes each subpath by
            // itself. Each begins with a move so that it does not get joined to the shape before
            // it.
            flat(cr, [&](cairo_t* k) {
                ellipse(k, cx, cy + r * 0.1, r * 0.9, r * 0.75);
                cairo_move_to(k, cx - r * 0.8, cy - r * 0.2);
                cairo_line_to(k, cx - r * 0.7, cy - r * 1.0);
                cairo_line_to(k, cx - r * 0.2, cy - r * 0.6);
                cairo_move_to(k, cx + r * 0.8, cy - r * 0.2);
                cairo_line_to(k, cx + r * 0.7, cy - r * 1.0);
                cairo_line_to(k, cx + r * 0.2, cy - r * 0.6);
            }, kWhite);
            break;
        case 6:
            flat(cr, [&](cairo_t* k) { cairo_rectangle(k, cx - r * 0.7, cy, r * 1.4, r * 0.9); }, hex(0xf0c070));
            // Painted after the box to hide its top edge: the ellipse reaches down to cy + 0.6 r
            // and the box to cy + 0.9 r, so a 0.3 r strip shows below the middle.
            flat(cr, [&](cairo_t* k) { ellipse(k, cx, cy, r * 0.9, r * 0.6); }, kWhite);
            break;
        default:
            // Angles from pi to 2 pi give the upper half of a circle because y grows downwards.
            // The radii 1.1 r, 0.88 r, 0.66 r and 0.44 r are 0.22 r apart and the line is 0.2 r
            // wide, which leaves a thin gap between the arcs. They take colours 2 to 5 of the
            // table, none of them the background used for n = 7.
            for (int b = 0; b < 4; ++b)
                stroke(cr, [&](cairo_t* k) { cairo_arc(k, cx, cy + r * 0.6, r * (1.1 - b * 0.22), M_PI, 2 * M_PI); },
                       hex(base[(b + 2) & 7] ? base[(b + 2) & 7] : 0xffffff), r * 0.2);
    }
}

// Only the alpha changes from centre to rim: 1, then 0.6 at 40 % of the radius, then 0. For a 32
// px dot that is 0.6 at 6.4 px and clear at 16 px. Past the last stop the gradient keeps its end
// value, so the corners stay transparent. The radius comes from the width alone, which fits the
// square pictures that use it.
void softDot(cairo_t* cr, int w, int h, RGB c) {
    cairo_pattern_t* p = cairo_pattern_create_radial(w / 2.0, h / 2.0, 0, w / 2.0, h / 2.0, w / 2.0);
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, 1);
    cairo_pattern_add_color_stop_rgba(p, 0.4, c.r, c.g, c.b, 0.6);
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    // The context holds its own reference to the pattern, so this gives up only the one received
    // at creation.
    cairo_pattern_destroy(p);
}

}  // namespace

void addUiPictures(Registry& reg) {
    // Shell.
    reg.add("hei.png", 10, 10, [](cairo_t* cr, int, int) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
    });
    reg.add("common/hui.png", 16, 16, [](cairo_t* cr, int, int) {
        cairo_set_source_rgba(cr, 0.1, 0.05, 0.1, 0.55);
        cairo_paint(cr);
    });
    reg.add("printscreen/printscreen_alpha_bg.png", 768, 1280, [](cairo_t* cr, int, int) {
        cairo_set_source_rgba(cr, 0.1, 0.05, 0.1, 0.6);
        cairo_paint(cr);
    });
    reg.add("ads.png", 640, 100, [](cairo_t* cr, int w, int h) {
        flat(cr, [&](cairo_t* k) { roundRect(k, 2, 2, w - 4.0, h - 4.0, 10); }, hex(0xf4f0f4));
        stroke(cr, [&](cairo_t* k) { roundRect(k, 2, 2, w - 4.0, h - 4.0, 10); }, kGray, 3);
        label(cr, "Ad", w / 2.0, h / 2.0, 40, kGray, kWhite, 0);
    });
    reg.add("logo.png", 768, 1280, [](cairo_t* cr, int w, int h) {
        gradient(cr, w, h, hex(0xfff0f6), hex(0xffd8e8));
        // Six petals stand 60 degrees apart, 70 px from the centre, with radius 52, so neighbours
        // overlap and the parity of p alternates their colours. They stop 18 px short of the
        // centre, and the yellow disc drawn next covers that hole.
        for (int p = 0; p < 6; ++p)
            shaded(cr, [&](cairo_t* k) {
                ellipse(k, w / 2.0 + 70 * std::cos(p * M_PI / 3), 560 + 70 * std::sin(p * M_PI / 3), 52, 52);
            }, p % 2 ? kPink : kLav, 6, 3);
        shaded(cr, [&](cairo_t* k) { ellipse(k, w / 2.0, 560, 48, 48); }, hex(0xffe070), 5, 3);
        label(cr, "Petal Studio", w / 2.0, 760, 72, kPink, kWhite, 8);
        label(cr, "presents", w / 2.0, 840, 40, kLav, kWhite, 0);
    });
    reg.add("logo_bj.png", 680, 1024, [](cairo_t* cr, int w, int h) {
        gradient(cr, w, h, hex(0xffe8f2), hex(0xe8dcff));
        hearts(cr, w, h, 30, kWhite, 99);
        sparkles(cr, w, h, 30, kWhite, 7);
    });
    reg.add("logo_cn.png", 680, 1024, [](cairo_t* cr, int w, int h) {
        shaded(cr, [&](cairo_t* k) { roundRect(k, 120, 380, 440, 260, 60); }, hex(0xfff8fb), 10, 4);
        label(cr, "Mivo", w / 2.0, 480, 110, kPink, kWhite, 10);
        label(cr, "Loading...", w / 2.0, 590, 44, kLav, kWhite, 0);
    });
    // Shown at 0.35 of the stage scale: capitals 79 px tall here are 13 px at 360 x 640.
    reg.add("zhuyi.png", 2000, 150, [](cairo_t* cr, int w, int h) {
        label(cr, "Play in moderation and rest your eyes.", w / 2.0, h / 2.0, 104, hex(0x8a5a7a), kWhite, 10);
    });
    reg.add("xingxing.png", 64, 64, [](cairo_t* cr, int, int) {
        flat(cr, [](cairo_t* k) { starPath(k, 32, 32, 30, 8, 4, 0); }, hex(0xfff6b0));
        flat(cr, [](cairo_t* k) { ellipse(k, 32, 32, 6, 6); }, kWhite);
    });
    // This dot and the next share canvas size and centre, so putting one in place of the other
    // does not shift it; they differ in colour and by 1 px of radius.
    reg.add("common/page_c.png", 24, 24, [](cairo_t* cr, int, int) {
        shaded(cr, [](cairo_t* k) { ellipse(k, 12, 12, 9, 9); }, kPink, 2, 2.5);
    });
    reg.add("common/page_n.png", 24, 24, [](cairo_t* cr, int, int) {
        shaded(cr, [](cairo_t* k) { ellipse(k, 12, 12, 8, 8); }, kWhite, 2, 2.5);
    });
    reg.add("yinsizhengcekuang/video_loading.png", 96, 96, [](cairo_t* cr, int, int) {
        // Dots run clockwise from the right-hand side, growing and getting more opaque, which
        // gives a spinner its head and tail. The first has radius 4 and alpha 0.3, the last radius
        // 9.4 and alpha 0.93. The largest reaches 45.4 px from the centre and so stays within the
        // 48 px half-width.
        for (int i = 0; i < 10; ++i) {
            double a = i * 2 * M_PI / 10;
            flat(cr, [=](cairo_t* k) { ellipse(k, 48 + 36 * std::cos(a), 48 + 36 * std::sin(a), 4 + i * 0.6,
                                               4 + i * 0.6); }, kPink, 0.3 + i * 0.07);
        }
    });

    // Button bar.
    struct Btn {
        const char* name;
        RGB base;
        int icon;
    };
    const Btn btns[] = {{"mainbtn_set_on.png", kLav, 0},   {"mainbtn_set_off.png", kPink, 1},
                        {"mainbtn_home.png", kPeach, 2},   {"mainbtn_music_on.png", kMint, 3},
                        {"mainbtn_music_off.png", kGray, 4}, {"mainbtn_next.png", kPink, 5},
                        {"mainbtn_last.png", kSky, 6},     {"mainbtn_save.png", kSky, 7},
                        {"mainbtn_map.png", kMint, 8}};
    for (const Btn& b : btns) {
        int icon = b.icon;
        // The entry is captured by copy because the table is local to this function. The symbol
        // callback needs only the icon number, which is why that is kept in a variable of its own.
        reg.add(b.name, 110, 110, [b, icon](cairo_t* cr, int w, int h) {
            roundIcon(cr, w, h, b.base, [icon](cairo_t* c, double x, double y, double r) {
                switch (icon) {
                    case 0: gear(c, x, y, r); break;
                    case 1:
                        gear(c, x, y, r);
                        // This disc has the hub's radius and the button's own base colour, so the
                        // hub looks like a hole through the gear. If the base of the matching
                        // table entry changes, this colour has to follow.
                        flat(c, [=](cairo_t* k) { ellipse(k, x, y, r * 0.38, r * 0.38); }, kPink);
                        break;
                    case 2:
                        flat(c, [=](cairo_t* k) {
                            cairo_move_to(k, x, y - r);
                            cairo_line_to(k, x + r, y);
                            cairo_line_to(k, x + r * 0.7, y);
                            cairo_line_to(k, x + r * 0.7, y + r * 0.9);
                            cairo_line_to(k, x - r * 0.7, y + r * 0.9);
                            cairo_line_to(k, x - r * 0.7, y);
                            cairo_line_to(k, x - r, y);
                            cairo_close_path(k);
                        }, kWhite);
                        break;
                    case 3: note(c, x, y, r, false); break;
                    case 4: note(c, x, y, r, true); break;
                    case 5: arrow(c, x, y, r, 1); break;
                    case 6: arrow(c, x, y, r, -1); break;
                    case 7: camera(c, x, y, r); break;
                    default:
                        // A sheet with three folds: the top edge zigzags between y - r and y - 0.7
                        // r and the bottom edge follows in step, so the sheet is 1.7 r tall at
                        // each fold line.
                        flat(c, [=](cairo_t* k) {
                            cairo_move_to(k, x - r, y - r * 0.7);
                            cairo_line_to(k, x - r * 0.3, y - r);
                            cairo_line_to(k, x + r * 0.3, y - r * 0.7);
                            cairo_line_to(k, x + r, y - r);
                            cairo_line_to(k, x + r, y + r * 0.7);
                            cairo_line_to(k, x + r * 0.3, y + r);
                            cairo_line_to(k, x - r * 0.3, y + r * 0.7);
                            cairo_line_to(k, x - r, y + r);
                            cairo_close_path(k);
                        }, kWhite);
                }
            });
        });
    }

    // Backgrounds (the stages' own are in Backgrounds.cpp).
    reg.add("bg/map.png", 768, 1280, [](cairo_t* cr, int w, int h) {
        gradient(cr, w, h, hex(0xc8f0ff), hex(0xc8f0d8));
        // The sky above the stage buttons, which tall windows show most of: a sun at the top right
        // (the buttons of the bar are at the left), a soft rainbow, birds and a far row of hills.
        for (int i = 0; i < 12; ++i) {
            // Twelve rays, 30 degrees apart and turned slightly, run from 50 to 66 px from the
            // sun's centre. The disc has radius 40, so a gap stays between it and the rays.
            double a = i * M_PI / 6 + 0.13;
            stroke(cr, [=](cairo_t* k) {
                cairo_move_to(k, 590 + 50 * std::cos(a), 96 + 50 * std::sin(a));
                cairo_line_to(k, 590 + 66 * std::cos(a), 96 + 66 * std::sin(a));
            }, hex(0xffd060), 7, 0.9);
        }
        shaded(cr, [](cairo_t* k) { ellipse(k, 590, 96, 40, 40); }, hex(0xffe27a), 6, 3);
        const uint32_t bands[5] = {0xffb8cc, 0xffdcb0, 0xfff4b8, 0xcdf2cd, 0xc8e4ff};
        // The radii fall from 250 to 190 in steps equal to the 15 px line width, so the bands
        // touch without overlapping. The arc runs from about 202 to 292 degrees; the middle band
        // ends near 125, 479 and 411, 355, where two of the clouds below are placed.
        for (int i = 0; i < 5; ++i)
            stroke(cr, [=](cairo_t* k) { cairo_arc(k, 330, 560, 250 - i * 15, M_PI * 1.12, M_PI * 1.62); },
                   hex(bands[i]), 15, 0.7);
        // Each row is x, y and a scale; a scale of 1.0 gives wings 14 px to each side of the
        // point.
        const double birds[][3] = {{250, 150, 1.0}, {300, 190, 0.8}, {470, 250, 0.9}, {200, 290, 0.7}};
        for (const auto& b : birds)
            stroke(cr, [&b](cairo_t* k) {
                double x = b[0], y = b[1], s = 14 * b[2];
                cairo_move_to(k, x - s, y - s * 0.4);
                cairo_curve_to(k, x - s * 0.6, y - s * 0.8, x - s * 0.2, y - s * 0.6, x, y);
                cairo_curve_to(k, x + s * 0.2, y - s * 0.6, x + s * 0.6, y - s * 0.8, x + s, y - s * 0.4);
            }, hex(0x6a8aa8), 3);
        // Each row is the centre x, the centre y and the half-width, with one half-height for the
        // whole row. The large hill painted next has its top at y 680 in the middle and about y
        // 790 at the picture's sides, which hides the lower parts of these ellipses.
        const double hills[][3] = {{40, 700, 190}, {250, 690, 150}, {470, 700, 170}, {720, 690, 200}};
        for (const auto& d : hills)
            flat(cr, [&d](cairo_t* k) { ellipse(k, d[0], d[1], d[2], 110); }, hex(0xc4ecd0));
        flat(cr, [&](cairo_t* k) { ellipse(k, w / 2.0, h + 300.0, 800, 900); }, hex(0xa8e8b8));
        // Bushes on the hill, clear of the path and the stage buttons: three puffs and a few berries.
        const double bushes[][2] = {{60, 830}, {700, 790}, {90, 1190}, {660, 1160}, {380, 1235}};
        for (const auto& b : bushes) {
            double x = b[0], y = b[1];
            // The three puffs go into a single path so that they are shaded as one bush and not as
            // three balls.
            shaded(cr, [=](cairo_t* k) {
                ellipse(k, x - 30, y + 6, 28, 24);
                ellipse(k, x + 30, y + 6, 28, 24);
                ellipse(k, x, y - 10, 34, 30);
            }, hex(0x7ad08a), 5, 3);
            for (int j = 0; j < 3; ++j)
                flat(cr, [=](cairo_t* k) { ellipse(k, x - 24 + j * 24, y - 4 + (j % 2) * 12, 5, 5); }, hex(0xff8fb8));
        }
        // The clouds come after the rainbow because two of them have to cover its ends; moving the
        // arc means moving those two as well.
        cloud(cr, 130, 130, 1.0);
        cloud(cr, 640, 200, 0.8);
        cloud(cr, 420, 60, 0.6);
        cloud(cr, 150, 420, 0.7);  // the rainbow's two ends rest on clouds
        cloud(cr, 418, 350, 0.6);
        sparkles(cr, w, h, 20, kWhite, 5);
    });
    reg.add("apps/apps_bg.png", 1024, 680, [](cairo_t* cr, int w, int h) {
        gradient(cr, w, h, hex(0xfff0f6), hex(0xe8f0ff));
        hearts(cr, w, h, 20, kWhite, 5);
    });
    reg.add("yinsizhengcekuang/page_bg.png", 68, 128, [](cairo_t* cr, int w, int h) {
        gradient(cr, w, h, hex(0xfffcfd), hex(0xfff4f8));
    });

    // Home.
    // The title is shown at 0.8: the subtitle's capitals are 12 px tall at 360 x 640. Its star sits on
    // the left, away from the more-apps button at the top right.
    reg.add("home/title.png", 560, 240, [](cairo_t* cr, int w, int h) {
        // The same word is drawn twice: first with a wide white outline, then with a narrow dark
        // one on top, which leaves a white rim around the dark edge. In the other order the white
        // would cover the dark line.
        label(cr, "Mivo", w / 2.0, 94, 150, kPink, kWhite, 14);
        label(cr, "Mivo", w / 2.0, 94, 150, kPink, kInk, 4);
        shaded(cr, [&](cairo_t* k) { roundRect(k, 70, 168, 420, 66, 33); }, kLav, 5, 3);
        label(cr, "Makeover Salon", w / 2.0, 201, 46, kWhite, dark(kLav, 0.4), 5);
        flat(cr, [](cairo_t* k) { starPath(k, 84, 44, 28, 11, 5); }, hex(0xffd84a));
        stroke(cr, [](cairo_t* k) { starPath(k, 84, 44, 28, 11, 5); }, kInk, 3);
    });
    reg.add("home/start.png", 320, 130, [](cairo_t* cr, int w, int h) { button(cr, w, h, kPink, "START", 60); });
    reg.add("home/moregame.png", 224, 88, [](cairo_t* cr, int w, int h) { button(cr, w, h, kSky, "More apps", 36); });
    reg.add("home/common_btn.png", 200, 84, [](cairo_t* cr, int w, int h) { button(cr, w, h, kMint, "Rate", 34); });
    reg.add("home/biyan.png", 60, 24, [](cairo_t* cr, int, int) {
        // With y growing downwards, the arc from 0.3 to pi - 0.3 is the lower part of a circle, so
        // each lid curves down. The centres at x 15 and 45 lie evenly about the middle of the 60
        // px picture.
        for (int s = 0; s < 2; ++s)
            stroke(cr, [=](cairo_t* k) { cairo_arc(k, 15 + s * 30, 6, 10, 0.3, M_PI - 0.3); }, kInk, 3);
    });
    // The girl at 0.7 of her own space, with room above it for the bow she wears here.
    reg.add("home/girl.png", 294, (int)std::lround(geo::kHomeGirlTop * 0.7), [](cairo_t* cr, int w, int h) {
        rootSpace(cr, geo::kGirlW / 2, geo::kHomeGirlTop / 2, w, h, w / geo::kGirlW);
        // This order is the layering: the back hair lies behind the body, the face goes over the
        // first worn pieces, and the remaining pieces go over the face. Moving a call changes what
        // covers what.
        paintHairBack(cr, 0);
        paintGirlBody(cr);
        paintWorn(cr, 1, 1);
        paintWorn(cr, 4, 1);
        paintWorn(cr, 5, 1);
        inHeadSpace(cr, paintDefaultFace);
        paintWorn(cr, 3, 1);
        paintWorn(cr, 6, 0);
        // The save and restore pair confines the shift to the bow; without it the piece painted
        // afterwards would move too.
        cairo_save(cr);
        cairo_translate(cr, 0, -24);  // the bow sits on her crown rather than above it
        paintWorn(cr, 2, 1);
        cairo_restore(cr);
        paintWorn(cr, 7, 0);
    });

    // Map.
    const char* stages[4] = {"Spa", "Makeup", "Dress Up", "Show"};
    const RGB stageCol[4] = {kSky, kPink, kLav, hex(0xffb84a)};
    const char* stageFile[4] = {"map/mask.png", "map/makeup.png", "map/dressup.png", "map/show.png"};
    for (int i = 0; i < 4; ++i) {
        std::string t = stages[i];
        RGB c = stageCol[i];
        reg.add(stageFile[i], 240, 250, [t, c, i](cairo_t* cr, int w, int h) { medallion(cr, w, h, c, t, i); });
    }
    // The path between the stage buttons, drawn in the map layout's root space: each end lies under
    // a button's centre, so the buttons always sit on it.
    addBoxPicture(reg, "map/path.png", geo::kMapPath, [](cairo_t* cr) {
        const geo::Point* p = geo::kMapStages;
        // Three curves run through four stage points. At both middle points the control points
        // before and after are mirror images, so the trail passes without a kink. For a stage at
        // 500, 400 with d = 1 they are 560, 550 and 440, 250.
        auto trail = [p](cairo_t* k) {
            double d = p[1].x > p[0].x ? 1 : -1;  // the way the path leaves the first stage
            cairo_move_to(k, p[0].x, p[0].y);
            cairo_curve_to(k, p[0].x + d * 200, p[0].y + 20, p[1].x + d * 60, p[1].y + 150, p[1].x, p[1].y);
            cairo_curve_to(k, p[1].x - d * 60, p[1].y - 150, p[2].x + d * 60, p[2].y + 150, p[2].x, p[2].y);
            cairo_curve_to(k, p[2].x - d * 60, p[2].y - 150, p[3].x - d * 200, p[3].y - 20, p[3].x, p[3].y);
        };
        // The wide darker stroke goes first and the narrower one over it, leaving a 5 px border on
        // each side: (54 - 44) / 2.
        stroke(cr, trail, hex(0xe8d0a0), 54);
        stroke(cr, trail, hex(0xfff0c8), 44);
        // The dash pattern is part of the saved state, so restoring it keeps the dashes from
        // reaching anything drawn later on this context.
        cairo_save(cr);
        const double dash[2] = {18, 26};
        cairo_set_dash(cr, dash, 2, 0);
        stroke(cr, trail, kWhite, 6, 0.8);
        cairo_restore(cr);
    });
    // The lock covers the stage's disc and leaves its name readable below it.
    reg.add("map/hui.png", 240, 250, [](cairo_t* cr, int w, int h) {
        // This shares the medallion's white disc centre and is 2 px larger in each radius, 90 and
        // 87 at this size, so no white rim shows around the shade.
        flat(cr, [&](cairo_t* k) { ellipse(k, w / 2.0, h / 2.0 - 14, w / 2.0 - 30, h / 2.0 - 38); }, hex(0x6a6470), 0.72);
        shaded(cr, [&](cairo_t* k) { roundRect(k, w / 2.0 - 34, h / 2.0 - 20, 68, 56, 12); }, hex(0xf8d870), 4, 3);
        // The shackle is the upper half of a circle centred on the top edge of the lock's body, so
        // both its ends meet the body; the two use the same h / 2 - 20.
        stroke(cr, [&](cairo_t* k) { cairo_arc(k, w / 2.0, h / 2.0 - 20, 22, M_PI, 2 * M_PI); }, hex(0xf8d870), 10);
        flat(cr, [&](cairo_t* k) { ellipse(k, w / 2.0, h / 2.0 + 6, 7, 9); }, kInk);
    });

    // Trays and strip.
    reg.add("common/tray_bg.png", 768, 230, [](cairo_t* cr, int w, int h) {
        // The shape runs 40 px past each side and 50 px past the bottom, so the canvas cuts off
        // everything but a nearly straight top edge. The tray can then meet the screen's edges
        // without a visible border.
        shaded(cr, [&](cairo_t* k) { roundRect(k, -40, 10, w + 80.0, h + 40.0, 50); }, hex(0xfff0f6), 10, 4);
        flat(cr, [&](cairo_t* k) { roundRect(k, 10, 28, w - 20.0, 16, 8); }, kWhite, 0.8);
        flat(cr, [&](cairo_t* k) { cairo_rectangle(k, 0, h - 40.0, w, 40); }, hex(0xffd8e8));
    });
    reg.add("common/list_bg.png", 150, 900, [](cairo_t* cr, int w, int h) {
        // The right side lies at x 196 on a 150 px canvas and its corners begin at x 156, so they
        // are cut away: the strip is rounded on the left and straight on the right.
        shaded(cr, [&](cairo_t* k) { roundRect(k, 6, 6, w + 40.0, h - 12.0, 40); }, hex(0xfff6fa), 8, 4);
    });
    reg.add("5/up_button.png", 120, 120, [](cairo_t* cr, int w, int h) {
        roundIcon(cr, w, h, kPink, [](cairo_t* c, double x, double y, double r) {
            cairo_save(c);
            // The origin moves to the button's centre before the turn, so the arrow spins in place
            // and is drawn at 0, 0. A quarter turn by a negative angle takes the right-pointing
            // arrow to up.
            cairo_translate(c, x, y);
            cairo_rotate(c, -M_PI / 2);
            arrow(c, 0, 0, r, 1);
            cairo_restore(c);
        });
    });

    // Consent dialog and policy.
    reg.add("yinsizhengce_res/di.png", 600, 760, [](cairo_t* cr, int w, int h) { panel(cr, w, h, kPink, "Privacy"); });
    reg.add("yinsizhengce_res/agree.png", 240, 92, [](cairo_t* cr, int w, int h) { button(cr, w, h, kMint, "Agree", 42); });
    reg.add("yinsizhengce_res/disagree.png", 240, 92,
            [](cairo_t* cr, int w, int h) { button(cr, w, h, kGray, "Disagree", 38); });
    reg.add("yinsizhengce_res/link.png", 420, 56, [](cairo_t* cr, int w, int h) {
        label(cr, "Read the Privacy Policy", w / 2.0, h / 2.0 - 3, 32, hex(0x3a7ad8), kWhite, 0);
        flat(cr, [&](cairo_t* k) { cairo_rectangle(k, 40, h - 10.0, w - 80.0, 3); }, hex(0x3a7ad8));
    });
    reg.add("yinsizhengce/btn_policy.png", 210, 64, [](cairo_t* cr, int w, int h) { button(cr, w, h, kLav, "Privacy", 34); });
    reg.add("yinsizhengcekuang/tiao.png", 680, 100, [](cairo_t* cr, int w, int h) {
        flat(cr, [&](cairo_t* k) { cairo_rectangle(k, 0, 0, w, h); }, kPink);
        label(cr, "Privacy Policy", w / 2.0, h / 2.0, 42, kWhite, dark(kPink, 0.4), 5);
    });
    reg.add("yinsizhengcekuang/close.png", 84, 84, [](cairo_t* cr, int w, int h) {
        roundIcon(cr, w, h, kLav, [](cairo_t* c, double x, double y, double r) { arrow(c, x, y, r, -1); });
    });

    // Rating and service.
    reg.add("rateus/pingjia_zhongwen.png", 220, 90, [](cairo_t* cr, int w, int h) { button(cr, w, h, hex(0xffb84a), "Rate us", 36); });
    reg.add("pingfen_res/panel.png", 560, 440, [](cairo_t* cr, int w, int h) {
        panel(cr, w, h, hex(0xffb84a), "Enjoying Mivo?");
        // Star centres run from x 120 to 440 in steps of 80, evenly about the panel's middle at
        // 280.
        for (int i = 0; i < 5; ++i)
            shaded(cr, [=](cairo_t* k) { starPath(k, 120 + i * 80, 200, 32, 14, 5); }, hex(0xffd84a), 4, 3);
        label(cr, "Tell us with five stars!", w / 2.0, 272, 36, hex(0x8a5a7a), kWhite, 0);
    });
    reg.add("pingfen_res/queren.png", 220, 86, [](cairo_t* cr, int w, int h) { button(cr, w, h, kMint, "Rate now", 34); });
    reg.add("pingfen_res/quxiao.png", 220, 86, [](cairo_t* cr, int w, int h) { button(cr, w, h, kGray, "Later", 36); });
    // One drawing is registered under four paths, so a change to the close cross shows in all of
    // these dialogs.
    for (const char* n : {"pingfen_res/close.png", "kefu/close.png", "printscreen/close.png", "apps/btn_close_x.png"})
        reg.add(n, 80, 80, [](cairo_t* cr, int w, int h) { closeIcon(cr, w, h, kPink); });
    reg.add("kefu/kefu.png", 110, 110, [](cairo_t* cr, int w, int h) {
        roundIcon(cr, w, h, kSky, [](cairo_t* c, double x, double y, double r) {
            // The tail starts at y + 0.4 r, just inside the bubble, whose lower edge is at y + 0.5
            // r, so the two join. The fill closes the tail's triangle.
            flat(c, [=](cairo_t* k) {
                roundRect(k, x - r, y - r * 0.8, r * 2, r * 1.3, r * 0.4);
                cairo_move_to(k, x - r * 0.3, y + r * 0.4);
                cairo_line_to(k, x - r * 0.6, y + r);
                cairo_line_to(k, x + r * 0.2, y + r * 0.4);
            }, kWhite);
            // Centred on the bubble, which spans y - 0.8 r to y + 0.5 r, and coloured like the
            // button so that the sign looks cut out of it.
            label(c, "?", x, y - r * 0.15, r * 1.3, kSky, kWhite, 0);
        });
    });
    reg.add("kefu/panel.png", 580, 520, [](cairo_t* cr, int w, int h) {
        panel(cr, w, h, kSky, "Customer Service");
        label(cr, "Questions or ideas?", w / 2.0, 200, 34, hex(0x5a6a8a), kWhite, 0);
        label(cr, "support@mivo.example", w / 2.0, 270, 34, hex(0x3a7ad8), kWhite, 0);
        label(cr, "We answer within two days.", w / 2.0, 340, 32, hex(0x7a7a8a), kWhite, 0);
    });

    // Screenshot popup.
    reg.add("printscreen/frame.png", 520, 840, [](cairo_t* cr, int w, int h) {
        shaded(cr, [&](cairo_t* k) { roundRect(k, 4, 4, w - 8.0, h - 8.0, 30); }, hex(0xfff0f6), 8, 4);
        // The window leaves a 20 px margin all round and is 480 x 800, the same 3:5 shape as the
        // 768 x 1280 full-screen pictures.
        flat(cr, [&](cairo_t* k) { cairo_rectangle(k, 20, 20, 480, 800); }, hex(0xe8e0e8));
    });
    reg.add("printscreen/photo.png", 210, 100, [](cairo_t* cr, int w, int h) { button(cr, w, h, kMint, "Save", 40); });
    reg.add("printscreen/email.png", 210, 100, [](cairo_t* cr, int w, int h) { button(cr, w, h, kSky, "E-mail", 38); });

    // App walls.
    // An app slot: a white card with a rounded window. The game draws the app's icon behind it,
    // scaled to the whole card, so the card's nearly square corners hide the icon's corners.
    reg.add("apps/slot.png", 130, 130, [](cairo_t* cr, int w, int h) {
        // With the even-odd rule the area inside both rectangles counts as outside, so the fill
        // covers only the card's rim and leaves a clear 116 px window for the icon behind. Under
        // the winding rule, two outlines drawn in the same direction would fill the window as
        // well.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        flat(cr, [&](cairo_t* k) {
            roundRect(k, 0, 0, w, h, 8);
            roundRect(k, 7, 7, w - 14.0, h - 14.0, 26);
        }, kWhite);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        // A 1.5 px line centred 0.75 px inside the edge just touches the border of the canvas, so
        // none of its width is clipped.
        stroke(cr, [&](cairo_t* k) { roundRect(k, 0.75, 0.75, w - 1.5, h - 1.5, 8); }, kInk, 1.5, 0.35);
        stroke(cr, [&](cairo_t* k) { roundRect(k, 7, 7, w - 14.0, h - 14.0, 26); }, kInk, 2.5);
    });
    reg.add("apps/more_new.png", 76, 40, [](cairo_t* cr, int w, int h) { button(cr, w, h, hex(0xff4a6a), "NEW", 20); });
    reg.add("apps/header_new.png", 600, 80, [](cairo_t* cr, int w, int h) { button(cr, w, h, kPink, "New games", 38); });
    reg.add("apps/header_more.png", 600, 80, [](cairo_t* cr, int w, int h) { button(cr, w, h, kLav, "More games", 38); });
    reg.add("apps/close.png", 90, 90, [](cairo_t* cr, int w, int h) {
        roundIcon(cr, w, h, kPink, [](cairo_t* c, double x, double y, double r) { arrow(c, x, y, r, -1); });
    });
    reg.add("apps/tuichu_panel.png", 620, 720, [](cairo_t* cr, int w, int h) { panel(cr, w, h, kLav, "Leaving already?"); });
    reg.add("apps/btn_exit.png", 240, 92, [](cairo_t* cr, int w, int h) { button(cr, w, h, kGray, "Exit", 42); });
    reg.add("apps/btn_more_apps.png", 240, 92, [](cairo_t* cr, int w, int h) { button(cr, w, h, kSky, "More apps", 34); });
    reg.add("apps/wan.png", 110, 50, [](cairo_t* cr, int w, int h) { button(cr, w, h, kMint, "Play", 26); });
    reg.add("apps/zhanshi_panel.png", 620, 760, [](cairo_t* cr, int w, int h) { panel(cr, w, h, kPink, "You may like"); });
    reg.add("apps/btn_more.png", 240, 92, [](cairo_t* cr, int w, int h) { button(cr, w, h, kSky, "More", 40); });
    reg.add("apps/add_more_bg.png", 170, 568, [](cairo_t* cr, int w, int h) {
        shaded(cr, [&](cairo_t* k) { roundRect(k, 4, 4, w - 8.0, h - 8.0, 40); }, hex(0xfff6fa), 6, 3);
    });

    // More-games button.
    reg.add("moregames/mainbtn_more_zh.png", 170, 170, [](cairo_t* cr, int w, int h) {
        // Even-odd turns the two circles into a ring 16 px thick, radius 82 outside and 66 inside,
        // with a transparent middle. The pill painted next covers its lower part.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        shaded(cr, [&](cairo_t* k) {
            ellipse(k, w / 2.0, h / 2.0, 82, 82);
            ellipse(k, w / 2.0, h / 2.0, 66, 66);
        }, hex(0xffb84a), 5, 3);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        shaded(cr, [&](cairo_t* k) { roundRect(k, 20, h - 52.0, w - 40.0, 44, 22); }, kPink, 4, 3);
        label(cr, "MORE", w / 2.0, h - 30.0, 28, kWhite, dark(kPink, 0.4), 4);
    });
    // The range matches what the app icon drawing expects, and the number is captured by copy
    // because the loop variable changes with each turn.
    for (int n = 1; n <= 7; ++n)
        reg.add("moregames/" + num(n) + ".png", 80, 80, [n](cairo_t* cr, int w, int h) { appIcon(cr, w, h, n); });

    // Particle textures.
    reg.add("particle/star.png", 32, 32, [](cairo_t* cr, int, int) {
        flat(cr, [](cairo_t* k) { starPath(k, 16, 16, 15, 5, 4, 0); }, kWhite);
    });
    reg.add("particle/dot.png", 32, 32, [](cairo_t* cr, int w, int h) { softDot(cr, w, h, kWhite); });
    reg.add("particle/mist.png", 48, 48, [](cairo_t* cr, int w, int h) { softDot(cr, w, h, hex(0xe8f6ff)); });
    reg.add("particle/heart.png", 32, 32, [](cairo_t* cr, int, int) {
        flat(cr, [](cairo_t* k) { heartPath(k, 16, 16, 13); }, kWhite);
    });
}

}  // namespace mivo::artgen

// mivo-catalogue-make SRC OUT: writes the demo catalogue. Copies the list files and policy texts
// of SRC into OUT and draws a placeholder picture for every picture path the lists name
// (PNG through cairo; ".jpg" through SDL2_image's JPEG writer): every demo app has an icon with a
// motif of its own on a tile in its own colour.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <SDL.h>
#include <SDL_image.h>
#include <cairo.h>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

// 32-bit FNV-1a. The unsigned multiplication wraps by definition, so a name gives the same value
// on each run and platform; std::hash does not promise that. Colours and patterns are chosen from
// it, so changing it would change the pictures.
uint32_t hashOf(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

// Expects h from 0 up to but not including 360, and s and v from 0 to 1. For h 30, s 0.45, v 0.98:
// c is 0.441, x is half of that, 0.2205, and m is 0.539, giving 0.98, 0.7595, 0.539.
void hsv(double h, double s, double v, double* r, double* g, double* b) {
    double c = v * s, x = c * (1 - std::fabs(std::fmod(h / 60.0, 2) - 1)), m = v - c;
    double rr = 0, gg = 0, bb = 0;
    if (h < 60) rr = c, gg = x;
    else if (h < 120) rr = x, gg = c;
    else if (h < 180) gg = c, bb = x;
    else if (h < 240) gg = x, bb = c;
    else if (h < 300) rr = x, bb = c;
    else rr = c, bb = x;
    *r = rr + m, *g = gg + m, *b = bb + m;
}

// Only adds the outline to the path; the caller fills it or clips to it. The straight sides need
// no calls of their own, because cairo_arc draws a line from the current point to the start of
// each arc. The corners run clockwise from the top right.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

struct Rgb {
    double r, g, b;
};

void setRgb(cairo_t* cr, Rgb c, double a = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

// Motifs are drawn in a box from -1 to 1 (y down), filled with `ink` (white) and detailed with
// `accent` (the tile's dark colour).
using Motif = void (*)(cairo_t*, Rgb ink, Rgb accent);

// The new sub-path stops cairo from joining the circle to the previous point, so several circles
// can be collected and filled in one call.
void circle(cairo_t* cr, double x, double y, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
}

// Two mirrored curves run from the lower tip at y + 0.8 s to the notch at y - 0.45 s and back.
void heartPath(cairo_t* cr, double x, double y, double s) {
    cairo_move_to(cr, x, y + 0.8 * s);
    cairo_curve_to(cr, x - 1.2 * s, y - 0.1 * s, x - 0.6 * s, y - 1.0 * s, x, y - 0.45 * s);
    cairo_curve_to(cr, x + 0.6 * s, y - 1.0 * s, x + 1.2 * s, y - 0.1 * s, x, y + 0.8 * s);
    cairo_close_path(cr);
}

// Walks 2 * points corners, alternating between the outer radius r and r * inner, starting
// straight up. With 5 points the corners are 36 degrees apart, so the second one lies at -54
// degrees on the inner radius.
void starPath(cairo_t* cr, double x, double y, double r, int points, double inner) {
    for (int i = 0; i < points * 2; ++i) {
        double a = -M_PI / 2 + M_PI * i / points, rr = i % 2 ? r * inner : r;
        if (i == 0) cairo_move_to(cr, x + rr * std::cos(a), y + rr * std::sin(a));
        else cairo_line_to(cr, x + rr * std::cos(a), y + rr * std::sin(a));
    }
    cairo_close_path(cr);
}

void crown(cairo_t* cr, Rgb ink, Rgb accent) {
    cairo_move_to(cr, -0.8, 0.5);
    cairo_line_to(cr, -0.9, -0.5);
    cairo_line_to(cr, -0.45, -0.05);
    cairo_line_to(cr, 0, -0.7);
    cairo_line_to(cr, 0.45, -0.05);
    cairo_line_to(cr, 0.9, -0.5);
    cairo_line_to(cr, 0.8, 0.5);
    cairo_close_path(cr);
    setRgb(cr, ink);
    cairo_fill(cr);
    setRgb(cr, accent);
    // The three jewels are gathered in one path and filled together.
    for (double x : {-0.45, 0.0, 0.45}) circle(cr, x, 0.28, 0.1);
    cairo_fill(cr);
}

void dress(cairo_t* cr, Rgb ink, Rgb accent) {
    cairo_move_to(cr, -0.25, -0.8);
    cairo_line_to(cr, 0.25, -0.8);
    cairo_line_to(cr, 0.3, -0.2);
    cairo_line_to(cr, 0.85, 0.8);
    cairo_line_to(cr, -0.85, 0.8);
    cairo_line_to(cr, -0.3, -0.2);
    cairo_close_path(cr);
    setRgb(cr, ink);
    cairo_fill(cr);
    setRgb(cr, accent);
    // The belt is 0.64 wide against a waist of 0.6, so it covers the corners where bodice and
    // skirt meet.
    cairo_rectangle(cr, -0.32, -0.25, 0.64, 0.12);
    cairo_fill(cr);
}

void lipstick(cairo_t* cr, Rgb ink, Rgb accent) {
    cairo_rectangle(cr, -0.35, 0.0, 0.7, 0.85);
    setRgb(cr, ink);
    cairo_fill(cr);
    cairo_move_to(cr, -0.25, 0.0);
    cairo_line_to(cr, -0.25, -0.5);
    cairo_line_to(cr, 0.25, -0.85);
    cairo_line_to(cr, 0.25, 0.0);
    cairo_close_path(cr);
    setRgb(cr, accent);
    cairo_fill(cr);
    // Still painted in accent: a fill uses up the path but leaves the colour set.
    cairo_rectangle(cr, -0.35, 0.1, 0.7, 0.08);
    cairo_fill(cr);
}

void donut(cairo_t* cr, Rgb ink, Rgb accent) {
    circle(cr, 0, 0, 0.85);
    setRgb(cr, ink);
    cairo_fill(cr);
    circle(cr, 0, 0, 0.7);
    // The icing is slightly transparent, so the ink disc below lightens it.
    setRgb(cr, accent, 0.8);
    cairo_fill(cr);
    // The hole is painted over in ink and not cut out, so the tile does not show through it.
    circle(cr, 0, 0, 0.3);
    setRgb(cr, ink);
    cairo_fill(cr);
    cairo_set_line_width(cr, 0.07);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 8; ++i) {
        double a = i * M_PI / 4 + 0.3;
        // The sprinkles run from radius 0.48 to 0.58, between the hole at 0.3 and the edge of the
        // icing at 0.7. The extra 0.2 in the end angle tilts them.
        cairo_move_to(cr, 0.48 * std::cos(a), 0.48 * std::sin(a));
        cairo_line_to(cr, 0.58 * std::cos(a + 0.2), 0.58 * std::sin(a + 0.2));
    }
    setRgb(cr, ink);
    cairo_stroke(cr);
}

// One colour is enough here, but the unused third parameter has to stay so that the function fits
// the Motif type.
void hanger(cairo_t* cr, Rgb ink, Rgb) {
    cairo_set_line_width(cr, 0.14);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The hook runs from 180 to 414 degrees, a little over half a turn, and the next line
    // continues from its end down to the top of the triangle. There is no new sub-path before this
    // arc, so it depends on an empty path at the start.
    cairo_arc(cr, 0, -0.5, 0.2, M_PI, 2.3 * M_PI);
    cairo_line_to(cr, 0, -0.15);
    cairo_line_to(cr, 0.9, 0.5);
    cairo_line_to(cr, -0.9, 0.5);
    cairo_line_to(cr, 0, -0.15);
    setRgb(cr, ink);
    cairo_stroke(cr);
}

void ring(cairo_t* cr, Rgb ink, Rgb accent) {
    cairo_set_line_width(cr, 0.16);
    circle(cr, 0, 0.25, 0.55);
    setRgb(cr, ink);
    cairo_stroke(cr);
    cairo_move_to(cr, 0, -0.2);
    cairo_line_to(cr, -0.35, -0.55);
    cairo_line_to(cr, -0.2, -0.85);
    cairo_line_to(cr, 0.2, -0.85);
    cairo_line_to(cr, 0.35, -0.55);
    cairo_close_path(cr);
    // Keeps the stone's outline in the path so that the accent stroke below can trace the same
    // shape.
    cairo_fill_preserve(cr);
    setRgb(cr, accent);
    cairo_set_line_width(cr, 0.05);
    cairo_stroke(cr);
}

void flower(cairo_t* cr, Rgb ink, Rgb accent) {
    setRgb(cr, ink);
    for (int i = 0; i < 6; ++i) {
        double a = i * M_PI / 3;
        // Neighbouring petals overlap. All circles run in the same direction, so the default
        // winding rule fills their union without holes.
        circle(cr, 0.45 * std::cos(a), 0.45 * std::sin(a), 0.38);
    }
    cairo_fill(cr);
    setRgb(cr, accent);
    circle(cr, 0, 0, 0.3);
    cairo_fill(cr);
}

void paw(cairo_t* cr, Rgb ink, Rgb) {
    setRgb(cr, ink);
    // Points are transformed when they are added to the path, so after the restore the pad stays
    // an ellipse of 0.5 by 0.4 while the toes that follow are plain circles.
    cairo_save(cr);
    cairo_translate(cr, 0, 0.35);
    cairo_scale(cr, 1.0, 0.8);
    circle(cr, 0, 0, 0.5);
    cairo_restore(cr);
    circle(cr, -0.62, -0.2, 0.2);
    circle(cr, -0.25, -0.6, 0.22);
    circle(cr, 0.25, -0.6, 0.22);
    circle(cr, 0.62, -0.2, 0.2);
    cairo_fill(cr);
}

void iceCream(cairo_t* cr, Rgb ink, Rgb accent) {
    // The cone is painted before the scoops, so they cover its upper edge.
    cairo_move_to(cr, -0.45, -0.1);
    cairo_line_to(cr, 0.45, -0.1);
    cairo_line_to(cr, 0, 0.9);
    cairo_close_path(cr);
    setRgb(cr, accent);
    cairo_fill(cr);
    setRgb(cr, ink);
    circle(cr, -0.25, -0.3, 0.32);
    circle(cr, 0.25, -0.3, 0.32);
    circle(cr, 0, -0.6, 0.32);
    cairo_fill(cr);
}

void polish(cairo_t* cr, Rgb ink, Rgb accent) {
    setRgb(cr, ink);
    cairo_rectangle(cr, -0.2, -0.9, 0.4, 0.55);
    cairo_fill(cr);
    roundedRect(cr, -0.55, -0.35, 1.1, 1.2, 0.25);
    cairo_fill(cr);
    setRgb(cr, accent);
    // The inner shape is inset on all sides, which leaves a rim of ink around it as the glass.
    roundedRect(cr, -0.4, -0.1, 0.8, 0.75, 0.15);
    cairo_fill(cr);
}

void scissors(cairo_t* cr, Rgb ink, Rgb) {
    setRgb(cr, ink);
    cairo_set_line_width(cr, 0.14);
    circle(cr, -0.4, 0.55, 0.25);
    cairo_stroke(cr);
    circle(cr, 0.4, 0.55, 0.25);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Each blade starts at one ring and leans to the other side; the two lines cross at x 0, y
    // -0.15.
    cairo_move_to(cr, -0.25, 0.35);
    cairo_line_to(cr, 0.35, -0.85);
    cairo_move_to(cr, 0.25, 0.35);
    cairo_line_to(cr, -0.35, -0.85);
    cairo_stroke(cr);
}

void teacup(cairo_t* cr, Rgb ink, Rgb accent) {
    setRgb(cr, ink);
    cairo_move_to(cr, -0.7, -0.3);
    cairo_line_to(cr, 0.5, -0.3);
    cairo_curve_to(cr, 0.5, 0.4, 0.2, 0.55, -0.1, 0.55);
    cairo_curve_to(cr, -0.4, 0.55, -0.7, 0.4, -0.7, -0.3);
    cairo_fill(cr);
    cairo_set_line_width(cr, 0.12);
    // Half a circle, open towards the cup, makes the handle.
    cairo_arc(cr, 0.55, 0.0, 0.22, -M_PI / 2, M_PI / 2);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, -0.1, 0.72);
    // Flattens the saucer to about 0.85 by 0.15. The scaling is undone before the fill, but the
    // path keeps its shape.
    cairo_scale(cr, 1, 0.18);
    circle(cr, 0, 0, 0.85);
    cairo_restore(cr);
    cairo_fill(cr);
    setRgb(cr, accent);
    heartPath(cr, -0.1, 0.1, 0.2);
    cairo_fill(cr);
    setRgb(cr, ink, 0.7);
    cairo_set_line_width(cr, 0.06);
    // Two wavy lines of steam above the rim, drawn partly transparent.
    for (double x : {-0.3, 0.1}) {
        cairo_move_to(cr, x, -0.45);
        cairo_curve_to(cr, x - 0.15, -0.6, x + 0.15, -0.7, x, -0.9);
    }
    cairo_stroke(cr);
}

void star(cairo_t* cr, Rgb ink, Rgb accent) {
    starPath(cr, 0, 0.05, 0.95, 5, 0.45);
    setRgb(cr, ink);
    cairo_fill(cr);
    // The same star again, smaller and on the same centre, as an inset in the accent colour.
    starPath(cr, 0, 0.05, 0.4, 5, 0.45);
    setRgb(cr, accent);
    cairo_fill(cr);
}

void cupcake(cairo_t* cr, Rgb ink, Rgb accent) {
    cairo_move_to(cr, -0.6, 0.1);
    cairo_line_to(cr, 0.6, 0.1);
    cairo_line_to(cr, 0.45, 0.85);
    cairo_line_to(cr, -0.45, 0.85);
    cairo_close_path(cr);
    setRgb(cr, accent);
    cairo_fill(cr);
    setRgb(cr, ink);
    // The topping starts at y 0.15, just below the case's upper edge at 0.1, so no gap shows
    // between them.
    cairo_move_to(cr, -0.7, 0.15);
    cairo_curve_to(cr, -0.9, -0.4, -0.3, -0.5, -0.2, -0.45);
    cairo_curve_to(cr, -0.1, -0.8, 0.4, -0.8, 0.35, -0.4);
    cairo_curve_to(cr, 0.8, -0.4, 0.9, 0.0, 0.7, 0.15);
    cairo_close_path(cr);
    cairo_fill(cr);
    setRgb(cr, accent);
    circle(cr, 0.05, -0.75, 0.13);
    cairo_fill(cr);
}

void shell(cairo_t* cr, Rgb ink, Rgb accent) {
    cairo_move_to(cr, 0, 0.8);
    cairo_curve_to(cr, -1.2, 0.3, -0.9, -0.8, 0, -0.8);
    cairo_curve_to(cr, 0.9, -0.8, 1.2, 0.3, 0, 0.8);
    setRgb(cr, ink);
    cairo_fill(cr);
    setRgb(cr, accent);
    cairo_set_line_width(cr, 0.07);
    // The ribs fan out from one point near the base, and one stroke draws them all.
    for (double x : {-0.55, -0.25, 0.0, 0.25, 0.55}) {
        cairo_move_to(cr, 0, 0.7);
        cairo_line_to(cr, x, -0.6);
    }
    cairo_stroke(cr);
}

void fish(cairo_t* cr, Rgb ink, Rgb accent) {
    setRgb(cr, ink);
    cairo_move_to(cr, -0.75, 0);
    cairo_curve_to(cr, -0.4, -0.6, 0.3, -0.6, 0.45, 0);
    cairo_curve_to(cr, 0.3, 0.6, -0.4, 0.6, -0.75, 0);
    cairo_fill(cr);
    // The tail begins at x 0.35, inside the body that ends at 0.45, so the two shapes overlap
    // without a seam.
    cairo_move_to(cr, 0.35, 0);
    cairo_line_to(cr, 0.9, -0.45);
    cairo_line_to(cr, 0.9, 0.45);
    cairo_close_path(cr);
    cairo_fill(cr);
    setRgb(cr, accent);
    circle(cr, -0.42, -0.08, 0.09);
    cairo_fill(cr);
    cairo_set_line_width(cr, 0.12);
    cairo_move_to(cr, -0.2, 0.55);
    cairo_line_to(cr, -0.2, 0.95);
    cairo_move_to(cr, -0.4, 0.75);
    cairo_line_to(cr, 0.0, 0.75);
    cairo_stroke(cr);  // a small cross: the doctor
}

void pizza(cairo_t* cr, Rgb ink, Rgb accent) {
    cairo_move_to(cr, 0, 0.9);
    cairo_line_to(cr, -0.75, -0.5);
    cairo_curve_to(cr, -0.3, -0.8, 0.3, -0.8, 0.75, -0.5);
    cairo_close_path(cr);
    setRgb(cr, ink);
    cairo_fill(cr);
    setRgb(cr, accent);
    // The toppings differ slightly in size and lie inside the slice, so one fill paints all three.
    circle(cr, -0.2, -0.3, 0.14);
    circle(cr, 0.25, -0.25, 0.13);
    circle(cr, 0.0, 0.2, 0.13);
    cairo_fill(cr);
}

void snowflake(cairo_t* cr, Rgb ink, Rgb) {
    setRgb(cr, ink);
    cairo_set_line_width(cr, 0.12);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 6; ++i) {
        double a = i * M_PI / 3, c = std::cos(a), s = std::sin(a);
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, 0.85 * c, 0.85 * s);
        for (double side : {-1.0, 1.0}) {
            // Each arm gets two twigs, starting at 0.5 along it and turned 0.6 radians to either
            // side. For the arm pointing right they end near (0.73, -0.16) and (0.73, 0.16).
            double b = a + side * 0.6;
            cairo_move_to(cr, 0.5 * c, 0.5 * s);
            cairo_line_to(cr, 0.5 * c + 0.28 * std::cos(b), 0.5 * s + 0.28 * std::sin(b));
        }
    }
    cairo_stroke(cr);
}

void note(cairo_t* cr, Rgb ink, Rgb) {
    setRgb(cr, ink);
    cairo_save(cr);
    // Each note head is a circle that is flattened, tilted and then moved into place; cairo
    // applies the calls to the points in the reverse of their written order.
    cairo_translate(cr, -0.45, 0.55);
    cairo_rotate(cr, -0.4);
    cairo_scale(cr, 1, 0.75);
    circle(cr, 0, 0, 0.3);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, 0.45, 0.35);
    cairo_rotate(cr, -0.4);
    cairo_scale(cr, 1, 0.75);
    circle(cr, 0, 0, 0.3);
    cairo_restore(cr);
    cairo_fill(cr);
    cairo_rectangle(cr, -0.22, -0.7, 0.12, 1.25);
    cairo_rectangle(cr, 0.68, -0.9, 0.12, 1.25);
    cairo_fill(cr);
    // The beam joins the tops of the stems: its corners at x -0.22 and 0.8 are the outer edges of
    // the two stem rectangles.
    cairo_move_to(cr, -0.22, -0.7);
    cairo_line_to(cr, 0.8, -0.9);
    cairo_line_to(cr, 0.8, -0.6);
    cairo_line_to(cr, -0.22, -0.4);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void heart(cairo_t* cr, Rgb ink, Rgb accent) {
    heartPath(cr, 0, 0.05, 0.95);
    setRgb(cr, ink);
    cairo_fill(cr);
    // A smaller heart on the same centre leaves a wide border of ink.
    heartPath(cr, 0, 0.05, 0.45);
    setRgb(cr, accent);
    cairo_fill(cr);
}

void rainbow(cairo_t* cr, Rgb ink, Rgb) {
    const Rgb bands[] = {{1, 0.35, 0.4}, {1, 0.7, 0.3}, {1, 0.95, 0.4}, {0.45, 0.85, 0.5}, {0.4, 0.65, 1}};
    cairo_set_line_width(cr, 0.14);
    for (int i = 0; i < 5; ++i) {
        cairo_new_sub_path(cr);
        // The radii go 0.9, 0.76, 0.62, 0.48, 0.34. The step equals the line width, so the bands
        // touch without gaps; change both together.
        cairo_arc(cr, 0, 0.45, 0.9 - i * 0.14, M_PI, 2 * M_PI);
        setRgb(cr, bands[i]);
        cairo_stroke(cr);
    }
    setRgb(cr, ink);
    // The clouds are painted last because they hide the cut ends of the bands.
    for (double x : {-0.7, 0.7}) {
        circle(cr, x - 0.15, 0.5, 0.2);
        circle(cr, x + 0.15, 0.5, 0.22);
        circle(cr, x, 0.38, 0.2);
    }
    cairo_fill(cr);
}

void butterfly(cairo_t* cr, Rgb ink, Rgb accent) {
    setRgb(cr, ink);
    for (double side : {-1.0, 1.0}) {
        cairo_save(cr);
        // A factor of -1 mirrors the wing, so both sides come from one set of coordinates.
        cairo_scale(cr, side, 1);
        cairo_move_to(cr, 0, -0.1);
        cairo_curve_to(cr, 0.4, -1.0, 1.1, -0.7, 0.8, -0.1);
        cairo_curve_to(cr, 1.0, 0.5, 0.4, 0.9, 0, 0.2);
        cairo_close_path(cr);
        cairo_restore(cr);
    }
    cairo_fill(cr);
    setRgb(cr, accent);
    roundedRect(cr, -0.09, -0.55, 0.18, 1.1, 0.09);
    cairo_fill(cr);
    circle(cr, -0.45, -0.35, 0.13);
    circle(cr, 0.45, -0.35, 0.13);
    cairo_fill(cr);
}

void castle(cairo_t* cr, Rgb ink, Rgb accent) {
    setRgb(cr, ink);
    cairo_rectangle(cr, -0.8, -0.3, 0.35, 1.1);
    cairo_rectangle(cr, 0.45, -0.3, 0.35, 1.1);
    cairo_rectangle(cr, -0.45, 0.0, 0.9, 0.8);
    cairo_fill(cr);
    // The roofs are centred on the towers: the left one spans -0.8 to -0.45, whose middle is
    // -0.625.
    for (double x : {-0.625, 0.625}) {
        cairo_move_to(cr, x - 0.25, -0.3);
        cairo_line_to(cr, x, -0.85);
        cairo_line_to(cr, x + 0.25, -0.3);
        cairo_close_path(cr);
    }
    cairo_move_to(cr, -0.3, 0.0);
    cairo_line_to(cr, 0, -0.55);
    cairo_line_to(cr, 0.3, 0.0);
    cairo_close_path(cr);
    setRgb(cr, accent);
    cairo_fill(cr);
    cairo_move_to(cr, -0.18, 0.8);
    cairo_line_to(cr, -0.18, 0.45);
    // With y pointing down, the arc from 180 to 360 degrees passes over the top and rounds the
    // doorway.
    cairo_arc(cr, 0, 0.45, 0.18, M_PI, 2 * M_PI);
    cairo_line_to(cr, 0.18, 0.8);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void cat(cairo_t* cr, Rgb ink, Rgb accent) {
    setRgb(cr, ink);
    circle(cr, 0, 0.15, 0.7);
    cairo_fill(cr);
    // The lower corners of the ears lie inside the head circle, so ears and head look like one
    // shape.
    for (double side : {-1.0, 1.0}) {
        cairo_move_to(cr, side * 0.65, -0.15);
        cairo_line_to(cr, side * 0.7, -0.85);
        cairo_line_to(cr, side * 0.15, -0.5);
        cairo_close_path(cr);
    }
    cairo_fill(cr);
    setRgb(cr, accent);
    circle(cr, -0.27, 0.05, 0.09);
    circle(cr, 0.27, 0.05, 0.09);
    cairo_fill(cr);
    cairo_move_to(cr, -0.08, 0.28);
    cairo_line_to(cr, 0.08, 0.28);
    cairo_line_to(cr, 0, 0.38);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_set_line_width(cr, 0.04);
    // Gives four whiskers: on each side one ends at y 0.24 and one at 0.38.
    for (double side : {-1.0, 1.0})
        for (double dy : {-0.06, 0.08}) {
            cairo_move_to(cr, side * 0.2, 0.36);
            cairo_line_to(cr, side * 0.6, 0.3 + dy);
        }
    cairo_stroke(cr);
}

void moon(cairo_t* cr, Rgb ink, Rgb) {
    setRgb(cr, ink);
    // The crescent is made by erasing a second circle from the first. The group confines the
    // erasing to a temporary layer; drawn directly, the clear operator would cut a hole into the
    // tile. Popping the group also brings back the normal operator.
    cairo_push_group(cr);
    circle(cr, 0, 0, 0.8);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    circle(cr, 0.4, -0.3, 0.65);
    cairo_fill(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    // The source is still the popped group here, so the ink has to be set again for the small
    // star.
    setRgb(cr, ink);
    starPath(cr, 0.55, 0.35, 0.22, 5, 0.45);
    cairo_fill(cr);
}

void balloon(cairo_t* cr, Rgb ink, Rgb accent) {
    cairo_set_line_width(cr, 0.05);
    setRgb(cr, ink);
    // The strings come first so that the balloons cover their upper ends; both meet at (0, 0.95).
    cairo_move_to(cr, -0.3, 0.35);
    cairo_curve_to(cr, -0.2, 0.6, -0.1, 0.7, 0, 0.95);
    cairo_move_to(cr, 0.35, 0.3);
    cairo_curve_to(cr, 0.2, 0.6, 0.1, 0.7, 0, 0.95);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, -0.3, -0.25);
    cairo_scale(cr, 0.85, 1);
    circle(cr, 0, 0, 0.55);
    cairo_restore(cr);
    setRgb(cr, accent);
    cairo_fill(cr);
    // Painted second, so the ink balloon lies in front of the accent one where they overlap.
    cairo_save(cr);
    cairo_translate(cr, 0.35, -0.3);
    cairo_scale(cr, 0.85, 1);
    circle(cr, 0, 0, 0.55);
    cairo_restore(cr);
    setRgb(cr, ink);
    cairo_fill(cr);
}

void cherry(cairo_t* cr, Rgb ink, Rgb accent) {
    cairo_set_line_width(cr, 0.09);
    setRgb(cr, accent);
    // Both stems end at (0.3, -0.8), the point where the leaf drawn below starts.
    cairo_move_to(cr, -0.4, 0.35);
    cairo_curve_to(cr, -0.3, -0.2, 0.0, -0.6, 0.3, -0.8);
    cairo_move_to(cr, 0.4, 0.3);
    cairo_curve_to(cr, 0.35, -0.2, 0.3, -0.5, 0.3, -0.8);
    cairo_stroke(cr);
    setRgb(cr, ink);
    circle(cr, -0.4, 0.5, 0.35);
    circle(cr, 0.4, 0.45, 0.35);
    cairo_fill(cr);
    cairo_move_to(cr, 0.3, -0.8);
    cairo_curve_to(cr, 0.5, -1.0, 0.9, -0.8, 0.85, -0.6);
    cairo_curve_to(cr, 0.6, -0.5, 0.4, -0.6, 0.3, -0.8);
    cairo_fill(cr);
}

void bunny(cairo_t* cr, Rgb ink, Rgb accent) {
    setRgb(cr, ink);
    circle(cr, 0, 0.35, 0.55);
    cairo_fill(cr);
    for (double side : {-1.0, 1.0}) {
        cairo_save(cr);
        cairo_translate(cr, side * 0.25, -0.45);
        cairo_rotate(cr, side * 0.15);
        cairo_scale(cr, 0.35, 1);
        circle(cr, 0, 0, 0.5);
        cairo_restore(cr);
    }
    cairo_fill(cr);
    setRgb(cr, accent);
    for (double side : {-1.0, 1.0}) {
        cairo_save(cr);
        cairo_translate(cr, side * 0.25, -0.45);
        cairo_rotate(cr, side * 0.15);
        // The same move and turn as for the outer ear with smaller factors, so the inner ear,
        // 0.075 by 0.35, sits centred in the outer one of 0.175 by 0.5.
        cairo_scale(cr, 0.15, 0.7);
        circle(cr, 0, 0, 0.5);
        cairo_restore(cr);
    }
    circle(cr, -0.2, 0.3, 0.07);
    circle(cr, 0.2, 0.3, 0.07);
    cairo_fill(cr);
}

// Ties the part of a picture name before its first "_" to a motif and to a base colour, given as a
// hue in degrees from 0 to below 360.
struct IconStyle {
    const char* stem;
    Motif motif;
    double hue;
};

// Every demo app has a motif of its own; other picture names get one by their hash.
const IconStyle kStyles[] = {
    {"salon", crown, 330},      {"dolls", dress, 300},       {"meizhuang", lipstick, 350},
    {"tianpin", donut, 30},     {"huanzhuang", hanger, 270}, {"hunli", ring, 200},
    {"lily", flower, 90},       {"petspa", paw, 180},        {"icecream", iceCream, 15},
    {"nailart", polish, 320},   {"hairsalon", scissors, 250}, {"garden", teacup, 120},
    {"ballet", star, 285},      {"cupcake", cupcake, 340},   {"mermaid", shell, 170},
    {"oceandoc", fish, 205},    {"pizza", pizza, 5},         {"snowspa", snowflake, 215},
    {"superstar", note, 260},   {"meijia", heart, 345},      {"unicorn", rainbow, 230},
    {"butterfly", butterfly, 100}, {"castle", castle, 280},  {"kitty", cat, 40},
    {"moon", moon, 240},        {"balloon", balloon, 50},    {"cherry", cherry, 355},
    {"bunny", bunny, 150},
};

// Never fails: a name that is not in the table gets one of its 28 entries by hash, so adding or
// removing entries can change the motif of unlisted names. The reference points into the constant
// table and stays valid.
const IconStyle& styleOf(const std::string& name) {
    for (const auto& s : kStyles)
        if (name == s.stem) return s;
    return kStyles[hashOf(name) % (sizeof kStyles / sizeof kStyles[0])];
}

// A rounded tile in the app's colour with a pattern from its name and its motif in white.
// Promotional pictures (wide) show the motif two or three times.
cairo_surface_t* drawPicture(const std::string& name, int w, int h) {
    // "salon_1" gives "salon", and a name without "_" is used whole. Pictures that share this part
    // therefore share motif and colours.
    std::string stem = name.substr(0, name.find('_'));
    const IconStyle& style = styleOf(stem);
    uint32_t hash = hashOf(stem);
    // The stems differ when styleOf() fell back to the hash. Such a name borrows only the motif
    // and takes its hue from its own hash.
    double hue = styleOf(stem).stem == stem ? style.hue : hash % 360;
    Rgb light, dark;
    hsv(hue, 0.45, 0.98, &light.r, &light.g, &light.b);
    // Wraps round the colour circle, because hsv() needs a value below 360: 350 + 25 becomes 15.
    hsv(std::fmod(hue + 25, 360), 0.8, 0.7, &dark.r, &dark.g, &dark.b);

    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    // The opaque white ground fills the corners outside the tile and makes every pixel opaque,
    // which saveJpeg() relies on.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    double radius = std::min(w, h) * 0.18;
    roundedRect(cr, 3, 3, w - 6, h - 6, radius);
    cairo_pattern_t* grad = cairo_pattern_create_linear(0, 0, w * 0.3, h);
    cairo_pattern_add_color_stop_rgb(grad, 0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(grad, 1, dark.r, dark.g, dark.b);
    cairo_set_source(cr, grad);
    // The outline is kept because the clip below uses it to hold the pattern inside the tile.
    cairo_fill_preserve(cr);
    // The drawing context holds its own reference to the gradient, so ours can be released
    // already.
    cairo_pattern_destroy(grad);
    cairo_save(cr);
    cairo_clip(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.14);
    // Uses the full name and not the stem, so two pictures of one app can differ in pattern while
    // keeping their colours.
    switch (hashOf(name) % 3) {
        case 0:  // dots
            // Every second row is shifted by half a step: row y 0 starts at x 0, row y 22 at x 11.
            for (int y = 0; y < h; y += 22)
                for (int x = (y / 22) % 2 * 11; x < w; x += 22) circle(cr, x, y, 4);
            cairo_fill(cr);
            break;
        case 1:  // stripes
            cairo_set_line_width(cr, 9);
            // Each stripe moves h to the right while it rises by h, so the first must start at -h
            // to cover the lower left part too.
            for (int x = -h; x < w; x += 26) {
                cairo_move_to(cr, x, h);
                cairo_line_to(cr, x + h, 0);
            }
            cairo_stroke(cr);
            break;
        default:  // rays
            // Six wedges of 30 degrees with equal gaps. They are as long as the longer side,
            // enough to pass the corners, and the clip trims them.
            for (int i = 0; i < 12; i += 2) {
                double a0 = i * M_PI / 6, a1 = (i + 1) * M_PI / 6, big = std::max(w, h);
                cairo_move_to(cr, w / 2.0, h / 2.0);
                cairo_line_to(cr, w / 2.0 + big * std::cos(a0), h / 2.0 + big * std::sin(a0));
                cairo_line_to(cr, w / 2.0 + big * std::cos(a1), h / 2.0 + big * std::sin(a1));
                cairo_close_path(cr);
            }
            cairo_fill(cr);
    }
    cairo_restore(cr);
    // The motifs need an empty path to begin with: a leftover point would be joined by a line to
    // the first arc of hanger().
    cairo_new_path(cr);

    const Rgb ink{1, 1, 1};
    // A 320 by 160 picture is wider than 1.5 times its height and shows two or three motifs,
    // depending on its name; a 180 by 180 one shows a single motif.
    int copies = w > h * 1.5 ? 2 + static_cast<int>(hashOf(name) % 2) : 1;
    for (int i = 0; i < copies; ++i) {
        // Half the size of a motif's box in pixels. Two copies at 320 by 160 give min(160, 160) *
        // 0.34 = 54.4, with centres at x 80 and 240.
        double unit = std::min(w / copies, h) * 0.34;
        double cx = w * (i + 0.5) / copies, cy = h * 0.5;
        // A soft shadow under the motif, then the motif.
        for (int pass = 0; pass < 2; ++pass) {
            cairo_save(cr);
            cairo_translate(cr, cx + (pass ? 0 : unit * 0.06), cy + (pass ? 0 : unit * 0.08));
            cairo_scale(cr, unit, unit);
            if (pass == 0) {
                // The shadow is drawn as one layer and then painted at 35 percent, so overlapping
                // parts of a motif do not add up to darker spots.
                cairo_push_group(cr);
                style.motif(cr, dark, dark);
                cairo_pop_group_to_source(cr);
                cairo_paint_with_alpha(cr, 0.35);
            } else {
                // From the second pass on the motif is drawn directly at the unshifted centre, on
                // top of its shadow.
                style.motif(cr, ink, dark);
            }
            cairo_restore(cr);
        }
    }
    cairo_destroy(cr);
    // Finishes pending drawing before the pixels are read directly, as saveJpeg() does.
    cairo_surface_flush(s);
    // The caller owns the surface and must destroy it.
    return s;
}

// Copies the pixels into an SDL surface, since cairo has no JPEG writer of its own. The caller
// keeps ownership of s.
bool saveJpeg(cairo_surface_t* s, const fs::path& path) {
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    if (!rgb) return false;
    const unsigned char* src = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        // Rows are found through stride and pitch, because either library may pad a row beyond its
        // visible pixels.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(src + y * stride);
        auto* out = static_cast<unsigned char*>(rgb->pixels) + y * rgb->pitch;
        for (int x = 0; x < w; ++x) {   // the pictures are opaque, so premultiplied equals straight
            // Cairo stores a pixel as one 32-bit number with red in bits 16 to 23, so shifting
            // works on either byte order. The SDL format wants the bytes in the order red, green,
            // blue.
            out[3 * x] = (row[x] >> 16) & 255;
            out[3 * x + 1] = (row[x] >> 8) & 255;
            out[3 * x + 2] = row[x] & 255;
        }
    }
    // The third argument is the JPEG quality on a scale up to 100. The surface below is freed
    // whether or not the save worked.
    bool ok = IMG_SaveJPG(rgb, path.c_str(), 90) == 0;
    SDL_FreeSurface(rgb);
    return ok;
}

// Expects a path that has passed isSafeRelative(), since it is joined to the output folder
// unchecked. Missing sub-folders are created on the way.
bool writePicture(const std::string& relative, const fs::path& out) {
    fs::path path = out / relative;
    fs::create_directories(path.parent_path());
    // Paths under "promo/" become wide 320 by 160 pictures and all others 180 by 180 icons.
    // "promo/salon_1.jpg" is drawn under the name "salon_1".
    bool promo = relative.rfind("promo/", 0) == 0;
    cairo_surface_t* s = drawPicture(fs::path(relative).stem().string(), promo ? 320 : 180, promo ? 160 : 180);
    std::string ext = path.extension().string();
    bool ok = (ext == ".jpg" || ext == ".jpeg") ? saveJpeg(s, path)
                                                : cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    if (!ok) std::fprintf(stderr, "mivo-catalogue-make: cannot write %s\n", path.c_str());
    return ok;
}

// Refuses absolute paths, full URLs and paths with a ".." component. Whole components are
// compared, so a name like "a..b.png" is accepted.
bool isSafeRelative(const std::string& p) {
    if (p.empty() || p.front() == '/' || p.find("://") != std::string::npos) return false;
    for (const auto& part : fs::path(p))
        if (part == "..") return false;
    return true;
}

}  // namespace

// Copies the source files and collects picture paths first, and draws only when all lists have
// been read. Returns 2 for wrong usage and 1 at the first failure, which may leave part of the
// output behind.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mivo-catalogue-make SRC OUT\n");
        return 2;
    }
    fs::path src = argv[1], out = argv[2];
    std::error_code ec;
    fs::create_directories(out, ec);
    // A set, so a picture named by several apps or lists is drawn only once.
    std::set<std::string> pictures;
    // If the folder cannot be opened, the iterator equals the end, the loop is skipped and ec is
    // still set for the check after it.
    for (const auto& entry : fs::directory_iterator(src, ec)) {
        std::string name = entry.path().filename().string();
        bool list = name.rfind("applist-", 0) == 0 && entry.path().extension() == ".json";
        bool policy = name.rfind("policy-", 0) == 0 && entry.path().extension() == ".html";
        if (!list && !policy) continue;
        // Overwriting lets the tool run again on an existing output folder.
        fs::copy_file(entry.path(), out / name, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            std::fprintf(stderr, "mivo-catalogue-make: cannot copy %s\n", name.c_str());
            return 1;
        }
        if (!list) continue;
        std::ifstream in(entry.path());
        auto doc = nlohmann::json::parse(in, nullptr, false);
        // Looking up a key that an object lacks adds it as null, so a list file without "data" or
        // "apps" ends in this message.
        if (doc.is_discarded() || !doc["data"]["apps"].is_array()) {
            std::fprintf(stderr, "mivo-catalogue-make: %s is not a list file\n", name.c_str());
            return 1;
        }
        // Picture keys that are absent, not strings or refused by isSafeRelative() are skipped
        // without a message, so a list may also name pictures kept elsewhere.
        for (const auto& app : doc["data"]["apps"])
            for (const char* key : {"app_image", "ac_image1", "ac_image2"})
                if (app.contains(key) && app[key].is_string() && isSafeRelative(app[key].get<std::string>()))
                    pictures.insert(app[key].get<std::string>());
    }
    if (ec) {
        std::fprintf(stderr, "mivo-catalogue-make: cannot read %s\n", src.c_str());
        return 1;
    }
    for (const auto& p : pictures)
        if (!writePicture(p, out)) return 1;
    // Written last, after every picture has succeeded, so a run that stops early does not write or
    // renew it.
    std::ofstream(out / ".stamp") << pictures.size() << " pictures\n";
    return 0;
}

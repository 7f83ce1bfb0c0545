/*
 * Drawing helpers and the picture list of a cairo-based art generator. A shape is a callable that
 * only adds to the current path, so the fill, stroke, clip and outline helpers can run the same
 * shape several times under different transforms. Paint functions build scenes from these helpers
 * and are queued in a Registry together with their sizes. fitInside may later wrap a queued paint
 * so that its drawing keeps clear of the borders, and renderPicture finally runs a job on a
 * transparent surface and writes it as a PNG.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace mivo::artgen {

RGB hex(uint32_t v) { return RGB{((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0}; }

RGB mix(RGB a, RGB b, double t) { return RGB{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// Set up at run time by hex(), so a namespace-scope constant in another source file must not copy
// these: its initialiser may run first and read zeros.
const RGB kInk = hex(0x4a2c40);
const RGB kSkin = hex(0xffe0cf);
const RGB kWhite = hex(0xffffff);

void setColor(cairo_t* cr, RGB c, double a) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

void flat(cairo_t* cr, const Path& path, RGB fill, double a) {
    cairo_new_path(cr);
    path(cr);
    setColor(cr, fill, a);
    cairo_fill(cr);
}

// The width is in user units and scales with the transform, unlike inkOutline's. Width, cap and
// join stay set on cr afterwards.
void stroke(cairo_t* cr, const Path& path, RGB c, double width, double a) {
    cairo_new_path(cr);
    path(cr);
    setColor(cr, c, a);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// Fills the shape dark, then again in the base colour moved up and left by `rim` while clipped to
// the unmoved shape, which leaves a dark crescent. The path is run up to three times, so it must
// give the same shape on each run.
void shaded(cairo_t* cr, const Path& path, RGB base, double rim, double line, bool outline) {
    cairo_save(cr);
    cairo_new_path(cr);
    path(cr);
    cairo_clip_preserve(cr);
    setColor(cr, dark(base, 0.16));
    cairo_fill(cr);
    // Device-space offset so the rim falls to the lower right whatever the user transform is.
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_matrix_t shifted = m;
    shifted.x0 -= rim;
    shifted.y0 -= rim;
    cairo_set_matrix(cr, &shifted);
    cairo_new_path(cr);
    path(cr);
    setColor(cr, base);
    cairo_fill(cr);
    cairo_set_matrix(cr, &m);
    cairo_restore(cr);
    // Drawn after the restore, because the clip would cut off the outer half of the line.
    if (outline && line > 0) inkOutline(cr, path, line);
}

void inkOutline(cairo_t* cr, const Path& path, double line, double a) {
    cairo_save(cr);
    cairo_new_path(cr);
    path(cr);
    // Path points are already in device space once added, so resetting the matrix changes only the
    // pen. A picture shrunk by fitInside therefore keeps its outline width.
    cairo_identity_matrix(cr);  // line width in device pixels
    setColor(cr, kInk, a);
    cairo_set_line_width(cr, line);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void inside(cairo_t* cr, const Path& clip, const std::function<void()>& paint) {
    cairo_save(cr);
    cairo_new_path(cr);
    clip(cr);
    cairo_clip(cr);
    paint();
    cairo_restore(cr);
}

void gradient(cairo_t* cr, int w, int h, RGB top, RGB bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
}

void cloud(cairo_t* cr, double x, double y, double s) {
    // One fill for all three puffs: separate fills at 0.85 would show the overlaps as denser
    // patches.
    flat(cr, [=](cairo_t* k) {
        ellipse(k, x, y, 60 * s, 34 * s);
        ellipse(k, x - 50 * s, y + 10 * s, 40 * s, 26 * s);
        ellipse(k, x + 52 * s, y + 12 * s, 42 * s, 24 * s);
    }, kWhite, 0.85);
}

namespace {

// Calls `at` with n points scattered over a w x h picture from a seed, and the seed after each.
void scatter(int w, int h, int n, uint32_t seed, const std::function<void(double, double, uint32_t)>& at) {
    for (int i = 0; i < n; ++i) {
        // Unsigned wraparound makes the sequence repeatable, so a seed gives the same layout on
        // every run. The shift drops the low bits, which repeat in short cycles. With seed 3 and w
        // 768 the first x is 283.
        seed = seed * 1103515245u + 12345u;
        double x = (seed >> 8) % w;
        seed = seed * 1103515245u + 12345u;
        double y = (seed >> 8) % h;
        at(x, y, seed);
    }
}

}  // namespace

void sparkles(cairo_t* cr, int w, int h, int n, RGB c, uint32_t seed) {
    scatter(w, h, n, seed, [&](double x, double y, uint32_t s) {
        // Radius 6 to 15, taken from the seed already drawn, so sizes use up no extra step of the
        // sequence.
        double r = 6 + (s >> 4) % 10;
        flat(cr, [=](cairo_t* k) { starPath(k, x, y, r, r * 0.35, 4, 0); }, c, 0.7);
    });
}

void hearts(cairo_t* cr, int w, int h, int n, RGB c, uint32_t seed) {
    scatter(w, h, n, seed, [&](double x, double y, uint32_t s) {
        flat(cr, [=](cairo_t* k) { heartPath(k, x, y, 10 + (s >> 5) % 14); }, c, 0.45);
    });
}

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Corners may not exceed half the shorter side: a 108 x 16 box asked for r 60 gets 8 and
    // becomes a capsule.
    r = std::fmin(r, std::fmin(w, h) / 2);
    // Without a new sub-path the first arc would be joined by a line to whatever was added before.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    // A zero scale would put the cairo context into an error state, and all later drawing on it
    // would be lost.
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    // Restoring brings back the matrix but keeps the path, so the ellipse stays while a later
    // stroke gets an even pen.
    cairo_restore(cr);
}

void starPath(cairo_t* cr, double cx, double cy, double ro, double ri, int points, double rot) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        // Outer and inner corners alternate every 180 / points degrees: 4 points give 8 corners 45
        // degrees apart. `rot` is in degrees, and 0 puts the first tip to the right.
        double a = (rot + i * 180.0 / points) * M_PI / 180.0;
        double r = (i % 2) ? ri : ro;
        double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void heartPath(cairo_t* cr, double cx, double cy, double s) {
    cairo_new_sub_path(cr);
    // The tip lies 0.9 s below the centre and the notch 0.35 s above it; the lobes reach about
    // 0.83 s to each side.
    cairo_move_to(cr, cx, cy + s * 0.9);
    cairo_curve_to(cr, cx - s * 1.3, cy + s * 0.1, cx - s * 0.9, cy - s * 0.9, cx, cy - s * 0.35);
    cairo_curve_to(cr, cx + s * 0.9, cy - s * 0.9, cx + s * 1.3, cy + s * 0.1, cx, cy + s * 0.9);
    cairo_close_path(cr);
}

void label(cairo_t* cr, const std::string& text, double cx, double cy, double size, RGB fill, RGB edge,
           double edgeWidth) {
    cairo_save(cr);
    cairo_select_font_face(cr, "WenQuanYi Micro Hei", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    // Centres the inked box, not the baseline origin: with cx 100, width 40 and bearing 2, x is 78
    // and the ink runs from 80 to 120.
    double x = cx - e.width / 2 - e.x_bearing, y = cy - e.height / 2 - e.y_bearing;
    cairo_new_path(cr);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
    if (edgeWidth > 0) {
        setColor(cr, edge);
        cairo_set_line_width(cr, edgeWidth);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // The edge goes first and the fill covers its inner half, so an edgeWidth of 5 shows as
        // 2.5 outside the letters.
        cairo_stroke_preserve(cr);
    }
    setColor(cr, fill);
    cairo_fill(cr);
    cairo_restore(cr);
}

void button(cairo_t* cr, double w, double h, RGB base, const std::string& text, double size) {
    double r = h * 0.45;
    shaded(cr, [&](cairo_t* c) { roundRect(c, 4, 4, w - 8, h - 8, r); }, base, 7, 4);
    flat(cr, [&](cairo_t* c) { roundRect(c, 16, 10, w - 32, h * 0.28, h * 0.14); }, kWhite, 0.35);
    if (!text.empty()) label(cr, text, w / 2, h / 2 + 1, size, kWhite, dark(base, 0.45), 5);
}

// Puts (bx, by) at the picture's centre with y pointing up. The transform stays on cr, so the
// caller saves and restores around it.
void rootSpace(cairo_t* cr, double bx, double by, double w, double h, double scale) {
    cairo_translate(cr, w / 2, h / 2);
    cairo_scale(cr, scale, -scale);
    cairo_translate(cr, -bx, -by);
}

void Registry::add(const std::string& name, int w, int h, std::function<void(cairo_t*, int, int)> paint) {
    // The first definition wins; a duplicate is only reported on stderr, which keeps sizes_ and
    // jobs_ in step.
    if (sizes_.count(name)) {
        std::fprintf(stderr, "mivo-artgen: picture %s defined twice\n", name.c_str());
        return;
    }
    sizes_[name] = {w, h};
    jobs_.push_back({name, w, h, std::move(paint)});
}

// Call after add: an unknown name is silently ignored. `margin` must be less than half of each
// side, or the fit is not positive.
void Registry::fitInside(const std::string& name, double ax, double ay, double margin) {
    for (PictureJob& j : jobs_) {
        if (j.name != name) continue;
        auto paint = j.paint;
        const int w = j.w, h = j.h;
        // Where the drawing really lies: painted on a surface with room on every side.
        const int pad = std::max(w, h);
        // A 768 x 1280 picture is measured on 3328 x 3840. An unclipped gradient() would fill all
        // of that and count as the drawing.
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w + 2 * pad, h + 2 * pad);
        cairo_t* cr = cairo_create(s);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
        cairo_translate(cr, pad, pad);
        if (paint) paint(cr, w, h);
        cairo_destroy(cr);
        cairo_surface_flush(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
        // Alpha is the top byte of each ARGB32 word, and even a faint antialiased edge counts. x1
        // and y1 end one past the last inked pixel.
        for (int y = 0; y < h + 2 * pad; ++y)
            for (int x = 0; x < w + 2 * pad; ++x)
                if (reinterpret_cast<const uint32_t*>(data + y * stride)[x] >> 24) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x + 1);
                    y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
                }
        cairo_surface_destroy(s);
        if (x1 < 0) return;
        const double bx0 = x0 - pad, bx1 = x1 - pad, by0 = y0 - pad, by1 = y1 - pad;
        if (bx0 >= margin && by0 >= margin && bx1 <= w - margin && by1 <= h - margin) return;  // already clear
        // The least shrink that fits the drawing; the anchor stays where it is when a shrink about
        // it fits nearly as well, else it moves just as far as the fit needs.
        const double fit = std::min({1.0, (w - 2 * margin) / (bx1 - bx0), (h - 2 * margin) / (by1 - by0)});
        double k = 1;
        // Lowers k until both ends of one axis stay within the margins when scaled about `a`: size
        // 100, margin 4, a 50 and lo -10 allow 46 / 60. An anchor outside the margins drives k to
        // zero or below, which forces the moved-anchor case.
        auto about = [&](double lo, double hi, double a, double size) {
            if (a < margin || a > size - margin) k = 0;
            if (lo < a) k = std::min(k, (a - margin) / (a - lo));
            if (hi > a) k = std::min(k, (size - margin - a) / (hi - a));
        };
        about(bx0, bx1, ax, w);
        about(by0, by1, ay, h);
        double px = ax, py = ay;
        // Up to a tenth of the size is given up to keep the anchor still. Otherwise, with w 100,
        // margin 5, a drawing from -20 to 100 and ax 0, k is 0.75 and px 20, so the drawing spans
        // 5 to 95.
        if (k < 0.9 * fit) {
            k = fit;
            px = std::clamp(ax, margin + k * (ax - bx0), w - margin - k * (bx1 - ax));
            py = std::clamp(ay, margin + k * (ay - by0), h - margin - k * (by1 - ay));
        }
        // Scales about (ax, ay) and lands that point on (px, py). An empty paint never gets here,
        // since it leaves the surface blank and returns earlier.
        j.paint = [paint, ax, ay, px, py, k](cairo_t* c, int ww, int hh) {
            cairo_save(c);
            cairo_translate(c, px, py);
            cairo_scale(c, k, k);
            cairo_translate(c, -ax, -ay);
            paint(c, ww, hh);
            cairo_restore(c);
        };
        return;
    }
}

int Registry::width(const std::string& name) const {
    // An unknown name gives 0 rather than an error.
    auto it = sizes_.find(name);
    return it == sizes_.end() ? 0 : it->second.first;
}

int Registry::height(const std::string& name) const {
    auto it = sizes_.find(name);
    return it == sizes_.end() ? 0 : it->second.second;
}

bool renderPicture(const PictureJob& job, const std::string& path) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, job.w, job.h);
    cairo_t* cr = cairo_create(s);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
    // A job without a paint still yields a transparent PNG of its size.
    if (job.paint) job.paint(cr, job.w, job.h);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

}  // namespace mivo::artgen

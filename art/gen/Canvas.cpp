#include "Canvas.h"

#include <cmath>
#include <cstdio>

namespace mivo::artgen {

RGB hex(uint32_t v) { return RGB{((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0}; }

RGB mix(RGB a, RGB b, double t) { return RGB{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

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

void stroke(cairo_t* cr, const Path& path, RGB c, double width, double a) {
    cairo_new_path(cr);
    path(cr);
    setColor(cr, c, a);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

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
    if (outline && line > 0) {
        cairo_save(cr);
        cairo_new_path(cr);
        path(cr);
        cairo_identity_matrix(cr);  // line width in device pixels
        setColor(cr, kInk);
        cairo_set_line_width(cr, line);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::fmin(r, std::fmin(w, h) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void starPath(cairo_t* cr, double cx, double cy, double ro, double ri, int points, double rot) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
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
    double x = cx - e.width / 2 - e.x_bearing, y = cy - e.height / 2 - e.y_bearing;
    cairo_new_path(cr);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
    if (edgeWidth > 0) {
        setColor(cr, edge);
        cairo_set_line_width(cr, edgeWidth);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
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

void rootSpace(cairo_t* cr, double bx, double by, double w, double h, double scale) {
    cairo_translate(cr, w / 2, h / 2);
    cairo_scale(cr, scale, -scale);
    cairo_translate(cr, -bx, -by);
}

void Registry::add(const std::string& name, int w, int h, std::function<void(cairo_t*, int, int)> paint) {
    if (sizes_.count(name)) {
        std::fprintf(stderr, "mivo-artgen: picture %s defined twice\n", name.c_str());
        return;
    }
    sizes_[name] = {w, h};
    jobs_.push_back({name, w, h, std::move(paint)});
}

int Registry::width(const std::string& name) const {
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
    if (job.paint) job.paint(cr, job.w, job.h);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

}  // namespace mivo::artgen

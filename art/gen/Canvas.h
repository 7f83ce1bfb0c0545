// Small drawing helpers over cairo for the placeholder art: colours, outlined two-tone shapes,
// labels, and a picture registry that knows every picture's size before it is drawn.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace mivo::artgen {

struct RGB {
    double r = 0, g = 0, b = 0;
};
RGB hex(uint32_t v);
RGB mix(RGB a, RGB b, double t);
inline RGB light(RGB c, double t) { return mix(c, RGB{1, 1, 1}, t); }
inline RGB dark(RGB c, double t) { return mix(c, RGB{0, 0, 0}, t); }

extern const RGB kInk;    // outline colour
extern const RGB kSkin;
extern const RGB kWhite;

using Path = std::function<void(cairo_t*)>;

void setColor(cairo_t* cr, RGB c, double a = 1.0);
// Fills the path with `base`, darkens the lower-right rim, adds a soft highlight, outlines it.
void shaded(cairo_t* cr, const Path& path, RGB base, double rim = 6, double line = 3, bool outline = true);
void flat(cairo_t* cr, const Path& path, RGB fill, double a = 1.0);
// Strokes the path in the outline colour, `line` device pixels wide whatever the user transform is.
void inkOutline(cairo_t* cr, const Path& path, double line = 3, double a = 1.0);
// Runs `paint` clipped to the path.
void inside(cairo_t* cr, const Path& clip, const std::function<void()>& paint);
void stroke(cairo_t* cr, const Path& path, RGB c, double width, double a = 1.0);
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r);
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
void starPath(cairo_t* cr, double cx, double cy, double ro, double ri, int points, double rot = -90);
void heartPath(cairo_t* cr, double cx, double cy, double s);
// Scenery over a whole picture (y-down pixels): a vertical gradient, a cloud of scale s, and n
// sparkles or hearts scattered from a seed.
void gradient(cairo_t* cr, int w, int h, RGB top, RGB bottom);
void cloud(cairo_t* cr, double x, double y, double s);
void sparkles(cairo_t* cr, int w, int h, int n, RGB c, uint32_t seed);
void hearts(cairo_t* cr, int w, int h, int n, RGB c, uint32_t seed);
// A centred label in y-down pixel space, with a dark outline for legibility.
void label(cairo_t* cr, const std::string& text, double cx, double cy, double size, RGB fill, RGB edge,
           double edgeWidth = 4);
// A rounded button with a label.
void button(cairo_t* cr, double w, double h, RGB base, const std::string& text, double size);

// Maps a y-up box (centre bx, by; size w x h, units per pixel 1/scale) onto the surface.
void rootSpace(cairo_t* cr, double bx, double by, double w, double h, double scale = 1.0);

// One picture to draw: its name in the pack, size, and painter (y-down pixel space).
struct PictureJob {
    std::string name;
    int w = 0, h = 0;
    std::function<void(cairo_t*, int, int)> paint;
};

class Registry {
public:
    void add(const std::string& name, int w, int h, std::function<void(cairo_t*, int, int)> paint);
    // Fits the picture's drawing inside its box with `margin` clear pixels on every side, scaling
    // it about the point (ax, ay) (y-down pixels; pulled inside the margin if it lies on the edge).
    // A drawing that already fits is left as it is.
    void fitInside(const std::string& name, double ax, double ay, double margin = 3);
    bool has(const std::string& name) const { return sizes_.count(name) != 0; }
    int width(const std::string& name) const;
    int height(const std::string& name) const;
    const std::vector<PictureJob>& jobs() const { return jobs_; }

private:
    std::vector<PictureJob> jobs_;
    std::map<std::string, std::pair<int, int>> sizes_;
};

// Writes a picture as PNG (straight alpha, as cairo writes it).
bool renderPicture(const PictureJob& job, const std::string& path);

}  // namespace mivo::artgen

// mivo-catalogue-make SRC OUT: writes the demo catalogue. Copies the list files and policy texts
// of SRC into OUT and draws a placeholder picture for every picture path the lists name
// (PNG through cairo; ".jpg" through SDL2_image's JPEG writer).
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

uint32_t hashOf(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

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

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// A rounded tile in a colour taken from the name, with a flower of circles and the first letter.
cairo_surface_t* drawPicture(const std::string& name, int w, int h) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    uint32_t hash = hashOf(name);
    double hue = hash % 360, r, g, b, r2, g2, b2;
    hsv(hue, 0.55, 0.95, &r, &g, &b);
    hsv(std::fmod(hue + 40, 360), 0.75, 0.75, &r2, &g2, &b2);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_pattern_t* grad = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(grad, 0, r, g, b);
    cairo_pattern_add_color_stop_rgb(grad, 1, r2, g2, b2);
    roundedRect(cr, 4, 4, w - 8, h - 8, std::min(w, h) * 0.18);
    cairo_set_source(cr, grad);
    cairo_fill(cr);
    cairo_pattern_destroy(grad);

    double cx = w * 0.5, cy = h * 0.45, rad = std::min(w, h) * 0.16;
    int petals = 5 + hash % 3;
    cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
    for (int i = 0; i < petals; ++i) {
        double a = 2 * M_PI * i / petals;
        cairo_arc(cr, cx + std::cos(a) * rad, cy + std::sin(a) * rad, rad * 0.7, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, r2, g2, b2);
    cairo_arc(cr, cx, cy, rad * 0.6, 0, 2 * M_PI);
    cairo_fill(cr);

    std::string letter = name.empty() ? "?" : std::string(1, static_cast<char>(std::toupper(name[0])));
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, std::min(w, h) * 0.22);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, letter.c_str(), &ext);
    cairo_move_to(cr, cx - ext.width / 2 - ext.x_bearing, h * 0.88 - ext.height - ext.y_bearing - 4);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_show_text(cr, letter.c_str());
    cairo_destroy(cr);
    cairo_surface_flush(s);
    return s;
}

bool saveJpeg(cairo_surface_t* s, const fs::path& path) {
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    if (!rgb) return false;
    const unsigned char* src = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(src + y * stride);
        auto* out = static_cast<unsigned char*>(rgb->pixels) + y * rgb->pitch;
        for (int x = 0; x < w; ++x) {   // the pictures are opaque, so premultiplied equals straight
            out[3 * x] = (row[x] >> 16) & 255;
            out[3 * x + 1] = (row[x] >> 8) & 255;
            out[3 * x + 2] = row[x] & 255;
        }
    }
    bool ok = IMG_SaveJPG(rgb, path.c_str(), 90) == 0;
    SDL_FreeSurface(rgb);
    return ok;
}

bool writePicture(const std::string& relative, const fs::path& out) {
    fs::path path = out / relative;
    fs::create_directories(path.parent_path());
    bool promo = relative.rfind("promo/", 0) == 0;
    cairo_surface_t* s = drawPicture(fs::path(relative).stem().string(), promo ? 320 : 180, promo ? 160 : 180);
    std::string ext = path.extension().string();
    bool ok = (ext == ".jpg" || ext == ".jpeg") ? saveJpeg(s, path)
                                                : cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    if (!ok) std::fprintf(stderr, "mivo-catalogue-make: cannot write %s\n", path.c_str());
    return ok;
}

bool isSafeRelative(const std::string& p) {
    if (p.empty() || p.front() == '/' || p.find("://") != std::string::npos) return false;
    for (const auto& part : fs::path(p))
        if (part == "..") return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mivo-catalogue-make SRC OUT\n");
        return 2;
    }
    fs::path src = argv[1], out = argv[2];
    std::error_code ec;
    fs::create_directories(out, ec);
    std::set<std::string> pictures;
    for (const auto& entry : fs::directory_iterator(src, ec)) {
        std::string name = entry.path().filename().string();
        bool list = name.rfind("applist-", 0) == 0 && entry.path().extension() == ".json";
        bool policy = name.rfind("policy-", 0) == 0 && entry.path().extension() == ".html";
        if (!list && !policy) continue;
        fs::copy_file(entry.path(), out / name, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            std::fprintf(stderr, "mivo-catalogue-make: cannot copy %s\n", name.c_str());
            return 1;
        }
        if (!list) continue;
        std::ifstream in(entry.path());
        auto doc = nlohmann::json::parse(in, nullptr, false);
        if (doc.is_discarded() || !doc["data"]["apps"].is_array()) {
            std::fprintf(stderr, "mivo-catalogue-make: %s is not a list file\n", name.c_str());
            return 1;
        }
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
    std::ofstream(out / ".stamp") << pictures.size() << " pictures\n";
    return 0;
}

// Renders layouts the way the game loads them: fitted to the window by the layout's align and
// scale rule, y up, anchors and z-order applied, invisible nodes left out.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "ArtContract.h"
#include "PackLint.h"

namespace fs = std::filesystem;

namespace mivo::lint {
namespace {

// A failed write comes back as false for the caller to report. The surface stays the caller's to
// destroy.
bool writeSurface(cairo_surface_t* s, const fs::path& p) {
    return cairo_surface_write_to_png(s, p.string().c_str()) == CAIRO_STATUS_SUCCESS;
}

// One instance serves the whole run, so a picture used by several screens and sheets is decoded
// once. It refers to the caller's pack and problem list, which must outlive it, and the member
// order matters because renderPack fills them by position. It must not be copied, since both
// copies would destroy the same surfaces.
struct Renderer {
    const Pack& pack;
    std::vector<std::string>& pr;
    // Owns the surfaces. A null entry records a picture that could not be found or decoded, so it
    // is not tried again.
    std::map<std::string, cairo_surface_t*> cache;

    ~Renderer() {
        for (auto& [k, s] : cache)
            if (s) cairo_surface_destroy(s);
    }

    // Returns a borrowed surface that the caller must not destroy, or null for a missing or
    // unreadable picture. Failure adds no problem line, so callers check for null and leave the
    // picture out.
    cairo_surface_t* image(const std::string& name) {
        auto it = cache.find(name);
        if (it != cache.end()) return it->second;
        std::string p = pack.resolve(name);
        cairo_surface_t* s = p.empty() ? nullptr : cairo_image_surface_create_from_png(p.c_str());
        // Cairo reports a bad PNG through an error surface rather than a null pointer. That
        // surface still has to be destroyed before null is cached in its place.
        if (s && cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(s);
            s = nullptr;
        }
        cache[name] = s;
        return s;
    }

    // Measures with the font currently set on `cr`, so setFont must run first. Newlines split
    // first, then words are added greedily while they fit. With width 100 and a space of 5, words
    // 60, 30 and 40 wide give 95 for the first two, then 140, so the third starts a new line.
    // Empty text gives no lines, while an empty paragraph gives one empty line. A width of zero or
    // less turns wrapping off.
    std::vector<std::string> wrap(cairo_t* cr, const std::string& text, double width) {
        std::vector<std::string> lines;
        std::stringstream paras(text);
        for (std::string para; std::getline(paras, para);) {
            if (width <= 0) {
                lines.push_back(para);
                continue;
            }
            std::stringstream words(para);
            std::string line;
            for (std::string w; words >> w;) {
                std::string cand = line.empty() ? w : line + " " + w;
                cairo_text_extents_t e;
                cairo_text_extents(cr, cand.c_str(), &e);
                // The test for an empty line lets a single word wider than the limit keep its own
                // line, instead of pushing an empty line ahead of it.
                if (e.x_advance > width && !line.empty()) {
                    lines.push_back(line);
                    line = w;
                } else {
                    line = cand;
                }
            }
            lines.push_back(line);
        }
        return lines;
    }

    void setFont(cairo_t* cr, double size) {
        cairo_select_font_face(cr, "WenQuanYi Micro Hei", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, size);
    }

    // A declared size wins, then the picture's pixels, then measured text. A sprite without a
    // usable picture ends at 0 x 0. Text height is line count times 1.25 font sizes, so two lines
    // at size 24 give 60. Measuring text also changes the font on `cr`, which the restore in draw
    // undoes.
    std::pair<double, double> size(cairo_t* cr, const LNode& n) {
        if (n.size) return *n.size;
        if (n.kind == "sprite") {
            cairo_surface_t* s = image(n.picture);
            if (s) return {cairo_image_surface_get_width(s), cairo_image_surface_get_height(s)};
        }
        if (n.kind == "text") {
            setFont(cr, n.fontSize);
            auto lines = wrap(cr, n.text, n.width);
            double w = n.width;
            if (w <= 0)
                for (auto& l : lines) {
                    cairo_text_extents_t e;
                    cairo_text_extents(cr, l.c_str(), &e);
                    w = std::max(w, e.x_advance);
                }
            return {w, lines.size() * n.fontSize * 1.25};
        }
        return {0, 0};
    }

    // Draws a node and its subtree. `pos` and `scale` replace the node's own values and are passed
    // just for a layout's root; children use their own. An invisible node hides its whole subtree.
    // Children are drawn with the origin at the bottom-left corner of this node's content box, so
    // their positions count from there, and they inherit its rotation, scale and opacity.
    void draw(cairo_t* cr, const LNode& n, double alpha, const double* pos = nullptr, const double* scale = nullptr) {
        if (!n.visible) return;
        cairo_save(cr);
        cairo_translate(cr, pos ? pos[0] : n.pos[0], pos ? pos[1] : n.pos[1]);
        // Layout angles are clockwise degrees. In this y-up space a positive cairo angle turns
        // counterclockwise, hence the minus sign.
        cairo_rotate(cr, -n.rotation * M_PI / 180);
        double sx = scale ? scale[0] : n.scale[0], sy = scale ? scale[1] : n.scale[1];
        // A zero scale makes the matrix singular, which would put `cr` into an error state and
        // stop later drawing on it. The restore before returning keeps the save pairs balanced.
        if (sx == 0 || sy == 0) {
            cairo_restore(cr);
            return;
        }
        cairo_scale(cr, sx, sy);
        auto [w, h] = size(cr, n);
        // Without an anchor, a sprite is held by its centre and other kinds by their bottom-left
        // corner. A 100 x 40 sprite is thus shifted by -50, -20. The shift follows the scaling, so
        // it grows with the node.
        double ax = n.anchor ? n.anchor->first : (n.kind == "sprite" ? 0.5 : 0);
        double ay = n.anchor ? n.anchor->second : (n.kind == "sprite" ? 0.5 : 0);
        cairo_translate(cr, -ax * w, -ay * h);
        // Opacity multiplies down the tree: a child at 128 inside a parent at 128 is painted at
        // about a quarter strength.
        double a = alpha * n.opacity / 255.0;
        std::vector<const LNode*> kids;
        for (const LNode& c : n.children) kids.push_back(&c);
        // The sort must be stable so that siblings with equal z keep their file order. Children
        // with negative z are painted before the node's own picture or text, the rest after it.
        std::stable_sort(kids.begin(), kids.end(), [](const LNode* x, const LNode* y) { return x->z < y->z; });
        for (const LNode* c : kids)
            if (c->z < 0) draw(cr, *c, a);
        if (n.kind == "sprite") {
            cairo_surface_t* s = image(n.picture);
            if (s && w > 0 && h > 0) {
                int iw = cairo_image_surface_get_width(s), ih = cairo_image_surface_get_height(s);
                cairo_save(cr);
                // Picture rows run downward while this space runs upward, so painting starts at
                // the top edge with a negative y scale. A 50 x 50 picture in a 100 x 100 node gets
                // offset 0, 100 and scale 2, -2. A flip changes the starting edge and the sign, so
                // the picture mirrors within the same box. The inner save keeps this away from the
                // children.
                cairo_translate(cr, n.flipX ? w : 0, n.flipY ? 0 : h);
                cairo_scale(cr, (n.flipX ? -w : w) / iw, (n.flipY ? h : -h) / ih);
                cairo_set_source_surface(cr, s, 0, 0);
                cairo_paint_with_alpha(cr, a);
                cairo_restore(cr);
            }
        } else if (n.kind == "text" && !n.text.empty()) {
            cairo_save(cr);
            setFont(cr, n.fontSize);
            auto lines = wrap(cr, n.text, n.width);
            // Glyphs would appear upside down in y-up space, so the text is drawn from the top of
            // the box with y pointing down again.
            cairo_translate(cr, 0, h);
            cairo_scale(cr, 1, -1);
            cairo_set_source_rgba(cr, n.textColor[0] / 255.0, n.textColor[1] / 255.0, n.textColor[2] / 255.0, a);
            for (size_t i = 0; i < lines.size(); ++i) {
                cairo_text_extents_t e;
                cairo_text_extents(cr, lines[i].c_str(), &e);
                double x = n.align == "center" ? (w - e.x_advance) / 2 : n.align == "right" ? w - e.x_advance : 0;
                // The first baseline lies one font size below the top and later ones follow at
                // 1.25 font sizes: 24, 54, 84 for size 24. This matches the line height used in
                // size().
                cairo_move_to(cr, x, n.fontSize * (1.0 + 1.25 * i));
                cairo_show_text(cr, lines[i].c_str());
            }
            cairo_restore(cr);
        } else if (n.kind == "particle") {
            cairo_set_source_rgba(cr, 1, 0.9, 0.4, a);
            cairo_arc(cr, 0, 0, 10, 0, 2 * M_PI);
            cairo_fill(cr);
        }
        for (const LNode* c : kids)
            if (c->z >= 0) draw(cr, *c, a);
        cairo_restore(cr);
    }

    // Every strip icon, one category per row (makeup swatches first, then the dress-up items).
    void catalogueSheet(const fs::path& path) {
        std::vector<std::vector<std::string>> rows;
        for (const art::MakeupCategory& c : art::makeupCategories()) {
            rows.emplace_back();
            for (int i = 0; i < c.count; ++i) rows.back().push_back(c.icon(i));
        }
        for (const art::DressCategory& c : art::dressCategories()) {
            rows.emplace_back();
            for (int i = 0; i < c.count; ++i) rows.back().push_back(c.icon(i));
        }
        // The sheet is 1536 pixels wide, giving room for 24 icons in a row.
        const int cell = 64, W = cell * 24;
        int H = cell * (int)rows.size();
        cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
        cairo_t* cr = cairo_create(surf);
        cairo_set_source_rgb(cr, 0.93, 0.93, 0.95);
        cairo_paint(cr);
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t i = 0; i < rows[r].size(); ++i) {
                cairo_surface_t* img = image(rows[r][i]);
                // A missing icon leaves its cell blank, so the column still equals the item's
                // index.
                if (!img) continue;
                double w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
                // Fits the icon with a margin of at least 2 pixels, enlarging small ones too. A
                // 120 x 90 icon gets k = 0.5, becomes 60 x 45 and starts at 2, 9.5 in its cell.
                // This sheet keeps cairo's y-down space, so no flip is needed.
                double k = std::min((cell - 4) / w, (cell - 4) / h);
                cairo_save(cr);
                cairo_translate(cr, cell * i + (cell - w * k) / 2, cell * r + (cell - h * k) / 2);
                cairo_scale(cr, k, k);
                cairo_set_source_surface(cr, img, 0, 0);
                cairo_paint(cr);
                cairo_restore(cr);
            }
        cairo_destroy(cr);
        if (!writeSurface(surf, path)) pr.push_back(path.string() + ": cannot be written");
        cairo_surface_destroy(surf);
    }

    // A sheet of every dragged copy, drawn at design size with its colour tip, and a red dot at
    // the point where the game applies the tool (working point).
    void toolSheet(const fs::path& path) {
        // tipX and tipY give the centre of the tip in the copy's own pixels, counted from its
        // bottom-left corner. rot is in clockwise degrees, and ax, ay is the anchor as a fraction
        // of the picture. `work` receives the unscaled picture size, so a row with a scale must
        // include it in its result.
        struct Row {
            std::string pic, tip;
            double tipX, tipY, rot, ax, ay, scale;
            std::function<std::pair<double, double>(double, double)> work;  // offset from the anchor, y up
        };
        // Builds a `work` function that gives a fixed offset whatever the picture's size.
        auto c = [](double x, double y) { return [=](double, double) { return std::make_pair(x, y); }; };
        std::vector<Row> rows = {
            {"3/_0066_1.png", "", 0, 0, 0, .5, .5, 1, [](double w, double) { return std::make_pair(-w / 2, 0.0); }},
            {"3/_0065_1.png", "", 0, 0, 0, .5, .5, 1, [](double w, double h) { return std::make_pair(-w / 2, h / 2 - 30); }},
            {"3/mianmopu.png", "", 0, 0, 0, .5, .5, 1, c(0, 0)},
            {"3/_0056_1.png", "", 0, 0, 0, 1, 0, 1, [](double w, double h) { return std::make_pair(-w - 50, h - 5); }},
            {"3/_0061_1.png", "", 0, 0, 0, .5, .5, 1, [](double w, double h) { return std::make_pair(-w / 2, h / 2); }},
            {"3/_0063_1.png", "", 0, 0, 0, 1, 0, 2, [](double w, double h) { return std::make_pair(-w * 2, h * 2); }},
            {"3/_0052_1.png", "", 0, 0, 0, .5, .5, 1, c(0, 0)},
            {"3/_0051_1.png", "", 0, 0, 0, .5, .5, 1, c(0, 0)},
            {"3/_0044_1.png", "", 0, 0, 0, .5, .5, 1, [](double w, double h) { return std::make_pair(-w / 2, h / 2 - 70); }},
            {"3/_0043_1.png", "", 0, 0, 0, .5, .5, 1, [](double w, double h) { return std::make_pair(-w / 2, h / 2 - 70); }},
            {"3/mianmoshua1.png", "", 0, 0, -45, .5, .5, 1, [](double w, double h) { return std::make_pair(-w / 2, h / 2 - 50); }},
            {"3/hufushua1.png", "", 0, 0, -45, .5, .5, 1, [](double w, double h) { return std::make_pair(-w / 2 + 50, h / 2 - 120); }},
            {"3/_0014_1.png", "", 0, 0, 0, .5, .5, 1, [](double w, double h) { return std::make_pair(-w / 2 + 50, h / 2 - 80); }},
            {"3/shuiguopian_1.png", "", 0, 0, 0, .5, .5, 1, c(0, 0)},
        };
        // The tip shows the middle value of the tool: with five values, index 2. The working point
        // is the copy's top-left corner, except for "yanxian", where it lies 8 further left and 28
        // higher.
        for (const art::MakeupTool& t : art::makeupTools()) {
            double dx = t.node == "yanxian" ? 8 : 0, dy = t.node == "yanxian" ? 28 : 0;
            rows.push_back({t.copy, t.tip ? t.tip(t.values[t.values.size() / 2]) : "", t.tipX, t.tipY, 0, .5, .5, 1,
                            [=](double w, double h) { return std::make_pair(-w / 2 - dx, h / 2 + dy); }});
        }
        const int W = 1200, cell = 200, cols = W / cell;
        // Rounds up to whole rows of six cells: 14 entries need 3 rows, so 600 pixels.
        int H = cell * (int)((rows.size() + cols - 1) / cols);
        cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
        cairo_t* cr = cairo_create(surf);
        cairo_set_source_rgb(cr, 0.93, 0.93, 0.95);
        cairo_paint(cr);
        cairo_translate(cr, 0, H);
        cairo_scale(cr, 1, -1);
        for (size_t i = 0; i < rows.size(); ++i) {
            const Row& row = rows[i];
            cairo_surface_t* img = image(row.pic);
            if (!img) continue;
            double w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
            // Shrinks large copies so their longer side, after the row's scale, is at most 150
            // pixels; small ones keep their size. A 300 x 100 picture gets 0.5 at scale 1 and 0.25
            // at scale 2.
            double k = std::min(1.0, 150.0 / (std::max(w, h) * row.scale));
            double cx = cell * (i % cols) + cell / 2.0, cy = H - cell * (i / cols) - cell / 2.0;
            // Copies held by the bottom-right corner have their anchor moved so that the picture
            // is centred in the cell. An 80 x 40 picture at scale 2 gets k = 0.9375, so the anchor
            // moves 75 right and 37.5 down.
            if (row.ax == 1) cx += w * row.scale * k / 2, cy -= h * row.scale * k / 2;
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            cairo_scale(cr, k, k);
            cairo_save(cr);
            cairo_rotate(cr, -row.rot * M_PI / 180);
            cairo_scale(cr, row.scale, row.scale);
            cairo_translate(cr, -row.ax * w, -row.ay * h);
            // Copies whose name starts with "4/C_" have their tip painted first, so the copy
            // covers it. For other copies the tip goes on top, after the copy.
            if (!row.tip.empty())
                if (cairo_surface_t* tip = image(row.tip); tip && row.pic.rfind("4/C_", 0) == 0) {
                    double tw = cairo_image_surface_get_width(tip), th = cairo_image_surface_get_height(tip);
                    cairo_save(cr);
                    cairo_translate(cr, row.tipX - tw / 2, row.tipY + th / 2);
                    cairo_scale(cr, 1, -1);
                    cairo_set_source_surface(cr, tip, 0, 0);
                    cairo_paint(cr);
                    cairo_restore(cr);
                }
            cairo_save(cr);
            cairo_translate(cr, 0, h);
            cairo_scale(cr, 1, -1);
            cairo_set_source_surface(cr, img, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
            if (!row.tip.empty())
                if (cairo_surface_t* tip = image(row.tip); tip && row.pic.rfind("4/C_", 0) != 0) {
                    double tw = cairo_image_surface_get_width(tip), th = cairo_image_surface_get_height(tip);
                    cairo_save(cr);
                    cairo_translate(cr, row.tipX - tw / 2, row.tipY + th / 2);
                    cairo_scale(cr, 1, -1);
                    cairo_set_source_surface(cr, tip, 0, 0);
                    cairo_paint(cr);
                    cairo_restore(cr);
                }
            cairo_restore(cr);
            // The restore above dropped the row's rotation and scale but kept k. The offset is
            // therefore in design pixels along the unrotated axes.
            auto [ox, oy] = row.work(w, h);
            double px = ox, py = oy;
            if (row.ax == 1) px = ox, py = oy;  // already relative to the anchor (bottom-right corner)
            cairo_set_source_rgba(cr, 0.9, 0.1, 0.2, 0.9);
            // Dividing by k cancels the shrinking, so the dot is 6 pixels in radius on the sheet:
            // at k = 0.5 it is drawn as 12.
            cairo_arc(cr, px, py, 6 / k, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_restore(cr);
        }
        cairo_destroy(cr);
        if (!writeSurface(surf, path)) pr.push_back(path.string() + ": cannot be written");
        cairo_surface_destroy(surf);
    }

    // Draws one layout into the y-up window space of `cr`, placed as the game places it.
    bool place(cairo_t* cr, const std::string& file, int W, int H,
               const std::function<void(Layout&)>& adjust = nullptr) {
        // The layout is loaded anew for this call, so `adjust` changes just this drawing. It runs
        // before size and scale are read, so it can affect those as well.
        std::optional<Layout> l = pack.layout(file, pr);
        if (l && adjust) adjust(*l);
        if (!l) {
            pr.push_back(file + ": cannot be rendered");
            return false;
        }
        // These values apply to a file without an entry in loadSpecs, and its root's declared
        // size, if there is one, then replaces the size given here. A file with an entry keeps the
        // entry's size whatever its root declares.
        art::LoadSpec how{file, 2, 3, 768, 1280};
        bool known = false;
        for (const art::LoadSpec& s : art::loadSpecs())
            if (s.file == file) how = s, known = true;
        if (!known && l->root.size) how.w = (float)l->root.size->first, how.h = (float)l->root.size->second;
        double sx = l->root.scale[0], sy = l->root.scale[1];
        // Rule 2 covers the window, 3 fits inside it, 4 stretches both axes apart, 5 follows the
        // width and 6 the height. For 768 x 1280 in a 1080 x 1920 window the ratios are 1.40625
        // and 1.5, so rule 2 takes 1.5 and rule 3 takes 1.40625. Other values keep the root's own
        // scale.
        switch (how.scale) {
            case 2: sx = sy = std::max(W / how.w, H / how.h); break;
            case 3: sx = sy = std::min(W / how.w, H / how.h); break;
            case 4: sx = W / how.w, sy = H / how.h; break;
            case 5: sx = sy = W / how.w; break;
            case 6: sx = sy = H / how.h; break;
            default: break;
        }
        double pw = sx * how.w, ph = sy * how.h, x = 0, y = 0;
        // x and y are in y-up window space, so H - ph means the top. Case 0 puts the root's
        // position at the window centre without using its size; values not listed leave it at the
        // bottom-left corner. With align 2 and scale rule 3, a 768 x 1280 layout in 1080 x 1920
        // becomes 1080 x 1800 and sits at 0, 60.
        switch (how.align) {
            case 0: x = W * 0.5, y = H * 0.5; break;
            case 2: x = (W - pw) / 2, y = (H - ph) / 2; break;
            case 4: y = H - ph; break;
            case 5: y = (H - ph) / 2; break;
            case 6: x = (W - pw) / 2, y = H - ph; break;
            case 7: x = W - pw; break;
            case 8: x = W - pw, y = H - ph; break;
            case 9: x = W - pw, y = (H - ph) / 2; break;
            case 10: x = (W - pw) / 2; break;
            default: break;
        }
        double pos[2] = {x, y}, scale[2] = {sx, sy};
        // These replace the root's own position and scale, so its scale, where used, is not
        // applied twice.
        draw(cr, l->root, 1.0, pos, scale);
        return true;
    }
};

}  // namespace

std::vector<std::string> renderPack(const std::string& dir, const std::string& out, int W, int H) {
    std::vector<std::string> pr;
    Pack pack(dir);
    Renderer r{pack, pr, {}};
    std::error_code ec;
    // An error here is not reported by itself; the pictures then fail to write and produce the
    // problem lines.
    fs::create_directories(out, ec);
    std::vector<std::string> files;
    // With the error code, a folder that cannot be opened gives an empty walk instead of an
    // exception.
    for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator(); ++it)
        if (it->is_regular_file() && it->path().extension() == ".csb")
            files.push_back(fs::relative(it->path(), dir).generic_string());
    // Directory order is unspecified, so sorting keeps the order of the problem lines the same
    // between runs.
    std::sort(files.begin(), files.end());
    // A picture built from layouts painted in list order, later ones on top. `adjust` is applied
    // just to the layout named by `adjustFile`.
    struct Screen {
        std::string name;
        std::vector<std::string> layouts;
        std::string adjustFile;
        std::function<void(Layout&)> adjust;
    };
    std::vector<Screen> screens;
    for (const std::string& f : files) screens.push_back({f, {f}, "", nullptr});
    // The home view moves its title, start button and decoration once it has loaded them.
    screens.push_back({"screen_home",
                       {"Scene1_bg.csb", "Scene1.csb", "yinsizhengce/yinsizhengce_shuping.csb", "rateus/rateus_shu.csb",
                        "kefu/kefu_shu_btn.csb", "moregames/moregames.csb"},
                       "Scene1.csb",
                       [](Layout& l) {
                           for (LNode& c : l.root.children) {
                               if (c.name == "start")
                                   c.pos[1] += 200;
                               else if (c.name == "title")
                                   c.pos[0] += 90;
                               else
                                   c.pos[0] += 110;
                           }
                       }});
    // Every page of every tray, as the tray shows it after turning to that page.
    for (const art::TraySpec& t : art::traySpecs())
        for (int i = 2; i <= t.pages; ++i) {
            // The file name must end in a four-character extension, which is cut here. Page 1 is
            // the plain rendering of the file, so the loop starts at 2, and page 3 moves "tool"
            // left by two page widths. `i` is captured by value because the function runs after
            // this loop has ended.
            std::string base = t.file.substr(0, t.file.size() - 4);
            screens.push_back({base + "_page" + std::to_string(i), {t.file}, t.file, [i](Layout& l) {
                                   for (LNode& c : l.root.children)
                                       if (c.name == "tool") c.pos[0] = -art::kTrayPageWidth * (i - 1);
                               }});
        }
    screens.push_back({"screen_map", {"Scene2_BG.csb", "Scene2.csb"}, "", nullptr});
    screens.push_back({"screen_facecare", {"Scene3_BG.csb", "Scene3.csb", "Scene3_tool.csb"}, "", nullptr});
    screens.push_back({"screen_makeup", {"Scene4_BG.csb", "Scene4.csb", "Scene4_tool.csb"}, "", nullptr});
    screens.push_back({"screen_dressup", {"Scene5_BG.csb", "Scene5.csb", "Scene5_tool.csb", "Scene4_list.csb"}, "", nullptr});
    screens.push_back({"screen_show", {"Scene5_BG.csb", "Scene6.csb"}, "", nullptr});
    // The makeup face with one colour of every tool painted on, to check that the parts line up.
    screens.push_back({"screen_makeup_painted", {"Scene4_BG.csb", "Scene4.csb"}, "Scene4.csb", [](Layout& l) {
                           // Maps a face part to its picture, using the middle value of each tool
                           // not excluded below. Where tools share a part, the later one wins, and
                           // the eye is set last so it replaces any earlier entry.
                           std::map<std::string, std::string> paint;
                           for (const art::MakeupTool& t : art::makeupTools())
                               if (t.node != "saihong" && t.node != "jiemaogao2" && t.node != "jiemaogao3" &&
                                   t.node != "bi2" && t.node != "bi3")
                                   paint[t.part] = t.draw(t.values[t.values.size() / 2]);
                           paint["eye"] = art::eyePicture(7);
                           for (LNode& c : l.root.children)
                               if (c.name == "face")
                                   for (LNode& part : c.children)
                                       if (paint.count(part.name)) part.picture = paint[part.name];
                       }});
    // The face-care layers the tools bring out: mask paste, wet spots, pimple water, balm, slices.
    screens.push_back({"screen_facecare_used", {"Scene3_BG.csb", "Scene3.csb"}, "Scene3.csb", [](Layout& l) {
                           for (LNode& c : l.root.children) {
                               if (c.name == "mianmo") c.picture = "3/A_0006_1.png";
                               if (c.name == "mouth1") c.picture = "3/chuncaitouming.png";
                               if (c.name == "biyan") c.visible = true;
                               if (c.name == "alpha0_70") c.picture = "3/shuiguopian_1.png";
                               if (c.name == "alpha0_71") c.picture = "3/shuiguopian_3.png";
                               if (c.name == "yantie1" || c.name == "zangni" || c.name == "mouth_pi") c.visible = false;
                               if (c.name == "mouth_shi") c.opacity = 255, c.scale[0] = c.scale[1] = 0.6;
                               // The tests on `c` name the parent: children of "shi" are all
                               // brought out at 0.6 scale, while among those of "doudou" just
                               // "doudoushui" stays visible.
                               for (LNode& k : c.children) {
                                   if (c.name == "shi") k.opacity = 255, k.scale[0] = k.scale[1] = 0.6;
                                   if (c.name == "doudou") k.visible = k.name == "doudoushui";
                               }
                           }
                       }});
    screens.push_back({"screen_appwall", {"apps/apps_bj_heng.csb", "apps/apps_shu.csb", "apps/apps_shu_close.csb"},
                       "", nullptr});
    screens.push_back({"screen_policy",
                       {"yinsizhengcekuang/yinsizhengcekuang_shu_bj.csb", "yinsizhengcekuang/yinsizhengcekuang_shu.csb",
                        "yinsizhengcekuang/yinsizhengcekuang_shu_close.csb"},
                       "", nullptr});
    screens.push_back({"screen_consent", {"Scene1_bg.csb", "yinsizhengce_res/yinsi_view_shu.csb"}, "", nullptr});
    for (const Screen& s : screens) {
        cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
        cairo_t* cr = cairo_create(surf);
        cairo_set_source_rgb(cr, 0.55, 0.55, 0.58);
        cairo_paint(cr);
        // Moves the origin to the bottom-left corner and turns y upward, the space that place and
        // draw expect.
        cairo_translate(cr, 0, H);
        cairo_scale(cr, 1, -1);
        // A layout the pack does not have is skipped without a problem line, and the screen is
        // still written. One that exists but fails to load is reported for each screen that uses
        // it.
        for (const std::string& l : s.layouts)
            if (!pack.resolve(l).empty()) r.place(cr, l, W, H, l == s.adjustFile ? s.adjust : nullptr);
        cairo_destroy(cr);
        std::string name = s.name;
        // Slashes become underscores so the output stays in one folder: "rateus/rateus_shu.csb" is
        // written as "rateus_rateus_shu.png".
        std::replace(name.begin(), name.end(), '/', '_');
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".csb") == 0) name.resize(name.size() - 4);
        if (!writeSurface(surf, fs::path(out) / (name + ".png"))) pr.push_back(out + ": cannot write " + name + ".png");
        cairo_surface_destroy(surf);
    }
    r.toolSheet(fs::path(out) / "tools_sheet.png");
    r.catalogueSheet(fs::path(out) / "catalogue_sheet.png");
    return pr;
}

}  // namespace mivo::lint

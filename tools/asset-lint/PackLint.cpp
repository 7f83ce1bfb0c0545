/*
 * Checks a folder of pictures, layouts, particle files and sounds against the tables in art:: and
 * returns what does not fit as lines of text. lintPack runs its checks one after another into one
 * problem list; Ctx, shared by them, holds each picture and layout it has loaded, so later checks
 * look at the same trees. A layout goes from JSON through Pack::layout and parseNode into a tree
 * of LNode, gets its parent pointers, and is then searched by name or path. The pass over the
 * required files has to run first, because it parses layouts with the real problem list, while a
 * lookup through Ctx drops such messages. lintWarnings works apart from this, with a layout map of
 * its own, and looks only at the borders of pictures.
 */
#include "PackLint.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <set>
#include <sstream>

#include "ArtContract.h"
#include "core/PackName.h"
#include "particles/ParticleKeys.h"
#include "ui/LayoutRanges.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace mivo::lint {

// Gives the path of the first regular file that matches, or an empty string. A refused name and a
// file that is not there give the same empty result, so a caller that must tell them apart has to
// ask packNameProblem itself.
std::string Pack::resolve(const std::string& name) const {
    // Names come from the pack's own files: they stay inside the pack (as the game's readers hold).
    if (name.empty() || petal::packNameProblem(name)) return {};
    fs::path root(dir_);
    // The pack's own folder is tried before the search paths, and those in their given order, so a
    // file here hides one of the same name further down.
    if (fs::is_regular_file(root / name)) return (root / name).string();
    for (const std::string& s : art::searchPaths())
        if (fs::is_regular_file(root / s / name)) return (root / s / name).string();
    return {};
}

// Decodes a PNG into tightly packed RGBA bytes, top row first, with colours not multiplied by
// alpha. The pixel at (x, y) starts at byte (y * w + x) * 4, and the alpha tests further down rely
// on that.
std::optional<Picture> loadPicture(const std::string& path) {
    // A file shorter than eight bytes is refused, but only the first four are compared; the
    // decoder judges the rest.
    unsigned char sig[8] = {};
    {
        std::ifstream f(path, std::ios::binary);
        f.read(reinterpret_cast<char*>(sig), 8);
        if (f.gcount() != 8 || sig[0] != 0x89 || sig[1] != 'P' || sig[2] != 'N' || sig[3] != 'G') return std::nullopt;
    }
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    // Cairo hands back a surface object even when loading fails, with the error in its status, so
    // the failed one has to be destroyed too.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return std::nullopt;
    }
    Picture p;
    p.w = cairo_image_surface_get_width(s);
    p.h = cairo_image_surface_get_height(s);
    cairo_surface_t* argb = s;
    // Cairo picks the surface format from the PNG, for instance one without alpha for an opaque
    // picture. Painting it onto a fresh ARGB32 surface lets the loop below read a single layout;
    // opaque pixels arrive there with alpha 255.
    if (cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32) {
        argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.w, p.h);
        cairo_t* cr = cairo_create(argb);
        cairo_set_source_surface(cr, s, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    // Pending drawing has to reach the memory before the bytes are read directly.
    cairo_surface_flush(argb);
    const unsigned char* data = cairo_image_surface_get_data(argb);
    // Rows lie stride bytes apart, which may be more than w * 4; the output has no such padding.
    int stride = cairo_image_surface_get_stride(argb);
    p.rgba.resize((size_t)p.w * p.h * 4);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            // Cairo keeps a pixel as one 32-bit word in the machine's byte order, alpha in the top
            // byte. Copying it into a word and shifting gives the right channels whatever that
            // order is.
            uint32_t v;
            std::memcpy(&v, data + (size_t)y * stride + x * 4, 4);
            unsigned a = v >> 24;
            unsigned char* d = &p.rgba[((size_t)y * p.w + x) * 4];
            // Cairo's colours are multiplied by alpha; this divides it out again, rounding to
            // nearest. With a = 128 and c = 64 it gives (64 * 255 + 64) / 128 = 128. Alpha 0 holds
            // no colour to recover and gives 0, which also avoids dividing by zero.
            auto un = [a](unsigned c) { return (unsigned char)(a ? std::min(255u, (c * 255 + a / 2) / a) : 0); };
            d[0] = un((v >> 16) & 255);
            d[1] = un((v >> 8) & 255);
            d[2] = un(v & 255);
            d[3] = (unsigned char)a;
        }
    // Without a conversion argb is the same surface as s and must be released only once.
    if (argb != s) cairo_surface_destroy(argb);
    cairo_surface_destroy(s);
    return p;
}

namespace {

// The game reads floats: a number is judged as the float it becomes (one beyond a float's range as
// it is, outside every range).
double asGameFloat(double d) { return std::fabs(d) <= 3.4e38 ? double(float(d)) : d; }

// Reads [a, b], or a single number into both places. When it returns false, out has not been
// touched.
bool num2(const json& j, double out[2]) {
    if (j.is_number()) {
        out[0] = out[1] = j.get<double>();
        return true;
    }
    if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
        out[0] = j[0].get<double>();
        out[1] = j[1].get<double>();
        return true;
    }
    return false;
}

// Fills n from one JSON node and goes on to its children. A bad member is reported and skipped, so
// n keeps what it had and one run can list several problems of a file. The path argument serves
// the messages only.
void parseNode(const json& j, LNode& n, const std::string& file, const std::string& path, std::vector<std::string>& pr,
               int depth = 0) {
    // Bounds the recursion on a deeply nested file. The root has depth 0, so depth 64 is still
    // read and depth 65 is refused along with everything below it.
    if (depth > 64) {
        pr.push_back(file + ": node " + path + " lies deeper than 64 levels");
        return;
    }
    auto bad = [&](const char* member) { pr.push_back(file + ": node " + path + ": member \"" + member + "\" has the wrong type"); };
    // The game refuses a number outside its range and keeps the member's default: so does the check.
    auto outside = [&](const char* member, const petal::NumberRange& r) {
        pr.push_back(file + ": node " + path + ": member \"" + member + "\" must lie in " + r.describe() +
                     "; the game keeps its default");
    };
    namespace range = petal::layout_range;
    if (!j.is_object()) {
        pr.push_back(file + ": node " + path + " is not an object");
        return;
    }
    // Without a kind nothing else of the node is read, its children included. An unknown kind,
    // tested next, is reported but the rest is still read.
    if (!j.contains("kind") || !j["kind"].is_string()) {
        pr.push_back(file + ": node " + path + " has no kind");
        return;
    }
    n.kind = j["kind"].get<std::string>();
    if (n.kind != "node" && n.kind != "sprite" && n.kind != "text" && n.kind != "particle")
        pr.push_back(file + ": node " + path + " has unknown kind \"" + n.kind + "\"");
    auto str = [&](const char* k, std::string& out) {
        if (j.contains(k)) {
            if (j[k].is_string()) out = j[k].get<std::string>(); else bad(k);
        }
    };
    // Integers: whole numbers, also when written as 3.0.
    auto integer = [&](const char* k, const petal::NumberRange& r, int& out) {
        if (!j.contains(k)) return;
        const json& v = j[k];
        // 3.0 passes and 3.5 counts as a wrong type, not as a range problem.
        if (!v.is_number() || v.get<double>() != std::floor(v.get<double>())) return bad(k);
        double d = v.is_number_unsigned() ? double(v.get<uint64_t>()) : v.is_number_integer() ? double(v.get<int64_t>())
                                                                                               : v.get<double>();
        // The range is tested on the double, before the value is narrowed to int.
        if (!r.contains(d)) return outside(k, r);
        out = int(d);
    };
    auto real = [&](const char* k, const petal::NumberRange& r, double& out) {
        if (!j.contains(k)) return;
        if (!j[k].is_number()) return bad(k);
        double d = j[k].get<double>();
        // The range is judged on the value rounded to float, while out keeps the double as written
        // in the file.
        if (!r.contains(asGameFloat(d))) return outside(k, r);
        out = d;
    };
    auto inRange = [](const petal::NumberRange& r, const double v[2]) {
        return r.contains(asGameFloat(v[0])) && r.contains(asGameFloat(v[1]));
    };
    // Two numbers ([a, b]; a single number for both where `numberToo`): true when read into `out`.
    auto two = [&](const char* k, const petal::NumberRange& r, bool numberToo, double out[2]) {
        // Values pass through v, so out changes only when both numbers are present and in range.
        // An absent member returns false without a message.
        double v[2];
        if (!j.contains(k)) return false;
        if (!(numberToo || j[k].is_array()) || !num2(j[k], v)) return bad(k), false;
        if (!inRange(r, v)) return outside(k, r), false;
        out[0] = v[0], out[1] = v[1];
        return true;
    };
    // The optional stays empty when the member is absent or refused, which keeps "not given" apart
    // from zero: contentSize falls back to the picture only when there is no size, and the face
    // check demands an anchor that was written down.
    auto pair = [&](const char* k, const petal::NumberRange& r, std::optional<std::pair<double, double>>& out) {
        double v[2];
        if (two(k, r, false, v)) out = std::make_pair(v[0], v[1]);
    };
    str("name", n.name);
    integer("tag", range::kInteger, n.tag);
    two("position", range::kPosition, false, n.pos);
    pair("anchor", range::kAnchor, n.anchor);
    pair("size", range::kSize, n.size);
    // The one member here that takes a single number for both axes: a scale of 2 is read as (2,
    // 2).
    two("scale", range::kScale, true, n.scale);
    real("rotation", range::kRotation, n.rotation);
    integer("opacity", range::kByte, n.opacity);
    integer("z", range::kInteger, n.z);
    if (j.contains("visible")) {
        if (j["visible"].is_boolean()) n.visible = j["visible"].get<bool>(); else bad("visible");
    }
    // Names of other pack files: the game refuses one that could leave the pack. The node keeps the
    // name as written; the pack never resolves it.
    auto packName = [&](const char* k, const char* what, std::string& out) {
        str(k, out);
        if (const char* problem = petal::packNameProblem(out))
            pr.push_back(file + ": node " + path + ": " + what + " \"" + out + "\" " + problem +
                         "; names must stay inside the pack");
    };
    packName("picture", "picture", n.picture);
    str("text", n.text);
    packName("file", "particle file", n.file);
    str("align", n.align);
    real("font_size", range::kFontSize, n.fontSize);
    real("width", range::kSize, n.width);
    auto rgb = [&](const char* k, unsigned char* out) {
        if (!j.contains(k)) return;
        const json& c = j[k];
        if (!c.is_array() || c.size() != 3) return bad(k);
        // The three channels are gathered first and copied together at the end, so [255, 0, 300]
        // leaves the whole colour as it was instead of changing two channels of it.
        unsigned char v[3];
        for (int i = 0; i < 3; ++i) {
            if (!c[i].is_number() || c[i].get<double>() != std::floor(c[i].get<double>())) return bad(k);
            if (!range::kByte.contains(c[i].get<double>())) return outside(k, range::kByte);
            v[i] = (unsigned char)c[i].get<double>();
        }
        std::copy(v, v + 3, out);
    };
    rgb("color", n.color);
    rgb("text_color", n.textColor);
    if (j.contains("children")) {
        if (!j["children"].is_array()) return bad("children");
        int i = 0;
        for (const json& c : j["children"]) {
            LNode child;
            // A child without a usable name appears in messages by its position among its
            // siblings, counted from 0, as in "root/#2".
            std::string nm = c.is_object() && c.contains("name") && c["name"].is_string() ? c["name"].get<std::string>()
                                                                                          : "#" + std::to_string(i);
            parseNode(c, child, file, path + "/" + nm, pr, depth + 1);
            // A child is added even when it could not be read, with its members at their defaults,
            // so the number and order of children stay those of the file.
            n.children.push_back(std::move(child));
            ++i;
        }
    }
}

// Sets the parent pointer of everything below n; n's own is left alone. The pointers hold
// addresses inside the tree, so they go stale when the tree is copied, and those of the first
// level also when the root is moved. Call this again once a layout has reached its final place,
// before nodePath is used on it.
void linkParents(LNode& n) {
    for (LNode& c : n.children) {
        c.parent = &n;
        linkParents(c);
    }
}

// Loads each picture and layout at most once for a run. A failed load is stored as an empty
// optional, so it is not tried again. Entries of a std::map stay where they are while others are
// added, which keeps the returned pointers valid as long as the Ctx lives.
struct Ctx {
    const Pack& pack;
    std::vector<std::string>& pr;
    std::map<std::string, std::optional<Picture>> pictures;
    std::map<std::string, std::optional<Layout>> layouts;

    // Null means either missing or not decodable; checkReferences calls resolve first to tell the
    // two apart.
    const Picture* picture(const std::string& name) {
        auto it = pictures.find(name);
        if (it == pictures.end()) {
            std::string p = pack.resolve(name);
            it = pictures.emplace(name, p.empty() ? std::nullopt : loadPicture(p)).first;
        }
        return it->second ? &*it->second : nullptr;
    }
    const Layout* layout(const std::string& name) {
        auto it = layouts.find(name);
        if (it == layouts.end()) {
            // Messages from a parse started here are thrown away. Those of the required layouts
            // are kept by lintPack, which puts its own parse into this map before any lookup.
            std::vector<std::string> tmp;
            it = layouts.emplace(name, pack.layout(name, tmp)).first;
            // The tree has just moved into the map, so its parent pointers have to be set anew.
            if (it->second) linkParents(it->second->root);
        }
        return it->second ? &*it->second : nullptr;
    }
};

std::string sz(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }
std::string fmt(double v) {
    std::ostringstream o;
    o << v;
    return o.str();
}

// Judges a sound by its first four bytes: an ID3 tag, or the header of an MPEG audio frame.
// Nothing after them is read, so a damaged body goes unnoticed.
bool validMp3(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    unsigned char b[4] = {};
    f.read(reinterpret_cast<char*>(b), 4);
    if (f.gcount() < 4) return false;
    if (b[0] == 'I' && b[1] == 'D' && b[2] == '3') return true;
    // Eleven set bits mark the frame, the layer bits must say Layer III, and the bitrate index
    // must be neither 0 nor 15. For FF FB 90: FB & E0 is E0, (FB >> 1) & 3 is 1, and 90 >> 4 is 9,
    // so it passes.
    return b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && ((b[1] >> 1) & 3) == 1 && (b[2] >> 4) != 15 && (b[2] >> 4) != 0;
}

// Builds the path by climbing the parent pointers, so linkParents must have run on the tree where
// it now lies. The root's name comes first, and a nameless node shows as a bare "#", without the
// index that parseNode gives.
std::string nodePath(const LNode& n) {
    std::string p = n.name.empty() ? "#" : n.name;
    for (const LNode* a = n.parent; a; a = a->parent) p = (a->name.empty() ? "#" : a->name) + "/" + p;
    return p;
}

// Reports names in the tree that lead to no usable file, going through the children whatever the
// node itself gave. A sprite without a picture is accepted, but a particle node without a file is
// reported as missing it.
void checkReferences(Ctx& cx, const std::string& file, const LNode& n) {
    // A name that leaves the pack was reported where it was read.
    if (petal::packNameProblem(n.picture) || petal::packNameProblem(n.file)) {
    } else if (n.kind == "sprite" && !n.picture.empty()) {
        if (cx.pack.resolve(n.picture).empty())
            cx.pr.push_back(file + ": node " + nodePath(n) + ": picture " + n.picture + " is missing");
        else if (!cx.picture(n.picture))
            cx.pr.push_back(file + ": node " + nodePath(n) + ": picture " + n.picture + " cannot be decoded");
    } else if (n.kind == "particle" && cx.pack.resolve(n.file).empty()) {
        cx.pr.push_back(file + ": node " + nodePath(n) + ": particle file " + n.file + " is missing");
    }
    for (const LNode& c : n.children) checkReferences(cx, file, c);
}

// Looks at direct children only and returns the first of that name in file order, so a later
// namesake is not seen. The pointer leads into the tree and lives as long as it does.
const LNode* child(const LNode& n, const std::string& name) {
    for (const LNode& c : n.children)
        if (c.name == name) return &c;
    return nullptr;
}

// Checks the rules of one tray layout. The pages found first are the ones searched for tools and
// boxes, so a missing page also brings a message for each listed tool that would lie on it. A
// layout that could not be read is passed over in silence.
void checkTray(Ctx& cx, const art::TraySpec& t) {
    const Layout* l = cx.layout(t.file);
    if (!l) return;
    const LNode* tool = child(l->root, "tool");
    if (!tool) return cx.pr.push_back(t.file + ": no \"tool\" node with the tray pages");
    std::vector<const LNode*> pages;
    for (int i = 1; i <= t.pages; ++i) {
        const LNode* p = child(*tool, "tool" + std::to_string(i));
        if (!p) {
            cx.pr.push_back(t.file + ": missing tray page tool/tool" + std::to_string(i));
            continue;
        }
        // Pages stand side by side, each one width right of the last: with the 768 the message
        // names, page 3 belongs at x = 1536. Half a unit of deviation is allowed in position and
        // none in scale. A misplaced page is still collected, so its tools get checked.
        double want = art::kTrayPageWidth * (i - 1);
        if (std::fabs(p->pos[0] - want) > 0.5 || std::fabs(p->pos[1]) > 0.5 || p->scale[0] != 1 || p->scale[1] != 1)
            cx.pr.push_back(t.file + ": tray page tool" + std::to_string(i) + " lies at (" + fmt(p->pos[0]) + ", " +
                            fmt(p->pos[1]) + "), expected (" + fmt(want) + ", 0) unscaled: pages are 768 apart");
        pages.push_back(p);
    }
    // Searches the direct children of the pages, in page order, and returns the first match. The
    // page and index are written only on a match and only where the caller passed a pointer.
    auto find = [&](const std::string& name, const LNode** page, size_t* index) -> const LNode* {
        for (const LNode* p : pages)
            for (size_t i = 0; i < p->children.size(); ++i)
                if (p->children[i].name == name) {
                    if (page) *page = p;
                    if (index) *index = i;
                    return &p->children[i];
                }
        return nullptr;
    };
    for (const std::string& name : t.shadowedTools) {
        const LNode* page = nullptr;
        size_t idx = 0;
        const LNode* n = find(name, &page, &idx);
        if (!n) {
            cx.pr.push_back(t.file + ": tool " + name + " is on no page");
            continue;
        }
        // Only children before the tool count: for a tool at index 5, those at 0 to 4. The shadows
        // all carry one name, so the tag is what ties a shadow to its tool.
        bool ok = false;
        for (size_t i = 0; i < idx; ++i)
            if (page->children[i].name == "yingzi" && page->children[i].tag == n->tag) ok = true;
        if (!ok)
            cx.pr.push_back(t.file + ": tool " + page->name + "/" + name + " (tag " + std::to_string(n->tag) +
                            ") has no \"yingzi\" shadow with the same tag before it");
    }
    for (const std::string& name : t.flagTools) {
        const LNode* n = find(name, nullptr, nullptr);
        if (n && !child(*n, "flag")) cx.pr.push_back(t.file + ": tool " + name + " has no \"flag\" child");
        if (!n) cx.pr.push_back(t.file + ": tool " + name + " is on no page");
    }
    for (const std::string& name : t.kaiBoxes) {
        const LNode* page = nullptr;
        const LNode* n = find(name, &page, nullptr);
        // The open twin must be a direct child of the very page the box was found on; one on
        // another page does not count.
        if (!n)
            cx.pr.push_back(t.file + ": box " + name + " is on no page");
        else if (!child(*page, name + "kai"))
            cx.pr.push_back(t.file + ": box " + name + " has no open twin " + name + "kai on its page");
    }
    for (const auto& [boxName, toolName] : t.boxedTools) {
        const LNode* page = nullptr;
        const LNode* box = find(boxName, &page, nullptr);
        if (!box) {
            cx.pr.push_back(t.file + ": box " + boxName + " is on no page");
            continue;
        }
        // Only the first child with the box's tag plus one is considered, so file order matters.
        // For a box tagged 7, the first child tagged 8 has to be the named tool, even if that tool
        // appears later with the same tag.
        const LNode* first = nullptr;
        for (const LNode& c : page->children)
            if (c.tag == box->tag + 1) {
                first = &c;
                break;
            }
        if (!first || first->name != toolName)
            cx.pr.push_back(t.file + ": the first child tagged " + std::to_string(box->tag + 1) + " beside box " +
                            boxName + " is " + (first ? "\"" + first->name + "\"" : "missing") + ", expected " +
                            toolName);
    }
    for (const auto& [name, pageName] : t.onPage) {
        // The page is looked up by name under "tool", and one that is not there adds no message
        // here.
        const LNode* page = child(*tool, pageName);
        if (page && !child(*page, name)) cx.pr.push_back(t.file + ": " + name + " must lie on page " + pageName);
    }
    // Lenses apply the eye colour of their tag.
    std::function<void(const LNode&)> lenses = [&](const LNode& n) {
        // Goes through all depths below the tool node, so nested lenses are checked too. The tag
        // is tested for its range before it is used to ask for a picture.
        for (const LNode& c : n.children) {
            if (c.name == "meitong") {
                if (c.tag < 1 || c.tag > art::kEyeColours)
                    cx.pr.push_back(t.file + ": lens " + nodePath(c) + " has tag " + std::to_string(c.tag) +
                                    ", not an eye colour 1 .. 12");
                else if (cx.pack.resolve(art::eyePicture(c.tag)).empty())
                    cx.pr.push_back(t.file + ": lens tag " + std::to_string(c.tag) + " needs " +
                                    art::eyePicture(c.tag));
            }
            lenses(c);
        }
    };
    lenses(*tool);
}

// Tests that a picture has clear surroundings: fully transparent blocks in the four corners, and
// at least a quarter of all its pixels fully transparent. Even an alpha of 1 in a corner block
// fails it.
bool transparentOutside(const Picture& p) {
    auto alpha = [&](int x, int y) { return p.rgba[((size_t)y * p.w + x) * 4 + 3]; };
    // Corner blocks are 3 by 3, or smaller when the picture is, which keeps the coordinates inside
    // it.
    int k = std::min(3, std::min(p.w, p.h));
    for (int dy = 0; dy < k; ++dy)
        for (int dx = 0; dx < k; ++dx)
            if (alpha(dx, dy) || alpha(p.w - 1 - dx, dy) || alpha(dx, p.h - 1 - dy) || alpha(p.w - 1 - dx, p.h - 1 - dy))
                return false;
    size_t clear = 0;
    for (size_t i = 3; i < p.rgba.size(); i += 4) clear += p.rgba[i] == 0;
    // Multiplying instead of dividing keeps the quarter exact in integers: a 100x100 picture needs
    // 2500 clear pixels.
    return clear * 4 >= (size_t)p.w * p.h;
}

// The numbers of a timeline against their ranges: the game leaves a track with a key outside them
// out, and takes the last key's time for a duration outside its range.
void checkTimelineNumbers(const std::string& file, const json& tl, std::vector<std::string>& pr) {
    namespace range = petal::layout_range;
    // Takes a number or a pair of numbers. In a pair, an element that is not a number is skipped,
    // since this function reports ranges only.
    auto inside = [](const petal::NumberRange& r, const json& v) {
        if (v.is_number()) return r.contains(asGameFloat(v.get<double>()));
        if (!v.is_array() || v.size() != 2) return true;  // a wrong shape is not a range problem
        for (const json& x : v)
            if (x.is_number() && !r.contains(asGameFloat(x.get<double>()))) return false;
        return true;
    };
    if (tl.contains("duration") && tl["duration"].is_number() && !inside(range::kTime, tl["duration"]))
        pr.push_back(file + ": timeline duration must lie in " + range::kTime.describe() +
                     "; the game takes the last key's time");
    if (!tl.contains("tracks") || !tl["tracks"].is_array()) return;
    // The table is static, and values below keeps a pointer to one of its ranges while the track's
    // keys are read.
    static const std::pair<const char*, petal::NumberRange> kValues[] = {
        {"position", range::kPosition}, {"scale", range::kScale}, {"rotation", range::kRotation},
        {"opacity", range::kOpacity}};
    for (size_t i = 0; i < tl["tracks"].size(); ++i) {
        const json& t = tl["tracks"][i];
        if (!t.is_object() || !t.contains("keys") || !t["keys"].is_array()) continue;
        const petal::NumberRange* values = nullptr;
        // The binding has to be a reference: with a copy, &r would point to something gone after
        // the loop. A property not in the table leaves values null, and then only the key times
        // are checked.
        for (const auto& [property, r] : kValues)
            if (t.value("property", std::string()) == property) values = &r;
        for (size_t k = 0; k < t["keys"].size(); ++k) {
            const json& key = t["keys"][k];
            if (!key.is_object()) continue;
            // Tracks and keys are counted from 0 in the messages.
            std::string where = file + ": timeline track " + std::to_string(i) + " key " + std::to_string(k) + ": ";
            if (key.contains("t") && !inside(range::kTime, key["t"]))
                pr.push_back(where + "\"t\" must lie in " + range::kTime.describe() + "; the game leaves the track out");
            if (values && key.contains("value") && !inside(*values, key["value"]))
                pr.push_back(where + "\"value\" must lie in " + values->describe() + "; the game leaves the track out");
        }
    }
}

// The number a particle file's value holds, as the game reads it (an integer in decimal for
// <integer>, any real for <real>, blanks around it); nothing when it holds none.
std::optional<double> particleNumber(const pugi::xml_node& v, bool integer) {
    const char* text = v.child_value();
    while (std::isspace((unsigned char)*text)) ++text;
    if (!*text) return std::nullopt;
    char* end = nullptr;
    // Parsing stops at the first character that does not fit, and whatever is left other than
    // blanks refuses the value: "12.5" as an integer stops at the dot, while " 42 " gives 42. A
    // real too large for a double becomes infinite and is refused by the finite test.
    double d = integer ? double(std::strtoll(text, &end, 10)) : std::strtod(text, &end);
    while (std::isspace((unsigned char)*end)) ++end;
    if (*end || !std::isfinite(d)) return std::nullopt;
    return d;
}

// Checks every key of a particle file the game knows against its type and range; returns the
// picture it names: empty when it names none, nothing when the game refuses the name.
std::optional<std::string> checkParticleKeys(const std::string& file, const pugi::xml_node& dict,
                                             std::vector<std::string>& pr) {
    // The empty string stands for "no picture named yet". It has to stay distinct from nothing,
    // which means a refused name: the caller reports the first and stays silent on the second.
    std::optional<std::string> tex = "";
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
        const petal::ParticleKey* key = petal::findParticleKey(k.child_value());
        // A property list dict holds keys and values as alternating siblings, so the value is the
        // node right after its key. Unknown keys, and a key with nothing after it, are skipped.
        pugi::xml_node v = k.next_sibling();
        if (!key || !v) continue;
        const std::string name = key->name, type = v.name();
        bool ok = true;
        switch (key->type) {
            case petal::ParticleValue::Real:
            case petal::ParticleValue::Integer: {
                bool integer = key->type == petal::ParticleValue::Integer;
                // The element's name has to match the key's type as well: <real>3</real> under an
                // integer key counts as the wrong type, although 3 is whole.
                std::optional<double> d = type == (integer ? "integer" : "real") ? particleNumber(v, integer) : std::nullopt;
                ok = d && (integer || std::fabs(*d) <= 3.4e38);
                // Integers are compared as they are and reals as the float they become. A value of
                // the wrong type gets only the type message below, not a range message as well.
                if (ok && !key->range.contains(integer ? *d : asGameFloat(*d)))
                    pr.push_back(file + ": key " + name + " must lie in " + key->range.describe() +
                                 "; the game keeps its default");
                break;
            }
            case petal::ParticleValue::String:
                ok = type == "string";
                if (!ok) break;
                if (const char* problem = petal::packNameProblem(v.child_value())) {
                    pr.push_back(file + ": " + name + " \"" + v.child_value() + "\" " + problem +
                                 "; names must stay inside the pack");
                    // The refused name has just been reported; returning nothing keeps the caller
                    // from calling the same picture missing.
                    tex.reset();
                } else
                    tex = v.child_value();
                break;
            case petal::ParticleValue::Bool:
                // A property list writes a boolean as an empty element, so its name is the value.
                ok = type == "true" || type == "false";
                break;
        }
        if (!ok) pr.push_back(file + ": key " + name + " has a value of the wrong type; the game shows no particles");
    }
    return tex;
}

}  // namespace

// Reads a layout file into a tree. A fault of the file as a whole gives nothing, while faults of
// single nodes are added to pr and the tree is still returned. An unresolved name gives nothing
// without a message, so reporting a missing file is up to the caller.
std::optional<Layout> Pack::layout(const std::string& name, std::vector<std::string>& pr) const {
    std::string path = resolve(name);
    if (path.empty()) return std::nullopt;
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    // With exceptions turned off, broken JSON comes back as a discarded value, which the next line
    // tests.
    json doc = json::parse(ss.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        pr.push_back(name + ": not a layout file (the JSON does not parse)");
        return std::nullopt;
    }
    if (!doc.contains("format") || doc["format"] != "mivo-layout") {
        pr.push_back(name + ": not a layout file (format is not \"mivo-layout\")");
        return std::nullopt;
    }
    if (!doc.contains("version") || !doc["version"].is_number_integer() || doc["version"].get<int>() > 1) {
        pr.push_back(name + ": unsupported layout version");
        return std::nullopt;
    }
    if (!doc.contains("root")) {
        pr.push_back(name + ": layout has no root");
        return std::nullopt;
    }
    Layout l;
    parseNode(doc["root"], l.root, name, doc["root"].value("name", std::string("root")), pr);
    linkParents(l.root);
    // A timeline that is not an object counts as none, and hasTimeline keeps its default.
    if (doc.contains("timeline") && doc["timeline"].is_object()) {
        l.hasTimeline = true;
        checkTimelineNumbers(name, doc["timeline"], pr);
        if (doc["timeline"].contains("tracks") && doc["timeline"]["tracks"].is_array())
            for (const json& t : doc["timeline"]["tracks"])
                if (t.is_object() && t.contains("target") && t["target"].is_string())
                    l.trackTargets.push_back(t["target"].get<std::string>());
    }
    return l;
}

// A size written in the layout wins; otherwise a sprite takes the pixel size of its picture, and
// everything else is 0 by 0. The picture is decoded on each such call, outside the cache of Ctx.
std::pair<double, double> contentSize(const Pack& pack, const LNode& n) {
    if (n.size) return *n.size;
    if (n.kind == "sprite") {
        std::string p = pack.resolve(n.picture);
        if (!p.empty())
            if (auto pic = loadPicture(p)) return {pic->w, pic->h};
    }
    return {0, 0};
}

// The first name of the path may lie at any depth; the ones after it must each be a direct child
// of the node before. For "tool/tool2" the "tool" nearest the root is taken and its child looked
// up. There is no second try with another "tool" if that child is absent. The root's own name is
// not matched, and an empty path gives the root.
const LNode* findPath(const LNode& root, const std::string& path) {
    std::vector<std::string> segs;
    std::stringstream ss(path);
    for (std::string s; std::getline(ss, s, '/');) segs.push_back(s);
    if (segs.empty()) return &root;
    std::deque<const LNode*> q{&root};
    const LNode* cur = nullptr;
    // Breadth first: children wait in the queue until their parent's level is done, so a shallow
    // match wins over a deep one.
    while (!q.empty() && !cur) {
        const LNode* n = q.front();
        q.pop_front();
        for (const LNode& c : n->children) {
            if (c.name == segs[0]) {
                cur = &c;
                break;
            }
            q.push_back(&c);
        }
    }
    for (size_t i = 1; cur && i < segs.size(); ++i) cur = child(*cur, segs[i]);
    return cur;
}

// Returns the problems in the order they were first found, without repeats; an empty list means
// that the checks found nothing.
std::vector<std::string> lintPack(const std::string& dir) {
    std::vector<std::string> pr;
    if (!fs::is_directory(dir)) return {dir + ": not a folder"};
    Pack pack(dir);
    Ctx cx{pack, pr, {}, {}};

    // Every file the game names: present and decodable.
    for (const art::RequiredFile& f : art::requiredFiles()) {
        std::string p = pack.resolve(f.name);
        const char* kind = f.kind == art::FileKind::Picture ? "picture" : f.kind == art::FileKind::Layout ? "layout"
                           : f.kind == art::FileKind::Particle ? "particle file" : "sound";
        if (p.empty()) {
            pr.push_back(f.name + ": missing " + kind);
            continue;
        }
        switch (f.kind) {
            case art::FileKind::Picture:
                if (!cx.picture(f.name)) pr.push_back(f.name + ": picture cannot be decoded (not a valid PNG)");
                break;
            case art::FileKind::Layout: {
                // Parsed with pr rather than through cx.layout, so the messages are kept. The
                // entry then serves every later lookup.
                auto it = cx.layouts.emplace(f.name, pack.layout(f.name, pr)).first;
                if (it->second) {
                    // Has to come before checkReferences, whose messages use nodePath and so the
                    // parent pointers.
                    linkParents(it->second->root);
                    checkReferences(cx, f.name, it->second->root);
                }
                break;
            }
            case art::FileKind::Particle: {
                pugi::xml_document doc;
                pugi::xml_node d;
                // The chain needs no tests in between: in pugixml, asking an empty node for a
                // child gives an empty node, so any missing step ends in the one test below.
                if (doc.load_file(p.c_str())) d = doc.child("plist").child("dict");
                if (!d) {
                    pr.push_back(f.name + ": particle file is not a property list with a dict");
                    break;
                }
                std::optional<std::string> tex = checkParticleKeys(f.name, d, pr);
                if (tex && tex->empty())
                    pr.push_back(f.name + ": particle file names no textureFileName");
                else if (tex && !cx.picture(*tex))
                    pr.push_back(f.name + ": particle picture " + *tex + " is missing or cannot be decoded");
                break;
            }
            case art::FileKind::Sound:
                if (!validMp3(p)) pr.push_back(f.name + ": sound is not an MP3 file");
                break;
        }
    }

    // Node names and structure.
    for (const art::LayoutSpec& s : art::layoutSpecs()) {
        const Layout* l = cx.layout(s.file);
        if (!l) continue;
        for (const std::string& path : s.nodes)
            if (!findPath(l->root, path)) pr.push_back(s.file + ": missing node " + path);
    }
    for (const art::TraySpec& t : art::traySpecs()) checkTray(cx, t);
    for (const art::SlotSpec& s : art::slotSpecs()) {
        const Layout* l = cx.layout(s.file);
        const LNode* c = l ? findPath(l->root, s.container) : nullptr;
        if (!c) continue;
        if ((int)c->children.size() < s.minSlots)
            pr.push_back(s.file + ": " + s.container + " holds " + std::to_string(c->children.size()) +
                         " app slots, expected at least " + std::to_string(s.minSlots));
        for (const LNode& slot : c->children) {
            const LNode* n = child(slot, "name");
            if (!n || n->kind != "text")
                pr.push_back(s.file + ": app slot " + nodePath(slot) + " has no text child \"name\"");
        }
    }
    // The exit wall finds the spinner that stands for a slot by the slot's tag.
    if (const Layout* l = cx.layout("apps/tuichu_shu.csb")) {
        if (const LNode* g = findPath(l->root, "gengduo")) {
            std::set<int> tags;
            // The insert fails for a tag already taken, so it is the later slot that gets named:
            // with tags 1, 2, 2 the message is about the third.
            for (const LNode& slot : g->children)
                if (!tags.insert(slot.tag).second)
                    pr.push_back("apps/tuichu_shu.csb: app slot " + nodePath(slot) + " has the tag " +
                                 std::to_string(slot.tag) + " of another slot; each slot needs a tag of its own");
        }
    }
    if (const Layout* l = cx.layout("apps/add_more_anim_node.csb")) {
        const LNode* r = findPath(l->root, "root");
        const LNode* names = findPath(l->root, "name_root");
        if (r && names) {
            if (r->children.size() < 3) pr.push_back("apps/add_more_anim_node.csb: \"root\" holds fewer than 3 slots");
            for (const LNode& slot : r->children) {
                bool found = false;
                // The two lists are matched by tag and not by position, so their orders may
                // differ. A node with the right tag that is not a text does not count.
                for (const LNode& t : names->children) found |= t.tag == slot.tag && t.kind == "text";
                if (!found)
                    pr.push_back("apps/add_more_anim_node.csb: slot " + nodePath(slot) + " (tag " +
                                 std::to_string(slot.tag) + ") has no text in \"name_root\" with the same tag");
            }
        }
    }
    if (const Layout* l = cx.layout("yinsizhengce/yinsizhengce_shuping.csb"))
        if (const LNode* g = findPath(l->root, "yinsizhengce")) {
            bool one = false;
            for (const LNode& c : g->children) one |= c.tag == 1;
            if (!one) pr.push_back("yinsizhengce/yinsizhengce_shuping.csb: no child of \"yinsizhengce\" has tag 1");
        }
    for (const art::DrawOrderSpec& s : art::drawOrderSpecs()) {
        const Layout* l = cx.layout(s.file);
        // Pairs compare by z and then by index, and the smaller is drawn first. With under at (0,
        // 4), a node at (0, 2) is reported and one at (1, 0) is not, since its z decides.
        if (!l) continue;
        // Drawing order of the root's children: z first, then the order in the file.
        auto rank = [&](const std::string& name) -> std::optional<std::pair<int, size_t>> {
            for (size_t i = 0; i < l->root.children.size(); ++i)
                if (l->root.children[i].name == name) return std::make_pair(l->root.children[i].z, i);
            return std::nullopt;
        };
        auto under = rank(s.under);
        if (!under) continue;  // a missing node is reported by the node check
        for (const std::string& name : s.over)
            if (auto over = rank(name); over && *over < *under)
                pr.push_back(s.file + ": " + name + " is drawn under " + s.under + "; it must be drawn over it");
    }
    for (const art::PositionSpec& s : art::positionSpecs()) {
        const Layout* l = cx.layout(s.file);
        // Uses child and not findPath, because the position is compared as written, with no
        // parent's position added.
        const LNode* n = l ? child(l->root, s.node) : nullptr;
        if (!l) continue;
        if (!n)
            pr.push_back(s.file + ": " + s.node + " must be a direct child of the root");
        else if (std::fabs(n->pos[0] - s.x) > 0.05 || std::fabs(n->pos[1] - s.y) > 0.05)
            pr.push_back(s.file + ": " + s.node + " lies at (" + fmt(n->pos[0]) + ", " + fmt(n->pos[1]) +
                         "), expected (" + fmt(s.x) + ", " + fmt(s.y) + ")");
    }
    for (const std::string& file : art::timelineLayouts()) {
        const Layout* l = cx.layout(file);
        if (!l) continue;
        if (!l->hasTimeline) pr.push_back(file + ": has no animation timeline");
        // A target is matched against the end of a node's full path, so it may leave out the
        // leading parts: "tool/tool1" fits "root/tool/tool1". The recursion stops at the first
        // node that fits.
        std::function<bool(const LNode&, const std::string&)> ends = [&](const LNode& n, const std::string& t) {
            std::string p = nodePath(n);
            if (p.size() >= t.size() && p.compare(p.size() - t.size(), t.size(), t) == 0) return true;
            for (const LNode& c : n.children)
                if (ends(c, t)) return true;
            return false;
        };
        for (const std::string& t : l->trackTargets)
            if (!ends(l->root, t)) pr.push_back(file + ": timeline target " + t + " names no node");
    }
    {
        const art::FaceCaptureSpec& fc = art::faceCaptureSpec();
        const Layout* l = cx.layout(fc.sourceLayout);
        const LNode* face = l ? findPath(l->root, fc.sourceNode) : nullptr;
        if (face) {
            auto [fw, fh] = contentSize(pack, *face);
            // An anchor that was left out is reported as well, even if the default were the
            // centre.
            if (!face->anchor || face->anchor->first != 0.5 || face->anchor->second != 0.5)
                pr.push_back(fc.sourceLayout + ": " + fc.sourceNode + " must have anchor (0.5, 0.5)");
            for (const auto& [file, path] : fc.targets) {
                const Layout* t = cx.layout(file);
                const LNode* n = t ? findPath(t->root, path) : nullptr;
                if (!n) continue;
                auto [tw, th] = contentSize(pack, *n);
                // Sizes are tested before the ratios, which divide by the heights. The ratios may
                // differ by one percent: for a 300x400 source the ratio is 0.75 and the slack
                // 0.0075, so 150x201 (about 0.746) passes and 150x210 (about 0.714) does not.
                if (fw <= 0 || fh <= 0 || tw <= 0 || th <= 0)
                    pr.push_back(file + ": " + path + " and " + fc.sourceLayout + " " + fc.sourceNode +
                                 " need a content size");
                else if (std::fabs(fw / fh - tw / th) > 0.01 * (fw / fh))
                    pr.push_back(file + ": " + path + " is " + fmt(tw) + "x" + fmt(th) + ", not the aspect ratio of " +
                                 fc.sourceLayout + " " + fc.sourceNode + " (" + fmt(fw) + "x" + fmt(fh) + ")");
            }
        }
    }

    // Painting pictures.
    for (const art::PaintRow& row : art::paintRows()) {
        // When the init picture cannot be loaded, the comparisons with it are skipped for this
        // row, but the node is still looked up and has to be a sprite.
        const Picture* init = cx.picture(row.init);
        if (const Layout* l = cx.layout(row.layout)) {
            const LNode* n = findPath(l->root, row.sprite);
            if (!n)
                ;  // reported with the node names
            else if (n->kind != "sprite")
                pr.push_back(row.layout + ": " + row.sprite + " must be a sprite (it is painted on)");
            else if (init) {
                // The size may come from the layout file as a fraction, so it is rounded to whole
                // pixels first: 119.6 matches a picture 120 wide.
                auto [w, h] = contentSize(pack, *n);
                if (std::lround(w) != init->w || std::lround(h) != init->h)
                    pr.push_back(row.layout + ": " + row.sprite + " has content size " + fmt(w) + "x" + fmt(h) +
                                 ", but its init picture " + row.init + " is " + sz(init->w, init->h));
                if (n->scale[0] != 1 || n->scale[1] != 1)
                    pr.push_back(row.layout + ": " + row.sprite + " is scaled; scale its parent, never the part");
            }
        }
        // A row may list a draw picture more than once; each is compared once per row. The
        // transparency test runs only for makeup rows, and only when the sizes agree.
        std::set<std::string> seen;
        for (const std::string& d : row.draws) {
            if (!seen.insert(d).second) continue;
            const Picture* p = cx.picture(d);
            if (!p || !init) continue;
            if (p->w != init->w || p->h != init->h)
                pr.push_back(d + ": draw picture is " + sz(p->w, p->h) + ", its init picture " + row.init + " is " +
                             sz(init->w, init->h));
            else if (row.makeup && !transparentOutside(*p))
                pr.push_back(d + ": makeup draw picture is not transparent outside its part");
        }
    }
    // Several tools paint one part: say each problem once.
    std::vector<std::string> unique;
    std::set<std::string> said;
    // The set keeps a copy of each line, so the original can be moved out, and going through pr in
    // order keeps the order of the report.
    for (std::string& p : pr)
        if (said.insert(p).second) unique.push_back(std::move(p));
    return unique;
}

// True when the outermost row and column on each side have alpha 0 throughout. It needs a picture
// at least one pixel wide and high, which lintWarnings tests before calling.
bool edgesClear(const Picture& p) {
    auto clear = [&](int x, int y) { return p.rgba[(size_t(y) * p.w + x) * 4 + 3] == 0; };
    for (int x = 0; x < p.w; ++x)
        if (!clear(x, 0) || !clear(x, p.h - 1)) return false;
    for (int y = 0; y < p.h; ++y)
        if (!clear(0, y) || !clear(p.w - 1, y)) return false;
    return true;
}

// Collects hints about pictures whose drawing touches the border. There is no message for a
// missing folder here: its names do not resolve, so the list comes back empty.
std::vector<std::string> lintWarnings(const std::string& dir) {
    const Pack pack(dir);
    std::vector<std::string> out;
    std::set<std::string> checked;
    auto check = [&](const std::string& name, const std::string& shownBy) {
        // The first mention of a name decides the wording: a picture already checked from one of
        // the two lists is not reported again with the node that shows it.
        if (!checked.insert(name).second) return;
        const std::string path = pack.resolve(name);
        if (path.empty()) return;  // reported as a problem by lintPack
        std::optional<Picture> pic = loadPicture(path);
        if (pic && pic->w > 0 && pic->h > 0 && !edgesClear(*pic))
            out.push_back("warning: " + name + shownBy + ": the drawing reaches the picture's edge and looks cut flat");
    };
    for (const std::string& name : art::cutoutPictures()) check(name, "");
    for (const std::string& name : art::overlayPictures()) check(name, "");
    std::map<std::string, std::optional<Layout>> layouts;
    for (const art::OverlayNode& o : art::overlayNodes()) {
        auto it = layouts.find(o.layout);
        if (it == layouts.end()) {
            std::vector<std::string> ignored;  // a broken layout is a problem of lintPack
            // The parent pointers are not set again after this move, which is enough for findPath,
            // since it only goes downwards. Using nodePath on these trees would need linkParents
            // first.
            it = layouts.emplace(o.layout, pack.layout(o.layout, ignored)).first;
        }
        const LNode* n = it->second ? findPath(it->second->root, o.node) : nullptr;
        if (n && !n->picture.empty()) check(n->picture, " (shown by " + o.layout + " " + o.node + ")");
    }
    return out;
}

}  // namespace mivo::lint

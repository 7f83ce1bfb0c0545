// Parsing of layout files (JSON, see docs/layout-format.md) into LayoutDocument. Every problem is
// logged with the file, the node's name path and the reason; nothing here throws to the caller.
#include "ui/LayoutReader.h"

#include <cmath>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/Log.h"
#include "core/PackName.h"
#include "ui/LayoutRanges.h"

namespace petal {

namespace {

using json = nlohmann::json;
namespace range = layout_range;

constexpr const char* kTag = "layout";

// Turns the text of one layout file into a LayoutDocument. parseDocument checks the size, the JSON
// and the header, then parseNode and parseChildren call each other down the tree, and
// parseTimeline runs parseTrack over the tracks. Failures are scaled to the damage: a bad member
// costs that member, a bad node costs its subtree, a bad track costs that track, and a bad header
// or root costs the whole document.
class Parser {
public:
    explicit Parser(const std::string& file) : file_(file) {}

    std::optional<LayoutDocument> parseDocument(const std::string& text);

private:
    // The reason often carries text taken from the file, so it is passed as an argument to "%s"
    // and not as the format itself; a percent sign in a node name is then printed as it stands.
    void nodeError(const std::string& path, const std::string& reason) {
        logError(kTag, "%s: %s: %s", file_.c_str(), path.c_str(), reason.c_str());
    }
    // The message promises that the default was kept, so a caller must report before it has
    // written anything to its output. A bad "z" on root/di reads: root/di: member "z" must be a
    // 32-bit integer; default kept.
    void memberError(const std::string& path, const char* member, const std::string& expected) {
        nodeError(path, std::string("member \"") + member + "\" " + expected + "; default kept");
    }
    // `each` is set for pairs, where the range holds for both numbers separately.
    void rangeError(const std::string& path, const char* member, const NumberRange& r, bool each = false) {
        memberError(path, member, "must lie in " + r.describe() + (each ? " (each number)" : ""));
    }
    void fileError(const std::string& reason) { logError(kTag, "%s: %s", file_.c_str(), reason.c_str()); }

    // Returns false when the node is to be dropped. `out` may be partly filled by then (its path
    // is set first), so callers discard it on false.
    bool parseNode(const json& j, const std::string& path, int depth, LayoutNodeDesc& out);
    void parseChildren(const json& j, const std::string& path, int depth, LayoutNodeDesc& out);
    std::optional<TimelineDesc> parseTimeline(const json& j);
    bool parseTrack(const json& j, size_t index, TimelineTrackDesc& out);

    // Member readers: absent members leave `out` alone and return true; a member of the wrong type is
    // logged and leaves `out` alone too.
    void readString(const json& obj, const char* key, const std::string& path, std::string& out);
    void readBool(const json& obj, const char* key, const std::string& path, bool& out);
    void readInt(const json& obj, const char* key, const std::string& path, int& out);
    // Numbers outside their range are logged and leave `out` alone too.
    void readNumber(const json& obj, const char* key, const std::string& path, const NumberRange& r, float& out);
    void readByte(const json& obj, const char* key, const std::string& path, uint8_t& out);
    void readPair(const json& obj, const char* key, const std::string& path, const NumberRange& r, float out[2]);
    void readOptionalPair(const json& obj, const char* key, const std::string& path, const NumberRange& r,
                          std::optional<std::array<float, 2>>& out);
    void readScale(const json& obj, const char* key, const std::string& path, float out[2]);
    // A name of another file of the pack: refused (logged, `out` left alone) when it could leave the pack.
    void readPackName(const json& obj, const char* key, const std::string& path, const char* what, std::string& out);
    void readColor(const json& obj, const char* key, const std::string& path, uint8_t out[3]);

    // A reference, not a copy: the string given to the constructor has to outlive the parser.
    const std::string& file_;
};

// Refuses a double beyond the float range before the cast, since converting such a value is
// undefined behaviour. `out` is written on success alone, and readScale and parseTrack rely on
// that when they try a number first and a pair second.
bool toFloat(const json& v, float& out) {
    if (!v.is_number()) return false;
    double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
}

bool toInt(const json& v, int& out) {
    if (v.is_number_integer()) {
        // The JSON library stores non-negative integers as unsigned, so these are compared as
        // uint64_t. Read as int64_t, 18446744073709551615 would turn into -1 and pass the range
        // check below.
        if (v.is_number_unsigned()) {
            auto u = v.get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
            out = static_cast<int>(u);
            return true;
        }
        auto i = v.get<int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
        out = static_cast<int>(i);
        return true;
    }
    if (v.is_number_float()) {  // 3.0 written by a generator that only knows doubles
        double d = v.get<double>();
        // All the tests come before the cast, which is undefined for a value an int cannot hold.
        // 3.0 gives 3; 3.5 fails the floor test; an integer too long for 64 bits is stored by the
        // library as a double and fails the bounds here.
        if (!std::isfinite(d) || d != std::floor(d) || d < std::numeric_limits<int>::min() ||
            d > std::numeric_limits<int>::max())
            return false;
        out = static_cast<int>(d);
        return true;
    }
    return false;
}

bool toPair(const json& v, float out[2]) {
    if (!v.is_array() || v.size() != 2) return false;
    // Both numbers go through locals so that [5, "x"] leaves `out` whole instead of changing its
    // first half.
    float a, b;
    if (!toFloat(v[0], a) || !toFloat(v[1], b)) return false;
    out[0] = a;
    out[1] = b;
    return true;
}

// Every float read from a file is the double of the JSON rounded once, so the range is checked on
// the float itself: a value that rounds onto a bound is inside.
bool inRange(const NumberRange& r, float v) { return r.contains(double(v)); }
// Both numbers must lie inside; one outside refuses the pair.
bool inRange(const NumberRange& r, const float v[2]) { return inRange(r, v[0]) && inRange(r, v[1]); }

// The value a table gives to `name`; false (and `out` untouched) when the table has no such name.
template <class E, size_t N>
bool byName(const std::pair<const char*, E> (&table)[N], const std::string& name, E& out) {
    // The match is exact and case-sensitive: "Sprite" does not find "sprite". The tables hold a
    // handful of entries, so a linear search is enough.
    for (const auto& [key, value] : table) {
        if (name == key) {
            out = value;
            return true;
        }
    }
    return false;
}

// Gives null for an absent key, and also when `obj` is not an object, because find() then returns
// end(). The pointer leads into the parsed JSON and is good while that document lives unchanged.
const json* member(const json& obj, const char* key) {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

void Parser::readString(const json& obj, const char* key, const std::string& path, std::string& out) {
    const json* v = member(obj, key);
    if (!v) return;
    // The type test has to come before get_ref, which throws on a value of another type. The
    // readers below follow the same order: absent, wrong type, out of range, and the assignment
    // last.
    if (!v->is_string()) return memberError(path, key, "must be a string");
    out = v->get_ref<const std::string&>();
}

void Parser::readBool(const json& obj, const char* key, const std::string& path, bool& out) {
    const json* v = member(obj, key);
    if (!v) return;
    if (!v->is_boolean()) return memberError(path, key, "must be true or false");
    out = v->get<bool>();
}

void Parser::readInt(const json& obj, const char* key, const std::string& path, int& out) {
    const json* v = member(obj, key);
    if (!v) return;
    int i;
    // An explicit null in the file is a present member of the wrong type, so it is logged here
    // rather than treated as absent.
    if (!toInt(*v, i)) return memberError(path, key, "must be a 32-bit integer");
    out = i;
}

void Parser::readNumber(const json& obj, const char* key, const std::string& path, const NumberRange& r,
                        float& out) {
    const json* v = member(obj, key);
    if (!v) return;
    float f;
    if (!toFloat(*v, f)) return memberError(path, key, "must be a number");
    // The type and the range are reported apart, so a log line tells "12" in quotes from a number
    // that is too large.
    if (!inRange(r, f)) return rangeError(path, key, r);
    out = f;
}

void Parser::readByte(const json& obj, const char* key, const std::string& path, uint8_t& out) {
    const json* v = member(obj, key);
    if (!v) return;
    int i;
    // The bounds are tested on the int, before narrowing; 256 cast straight to uint8_t would
    // become 0. Because toInt takes whole doubles, 128.0 is accepted and 128.5 is not.
    if (!toInt(*v, i) || i < 0 || i > 255) return memberError(path, key, "must be an integer 0-255");
    out = static_cast<uint8_t>(i);
}

void Parser::readPair(const json& obj, const char* key, const std::string& path, const NumberRange& r,
                      float out[2]) {
    const json* v = member(obj, key);
    if (!v) return;
    float p[2];
    if (!toPair(*v, p)) return memberError(path, key, "must be an array of two numbers");
    // The check sees the rounded floats. With positions up to 100000, where floats lie 0.0078125
    // apart, 100000.001 rounds to 100000 and is kept, while 100000.01 rounds to 100000.0078125 and
    // is refused.
    if (!inRange(r, p)) return rangeError(path, key, r, true);
    out[0] = p[0];
    out[1] = p[1];
}

// Like readPair, but `out` stays unset when the member is absent or refused, so whoever builds the
// node can still tell "use the kind's default" from a value written in the file.
void Parser::readOptionalPair(const json& obj, const char* key, const std::string& path, const NumberRange& r,
                              std::optional<std::array<float, 2>>& out) {
    const json* v = member(obj, key);
    if (!v) return;
    float p[2];
    if (!toPair(*v, p)) return memberError(path, key, "must be an array of two numbers");
    if (!inRange(r, p)) return rangeError(path, key, r, true);
    out = std::array<float, 2>{p[0], p[1]};
}

void Parser::readScale(const json& obj, const char* key, const std::string& path, float out[2]) {
    const json* v = member(obj, key);
    if (!v) return;
    float p[2];
    // A single number scales both axes: 2 gives (2, 2). For an array toFloat fails without
    // touching p, and toPair then fills both halves.
    if (toFloat(*v, p[0])) {
        p[1] = p[0];
    } else if (!toPair(*v, p)) {
        return memberError(path, key, "must be a number or an array of two numbers");
    }
    // For a single number both halves are equal, so the one pair check serves both forms.
    if (!inRange(range::kScale, p)) return rangeError(path, key, range::kScale, true);
    out[0] = p[0];
    out[1] = p[1];
}

void Parser::readPackName(const json& obj, const char* key, const std::string& path, const char* what,
                          std::string& out) {
    // Read into a local first, so that a refused name does not reach `out`. `what` is the word the
    // log uses for the file, such as "particle file".
    std::string name;
    readString(obj, key, path, name);
    if (const char* problem = packNameProblem(name)) {
        return nodeError(path, std::string(what) + " \"" + name + "\" " + problem +
                                   "; refused, a name must stay inside the pack");
    }
    out = std::move(name);
}

void Parser::readColor(const json& obj, const char* key, const std::string& path, uint8_t out[3]) {
    const json* v = member(obj, key);
    if (!v) return;
    uint8_t c[3];
    bool ok = v->is_array() && v->size() == 3;
    // The loop stops at the first bad component, and the length test in `ok` keeps the index
    // inside the array. Components collect in `c`, so [255, 0, 300] leaves the whole default
    // colour in place rather than two new parts and an old one.
    for (size_t i = 0; ok && i < 3; ++i) {
        int k;
        ok = toInt((*v)[i], k) && k >= 0 && k <= 255;
        if (ok) c[i] = static_cast<uint8_t>(k);
    }
    if (!ok) return memberError(path, key, "must be [r, g, b] with integers 0-255");
    out[0] = c[0];
    out[1] = c[1];
    out[2] = c[2];
}

bool Parser::parseNode(const json& j, const std::string& path, int depth, LayoutNodeDesc& out) {
    out.path = path;
    if (!j.is_object()) {
        nodeError(path, "a node must be a JSON object; node left out");
        return false;
    }
    // The kind is settled before any other member is read, since it decides which members apply.
    // Without a usable one the function returns before parseChildren, and the whole subtree is
    // dropped.
    const json* kind = member(j, "kind");
    if (!kind) {
        nodeError(path, "no \"kind\"; node left out with its children");
        return false;
    }
    if (!kind->is_string()) {
        nodeError(path, "\"kind\" must be a string; node left out with its children");
        return false;
    }
    const auto& k = kind->get_ref<const std::string&>();
    static const std::pair<const char*, LayoutNodeKind> kKinds[] = {
        {"node", LayoutNodeKind::Node},
        {"sprite", LayoutNodeKind::Sprite},
        {"text", LayoutNodeKind::Text},
        {"particle", LayoutNodeKind::Particle},
    };
    if (!byName(kKinds, k, out.kind)) {
        nodeError(path, "unknown kind \"" + k + "\"; node left out with its children");
        return false;
    }

    // Members shared by every kind. From here on a problem costs a member or some children, not
    // this node, and `out` already holds the defaults that a failed read leaves in place.
    readString(j, "name", path, out.name);
    readInt(j, "tag", path, out.tag);
    readPair(j, "position", path, range::kPosition, out.position);
    readOptionalPair(j, "anchor", path, range::kAnchor, out.anchor);
    readOptionalPair(j, "size", path, range::kSize, out.size);
    readScale(j, "scale", path, out.scale);
    readNumber(j, "rotation", path, range::kRotation, out.rotation);
    readByte(j, "opacity", path, out.opacity);
    readBool(j, "visible", path, out.visible);
    readColor(j, "color", path, out.color);
    readInt(j, "z", path, out.z);

    // Members that belong to another kind are not looked at, so a "text" on a sprite is ignored
    // without a log line.
    switch (out.kind) {
    case LayoutNodeKind::Sprite:
        readPackName(j, "picture", path, "picture", out.picture);
        readBool(j, "flip_x", path, out.flipX);
        readBool(j, "flip_y", path, out.flipY);
        break;
    case LayoutNodeKind::Text: {
        readString(j, "text", path, out.text);
        readNumber(j, "font_size", path, range::kFontSize, out.fontSize);
        readColor(j, "text_color", path, out.textColor);
        readNumber(j, "width", path, range::kSize, out.width);
        std::string align;
        readString(j, "align", path, align);
        // A wrong type has been logged by readString and leaves `align` empty, as an absent member
        // does; the test in the last branch keeps both from being reported as an unknown
        // alignment.
        if (align == "left") {
            out.align = LayoutTextAlign::Left;
        } else if (align == "center") {
            out.align = LayoutTextAlign::Center;
        } else if (align == "right") {
            out.align = LayoutTextAlign::Right;
        } else if (!align.empty()) {
            memberError(path, "align", "must be \"left\", \"center\" or \"right\"");
        }
        break;
    }
    case LayoutNodeKind::Particle: {
        const json* file = member(j, "file");
        // A missing or empty name gets its own message below. A member of the wrong type goes to
        // readPackName instead, so that its log line names the type.
        if (file && !(file->is_string() && file->get_ref<const std::string&>().empty())) {
            readPackName(j, "file", path, "particle file", out.file);  // logs a wrong type or a refused name
        } else {
            nodeError(path, "particle node without \"file\"; it stays empty");
        }
        break;
    }
    case LayoutNodeKind::Node:
        break;
    }

    // Any kind may have children. A failure among them is handled inside the call and does not
    // change the result for this node.
    parseChildren(j, path, depth, out);
    return true;
}

void Parser::parseChildren(const json& j, const std::string& path, int depth, LayoutNodeDesc& out) {
    const json* children = member(j, "children");
    if (!children) return;
    if (!children->is_array()) return memberError(path, "children", "must be an array of nodes");
    // Tested before the depth, so an empty array at the deepest level is accepted without a log
    // line.
    if (children->empty()) return;
    // The root is at depth 0, so with a limit of 64 a node at depth 64 is kept and its children
    // are not. This also bounds the recursion between parseNode and this function.
    if (depth + 1 > LayoutReader::kMaxDepth) {
        nodeError(path, "children nested deeper than " + std::to_string(LayoutReader::kMaxDepth) +
                            " levels; children left out");
        return;
    }
    out.children.reserve(children->size());
    size_t index = 0;
    for (const json& c : *children) {
        std::string childName;
        // The name is looked at ahead of parseNode because the child's path is needed for its
        // error messages. A name of the wrong type is passed over here and logged when parseNode
        // reads it.
        if (c.is_object()) {
            const json* n = member(c, "name");
            if (n && n->is_string()) childName = n->get_ref<const std::string&>();
        }
        std::string childPath = path + "/" + (childName.empty() ? "#" + std::to_string(index) : childName);
        LayoutNodeDesc child;
        if (parseNode(c, childPath, depth + 1, child)) out.children.push_back(std::move(child));
        // Counts rejected children too, so "#2" means the third entry in the file even when an
        // earlier one was left out of the result.
        ++index;
    }
}

// Stricter than node parsing: one bad key rejects the whole track, apart from an unknown "ease".
// On false `out` may hold some keys, and the caller throws it away.
bool Parser::parseTrack(const json& j, size_t index, TimelineTrackDesc& out) {
    std::string where = "timeline track " + std::to_string(index);
    // Returns false so that a check can log and leave in one statement. It captures `where` by
    // reference, so once the target is known the later messages show it, as in "timeline track 0
    // (root/di)".
    auto trackError = [&](const std::string& reason) {
        logError(kTag, "%s: %s: %s; track left out", file_.c_str(), where.c_str(), reason.c_str());
        return false;
    };
    if (!j.is_object()) return trackError("a track must be a JSON object");
    const json* target = member(j, "target");
    if (!target || !target->is_string() || target->get_ref<const std::string&>().empty())
        return trackError("\"target\" must be a non-empty name path");
    out.target = target->get_ref<const std::string&>();
    where += " (" + out.target + ")";

    const json* prop = member(j, "property");
    if (!prop || !prop->is_string()) return trackError("\"property\" must be a string");
    const auto& p = prop->get_ref<const std::string&>();
    static const std::pair<const char*, TimelineProperty> kProperties[] = {
        {"position", TimelineProperty::Position},
        {"scale", TimelineProperty::Scale},
        {"rotation", TimelineProperty::Rotation},
        {"opacity", TimelineProperty::Opacity},
    };
    if (!byName(kProperties, p, out.property)) return trackError("unknown property \"" + p + "\"");

    const json* keys = member(j, "keys");
    if (!keys || !keys->is_array() || keys->empty()) return trackError("\"keys\" must be a non-empty array");
    // Times start at 0, so -1 lets the first key pass whatever its time.
    float lastT = -1;
    for (size_t i = 0; i < keys->size(); ++i) {
        const json& kj = (*keys)[i];
        std::string keyWhere = "key " + std::to_string(i);
        if (!kj.is_object()) return trackError(keyWhere + " must be a JSON object");
        TimelineKeyDesc key;
        const json* t = member(kj, "t");
        if (!t || !toFloat(*t, key.t) || !inRange(range::kTime, key.t))
            return trackError(keyWhere + ": \"t\" must be a number in " + range::kTime.describe());
        // Equal times are allowed: 0, 1, 1, 2 passes, while 0, 2, 1 rejects the track.
        // parseTimeline depends on this order when it takes the last key's time as the greatest.
        if (key.t < lastT) return trackError(keyWhere + ": keys must be sorted by \"t\"");
        lastT = key.t;
        const json* v = member(kj, "value");
        if (!v) return trackError(keyWhere + ": no \"value\"");
        bool ok = false;
        // The property fixes the shape of "value", which is why it is parsed before the keys.
        switch (out.property) {
        case TimelineProperty::Position:
            ok = toPair(*v, key.value) && inRange(range::kPosition, key.value);
            if (!ok) return trackError(keyWhere + ": \"value\" must be [x, y], each in " + range::kPosition.describe());
            break;
        case TimelineProperty::Scale:
            // Same two forms as a node's "scale": 1.5 becomes (1.5, 1.5), and an array supplies
            // both numbers.
            ok = toFloat(*v, key.value[0]);
            if (ok) {
                key.value[1] = key.value[0];
            } else {
                ok = toPair(*v, key.value);
            }
            ok = ok && inRange(range::kScale, key.value);
            if (!ok)
                return trackError(keyWhere + ": \"value\" must be a number or [sx, sy], each in " +
                                  range::kScale.describe());
            break;
        case TimelineProperty::Rotation:
            ok = toFloat(*v, key.value[0]) && inRange(range::kRotation, key.value[0]);
            if (!ok) return trackError(keyWhere + ": \"value\" must be a number in " + range::kRotation.describe());
            break;
        case TimelineProperty::Opacity:
            // Fractions are accepted here, so 127.5 is a valid key value, although a node's own
            // "opacity" must be an integer.
            ok = toFloat(*v, key.value[0]) && inRange(range::kOpacity, key.value[0]);
            if (!ok) return trackError(keyWhere + ": \"value\" must be a number in " + range::kOpacity.describe());
            break;
        }
        if (const json* e = member(kj, "ease")) {
            // A value that is not a string becomes an empty name, matches none of the curves and
            // ends in the same log line as an unknown one; the key stays linear.
            std::string name = e->is_string() ? e->get<std::string>() : std::string();
            if (name == "linear") {
                key.ease = TimelineEase::Linear;
            } else if (name == "ease_in") {
                key.ease = TimelineEase::EaseIn;
            } else if (name == "ease_out") {
                key.ease = TimelineEase::EaseOut;
            } else if (name == "ease_in_out") {
                key.ease = TimelineEase::EaseInOut;
            } else if (name == "back_in") {
                key.ease = TimelineEase::BackIn;
            } else if (name == "back_out") {
                key.ease = TimelineEase::BackOut;
            } else {
                logError(kTag, "%s: %s: %s: unknown \"ease\"; linear used", file_.c_str(), where.c_str(),
                         keyWhere.c_str());
            }
        }
        out.keys.push_back(key);
    }
    return true;
}

// Gives nothing only when the value is not an object. Bad tracks or a bad duration still yield a
// timeline, possibly one without tracks.
std::optional<TimelineDesc> Parser::parseTimeline(const json& j) {
    if (!j.is_object()) {
        fileError("\"timeline\" must be a JSON object; no timeline");
        return std::nullopt;
    }
    TimelineDesc tl;
    float lastKey = 0;
    if (const json* tracks = member(j, "tracks")) {
        if (!tracks->is_array()) {
            fileError("\"timeline\".\"tracks\" must be an array; no tracks");
        } else {
            for (size_t i = 0; i < tracks->size(); ++i) {
                TimelineTrackDesc track;
                if (!parseTrack((*tracks)[i], i, track)) continue;
                // Keys are sorted and there is at least one, so back() exists and is the track's
                // latest. Tracks ending at 1.5 and 2 give 2; a rejected track has no part in this.
                lastKey = std::max(lastKey, track.keys.back().t);
                tl.tracks.push_back(std::move(track));
            }
        }
    }
    // The fallback is set first and replaced only by a valid "duration". With no tracks and no
    // duration the result is 0.
    tl.duration = lastKey;
    if (const json* d = member(j, "duration")) {
        float duration;
        if (toFloat(*d, duration) && inRange(range::kTime, duration)) {
            tl.duration = duration;
        } else {
            fileError("\"timeline\".\"duration\" must be a number in " + range::kTime.describe() +
                      "; the last key's time used");
        }
    }
    return tl;
}

std::optional<LayoutDocument> Parser::parseDocument(const std::string& text) {
    // Checked before parsing, so an oversized text costs no parsing time or memory. A text of
    // exactly the limit is accepted.
    if (text.size() > LayoutReader::kMaxFileSize) {
        fileError("file larger than " + std::to_string(LayoutReader::kMaxFileSize) + " bytes");
        return std::nullopt;
    }
    json j;
    try {
        j = json::parse(text);
    } catch (const json::exception& e) {
        // The library reports syntax errors, and numbers too large for a double such as 1e999, by
        // throwing; catching its base exception turns these into a log line and an empty result.
        fileError(std::string("not valid JSON: ") + e.what());
        return std::nullopt;
    }
    if (!j.is_object()) {
        fileError("the top level must be a JSON object");
        return std::nullopt;
    }
    const json* format = member(j, "format");
    // The format is checked before the version, so JSON of some other sort is reported as such and
    // not as having a bad version.
    if (!format || !format->is_string() || format->get_ref<const std::string&>() != "mivo-layout") {
        fileError("\"format\" is not \"mivo-layout\"");
        return std::nullopt;
    }
    LayoutDocument doc;
    const json* version = member(j, "version");
    // Required even though the field defaults to 1: a file without "version" is refused. Zero and
    // negative numbers are refused too, and 1.0 counts as 1.
    if (!version || !toInt(*version, doc.version) || doc.version < 1) {
        fileError("\"version\" must be a positive integer");
        return std::nullopt;
    }
    if (doc.version > LayoutReader::kFormatVersion) {
        fileError("version " + std::to_string(doc.version) + " is newer than this reader (" +
                  std::to_string(LayoutReader::kFormatVersion) + ")");
        return std::nullopt;
    }
    // Optional, and a bad value is logged and dropped without failing the load.
    if (const json* ds = member(j, "design_size")) {
        float p[2];
        if (toPair(*ds, p) && inRange(range::kDesignSize, p)) {
            doc.designSize = std::array<float, 2>{p[0], p[1]};
        } else {
            fileError("\"design_size\" must be [w, h], each in " + range::kDesignSize.describe() + "; ignored");
        }
    }
    const json* root = member(j, "root");
    if (!root) {
        fileError("no \"root\"");
        return std::nullopt;
    }
    std::string rootPath;
    if (root->is_object()) {
        const json* n = member(*root, "name");
        if (n && n->is_string()) rootPath = n->get_ref<const std::string&>();
    }
    if (rootPath.empty()) rootPath = "#root";
    // The root has no parent to be left out of, so an unusable root ends the whole parse.
    if (!parseNode(*root, rootPath, 0, doc.root)) {
        fileError("the root node is unusable; nothing loaded");
        return std::nullopt;
    }
    // Done last, and its failure does not fail the document: the nodes load without a timeline.
    if (const json* tl = member(j, "timeline")) doc.timeline = parseTimeline(*tl);
    return doc;
}

}  // namespace

// A fresh parser for each call, so calls share no parser state. It refers to `fileForLogs` for the
// length of the call, and the returned document owns copies of its strings.
std::optional<LayoutDocument> LayoutReader::parse(const std::string& text, const std::string& fileForLogs) {
    Parser parser(fileForLogs);
    return parser.parseDocument(text);
}

}  // namespace petal

// Every layout file of the pack, in the JSON layout format (docs/layout-format.md).
#include "Layouts.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "ArtContract.h"
#include "Geometry.h"

namespace mivo::artgen {

using J = nlohmann::ordered_json;
using namespace geo;
using art::kDialogW;
using art::kDialogH;
using art::kStageW;
using art::kStageH;
using art::kTrayPageWidth;

namespace {

// Rounds to two decimals, halves away from zero, so computed coordinates stay short in the files:
// 114.857 becomes 114.86.
double r2(double v) { return std::round(v * 100.0) / 100.0; }

// The position key is left out only when both coordinates are exactly zero; node("gengduo", 0,
// 180) still writes both. J is an ordered JSON type, so keys reach the file in the order they are
// assigned here.
J node(const std::string& name, double x = 0, double y = 0) {
    J j;
    j["kind"] = "node";
    j["name"] = name;
    if (x != 0 || y != 0) j["position"] = {r2(x), r2(y)};
    return j;
}

// Unlike node(), this writes the position even at 0, 0. No anchor is written; the coordinates in
// this file treat the point as the picture's centre.
J sprite(const std::string& name, const std::string& pic, double x, double y) {
    J j;
    j["kind"] = "sprite";
    j["name"] = name;
    j["picture"] = pic;
    j["position"] = {r2(x), r2(y)};
    return j;
}

// Anchored at its centre unless the caller overwrites "anchor" on the result. A width of zero or
// less leaves the key out.
J text(const std::string& name, const std::string& t, double x, double y, double size, uint32_t rgb, double width = 0,
       const char* align = "center") {
    J j;
    j["kind"] = "text";
    j["name"] = name;
    j["text"] = t;
    j["position"] = {r2(x), r2(y)};
    j["anchor"] = {0.5, 0.5};
    j["font_size"] = size;
    // Splits a packed 0xRRGGBB value into three numbers from 0 to 255: 0x5a3a50 gives 90, 58, 80.
    j["text_color"] = {(rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255};
    if (width > 0) j["width"] = width;
    j["align"] = align;
    return j;
}

// Edits the node in place and returns the same node, so calls can be nested, as in scale(tag(k,
// 40), 0.85), before the result goes to add().
J& tag(J& j, int t) {
    j["tag"] = t;
    return j;
}
J& scale(J& j, double s) {
    j["scale"] = r2(s);
    return j;
}
// For a named node: it is changed in place and returned by reference.
J& hidden(J& j) {
    j["visible"] = false;
    return j;
}
// For a temporary such as J(sprite(...)). It returns by value, because a reference to the
// temporary would dangle once the full expression ends.
J hidden(J&& j) {
    j["visible"] = false;
    return std::move(j);
}
// The child is taken by value, so a named node passed in is copied: later changes to the caller's
// variable do not reach the tree, and a node must be complete before it is added. The first push
// turns the absent "children" into an array. The returned reference lasts only until the next
// child is added to the same parent, since the array may move.
J& add(J& parent, J child) {
    parent["children"].push_back(std::move(child));
    return parent["children"].back();
}

// The size does more than describe the root: write() compares its width with kDialogW to choose
// the design size of the document.
J root(const std::string& name, double w, double h) {
    J j = node(name);
    j["size"] = {w, h};
    return j;
}

// Wraps a finished tree in the document header and writes it out. The stream does not create
// folders, so dir and a subfolder such as "apps" must exist beforehand. The timeline is null by
// default and then leaves no key in the file.
void write(const std::string& dir, const std::string& file, const J& rootNode, const J& timeline = J()) {
    J doc;
    doc["format"] = "mivo-layout";
    doc["version"] = 1;
    // The contains() test has to come first, because the tree is const here and reading a missing
    // key of a const JSON object is not allowed. A root made with plain node(), such as
    // PingFen_node, has no size and so gets the stage design size.
    bool dialog = rootNode.contains("size") && rootNode["size"][0] == kDialogW;
    doc["design_size"] = dialog ? J{kDialogW, kDialogH} : J{kStageW, kStageH};
    doc["root"] = rootNode;
    if (!timeline.is_null()) doc["timeline"] = timeline;
    std::ofstream(dir + "/" + file) << doc.dump(1) << "\n";
}

// The folder is cut off first, so a dot in a folder name cannot end the result early; the rest is
// cut at its first dot. "a/Scene1_bg.csb" gives "Scene1_bg". With no slash or no dot, that cut is
// simply skipped.
std::string stem(const std::string& file) {
    auto s = file.rfind('/');
    std::string n = s == std::string::npos ? file : file.substr(s + 1);
    return n.substr(0, n.find('.'));
}

J stageBg(const std::string& file, const std::string& pic) {
    J r = root(stem(file), kStageW, kStageH);
    add(r, sprite("bg", pic, kStageW / 2.0, kStageH / 2.0));
    return r;
}

// A tray item: optional shadow, then the tool itself.
struct Item {
    // Items are built from braces by position, so the field order is part of every addItem() call:
    // name, picture, x, y, scale, tag, shadow.
    std::string name, pic;
    double x, y, s;
    int tag;
    bool shadow;
};

// Adds one tool to a tray page. The optional extra must be an array: each of its elements becomes
// a child of the tool, in the tool's own coordinates. The picture is looked up in the registry
// even when no shadow is drawn.
void addItem(J& page, const Item& it, const Registry& reg, J extra = J()) {
    // Size as drawn, after scaling. The shadow below depends on it, so it follows any change of
    // the item's scale.
    double h = reg.height(it.pic) * it.s, w = reg.width(it.pic) * it.s;
    if (it.shadow) {
        // Centred 8 units above the tool's bottom edge. It is added before the tool and so lies
        // under it.
        J sh = sprite("yingzi", "common/yingzi.png", it.x, it.y - h / 2 + 8);
        // A tool drawn 140 wide gets the shadow at scale 1, one 210 wide at 1.5. Anything narrower
        // than 70 stays at 0.5, so small tools keep a visible shadow.
        scale(sh, std::fmax(0.5, w / 140.0));
        // Shadow and tool carry the same tag, with the shadow first, so a search by tag alone can
        // meet the shadow before the tool.
        add(page, tag(sh, it.tag));
    }
    J t = sprite(it.name, it.pic, it.x, it.y);
    tag(t, it.tag);
    if (it.s != 1) scale(t, it.s);
    if (!extra.is_null())
        for (auto& c : extra) t["children"].push_back(c);
    add(page, t);
}

// Builds the skeleton that page() relies on: child 0 is the background and child 1 is "tool",
// which holds one node per page. Anything else for the root has to be added afterwards, or the
// index in page() points at the wrong node.
J trayRoot(const std::string& file, int pages) {
    J r = root(stem(file), kStageW, kStageH);
    add(r, sprite("bg", "common/tray_bg.png", 384, 114.86));
    J tool = node("tool");
    for (int i = 1; i <= pages; ++i) {
        // Pages stand side by side, one kTrayPageWidth apart. Page 1 is at 0, 0 and therefore has
        // no position key.
        J p = node("tool" + std::to_string(i), kTrayPageWidth * (i - 1), 0);
        // Gives even an empty page a children array.
        p["children"] = J::array();
        tool["children"].push_back(p);
    }
    add(r, tool);
    return r;
}

// Pages count from 1 up to the number given to trayRoot(). It returns a reference into the tree,
// so items added through it land in the tray itself.
J& page(J& trayRoot, int i) { return trayRoot["children"][1]["children"][i - 1]; }

// Marks a point on a tool, in the tool's coordinates. The z key is written only when it is not
// zero, and the tip picture, if one is named, sits exactly on the point.
J flag(double x, double y, int z, const std::string& tipPic = "") {
    J f = node("flag", x, y);
    if (z) f["z"] = z;
    if (!tipPic.empty()) add(f, sprite("tip", tipPic, 0, 0));
    return f;
}

// Builds the dressed girl for both Scene5 and Scene6. Her parts are placed in her own kGirlW by
// kGirlH space, so x, y and s move and scale her as a whole. Children are added from back to
// front: back hair, body, clothes, face, then front hair and accessories.
J girl(double x, double y, double s) {
    J g = node("girl", x, y);
    g["anchor"] = {0.5, 0.5};
    g["size"] = {kGirlW, kGirlH};
    if (s != 1) scale(g, s);
    add(g, sprite("TF_0008_1_23", "6/TF_back_0.png", kHairBack0.cx, kHairBack0.cy));
    add(g, hidden(J(sprite("TF2_0008_1_1", "6/TF_back_8.png", kHairBack8.cx, kHairBack8.cy))));
    add(g, sprite("body", "6/body.png", kGirlW / 2, kGirlH / 2));
    // Each wearable gets a named holder at its box's centre, with the picture as a child called
    // "item" at the holder's origin. An empty picture name makes a holder with nothing in it, as
    // for "toushi".
    auto holder = [&](const std::string& name, const Box& b, const std::string& pic) {
        J h = node(name, b.cx, b.cy);
        if (!pic.empty()) add(h, sprite("item", pic, 0, 0));
        add(g, h);
    };
    holder("shoe", kShoe, "6/XZ_0001_1.png");
    holder("dress", kDress, "6/YF_0001_1.png");
    holder("neck", kNeck, "6/XL_0001_1.png");
    J face = node("face", kGirlFace.cx, kGirlFace.cy);
    face["anchor"] = {0.5, 0.5};
    face["size"] = {r2(kGirlFace.w), r2(kGirlFace.h)};
    // The face node is anchored at its centre, but its children are measured from its lower-left
    // corner, so half the width and half the height put the picture in the middle.
    add(face, sprite("default_face", "6/face_default.png", r2(kGirlFace.w / 2), r2(kGirlFace.h / 2)));
    add(g, face);
    holder("earring", kEarring, "6/EH_0001_1.png");
    holder("hair", kHair, "6/TF_0000_1.png");
    holder("toushi", kHeadwear, "");
    holder("shouchi", kHand, "6/SZW_0001_1.png");
    return g;
}

// An app slot (130 x 130) with its name below it: the name hangs from its top edge, so a name on
// two lines grows downwards, away from the icon.
J slot(const std::string& name, double x, double y, double s = 1.0) {
    J sl = sprite(name, "apps/slot.png", x, y);
    if (s != 1) scale(sl, s);
    // x 65 is the middle of the 130-wide slot, and y -6 is just under its bottom edge. The wrap
    // width of 156 is wider than the slot but still below the 163 between columns in the app
    // walls, so neighbouring names do not touch.
    J label = text("name", "App", 65, -6, 21, 0x5a3a50, 156);
    label["anchor"] = {0.5, 1.0};
    add(sl, label);
    return sl;
}

}  // namespace

// Each block below builds one or a few trees and writes them on its own, so blocks can be changed
// or moved independently. The registry is needed only for the trays, where addItem() sizes the
// shadows.
void writeLayouts(const std::string& dir, const Registry& reg) {
    write(dir, "Scene1_bg.csb", stageBg("Scene1_bg.csb", "bg/home.png"));
    write(dir, "Scene2_BG.csb", stageBg("Scene2_BG.csb", "bg/map.png"));
    write(dir, "Scene3_BG.csb", stageBg("Scene3_BG.csb", "bg/spa.png"));
    write(dir, "Scene4_BG.csb", stageBg("Scene4_BG.csb", "bg/makeup.png"));
    write(dir, "Scene5_BG.csb", stageBg("Scene5_BG.csb", "bg/dress.png"));

    {  // Home. The view shifts "title" right by 90, "start" up by 200 and the rest right by 110, and
       // shows the title at 0.8 and START pulsing to 1.1. From the bottom: the notice (the view's,
       // below 60), START (to 400 at its largest), the girl's soles at 420, her bow at 1040 below the
       // subtitle, the title to 1236; "More apps" at the top right, clear of the title's star.
        J r = root("Scene1", kStageW, kStageH);
        // 0.616 stage units for one unit of the girl's geometry. The 0.88 in it must stay equal to
        // the scale given to the girl and to her closed eyes below, or her soles leave 420 and the
        // eyes slip off her face.
        const double girlScale = 0.88 * 0.7, soles = 420;
        // The sprite is placed by its centre, so half of her scaled height is added to the line of
        // the soles.
        const double girlY = soles + kHomeGirlTop / 2 * girlScale;
        J g = sprite("girl", "home/girl.png", 274, girlY);
        add(r, scale(g, 0.88));
        // Her closed eyes, on her eyes.
        J eyes = sprite("biyan", "home/biyan.png", 274, soles + (kGirlFace.cy - 4) * girlScale);
        // Hidden at the start, and at the girl's own scale so that the lids fit the eyes they
        // cover.
        add(r, hidden(scale(eyes, 0.88)));
        // With the view's shifts, the title lands at 294 + 90 = 384 and the girl at 274 + 110 =
        // 384, in line with START, which moves only upwards, from 130 to 330.
        add(r, sprite("title", "home/title.png", 294, 1140));
        add(r, hidden(J(sprite("common", "home/common_btn.png", 500, 300))));
        add(r, sprite("moregame", "home/moregame.png", 532, 1214));
        add(r, sprite("start", "home/start.png", 384, 130));
        write(dir, "Scene1.csb", r);
    }
    {  // Map.
        J r = root("Scene2", kStageW, kStageH);
        // The names, the pictures and kMapStages share one index, so a new or reordered stage must
        // change in all three.
        const char* names[4] = {"mask", "makeup", "dressup", "show"};
        const char* pics[4] = {"map/mask.png", "map/makeup.png", "map/dressup.png", "map/show.png"};
        add(r, sprite("path", "map/path.png", kMapPath.cx, kMapPath.cy));
        for (int i = 0; i < 4; ++i) add(r, sprite(names[i], pics[i], kMapStages[i].x, kMapStages[i].y));
        for (int i = 1; i < 4; ++i)
            add(r, sprite(std::string(names[i]) + "hui", "map/hui.png", kMapStages[i].x, kMapStages[i].y));
        write(dir, "Scene2.csb", r);
    }
    {  // Face care.
        J r = root("Scene3", kStageW, kStageH);
        // Children are listed from back to front, so the order of the adds below decides what
        // covers what, from the back hair to the towel.
        add(r, sprite("hair_back", "common/head_hair_back.png", kHairBack.cx, kHairBack.cy));
        add(r, sprite("bust", "common/head_bust.png", kBust.cx, kBust.cy));
        add(r, sprite("face_skin", "common/face_skin.png", kFace.cx, kFace.cy));
        add(r, sprite("face_eyes", "4/5.png", kEyes.cx, kEyes.cy));
        add(r, sprite("heiyanquan", "3/heiyanquan.png", kDarkCircles.cx, kDarkCircles.cy));
        // The mask paste lies under the dirt, the pimples and the lips, so they show through it.
        add(r, sprite("mianmo", "3/mianmotouming.png", kMask.cx, kMask.cy));
        add(r, sprite("zangni", "3/zangni.png", kDirt.cx, kDirt.cy));
        // The group sits at the origin, so the pimple positions are plain stage coordinates.
        J dd = node("doudou");
        const double pimples[5][2] = {{335, 790}, {468, 805}, {226, 500}, {574, 486}, {430, 372}};
        for (int i = 0; i < 5; ++i) {
            J p = sprite("doudou", "3/doudou.png", pimples[i][0], pimples[i][1]);
            add(dd, tag(p, i + 1));
            // Each pimple has a hidden partner at the same point with the same tag, 1 to 5; the
            // names "doudou" and "doudoushui" tell the two apart.
            J w = sprite("doudoushui", "3/doudoushui.png", pimples[i][0], pimples[i][1]);
            add(dd, hidden(tag(w, i + 1)));
        }
        add(r, dd);
        // Three lip pictures on one spot, in this order. The last starts at opacity 1 out of 255,
        // which is all but invisible, so the two below it are what shows.
        add(r, sprite("mouth1", "3/_0089_1.png", kMouth.cx, kMouth.cy));
        add(r, sprite("mouth_pi", "3/mouth_pi.png", kMouth.cx, kMouth.cy));
        J ms = sprite("mouth_shi", "3/mouth_shi.png", kMouth.cx, kMouth.cy);
        ms["opacity"] = 1;
        add(r, ms);
        add(r, sprite("yanshuang", "3/yanshuang_blob.png", kMidX, 568));
        add(r, sprite("yanshuangtouming", "3/3.png", kUnderEye.cx, kUnderEye.cy));
        J shi = node("shi");
        const double wet[6][2] = {{250, 520}, {552, 530}, {400, 790}, {400, 368}, {190, 660}, {610, 670}};
        for (int i = 0; i < 6; ++i) {
            // Every third node, at index 2 and 5, is named "shuiqi", so those two stand at (400,
            // 790) and (610, 670). The picture is the same for all six; only the name differs.
            J s = sprite(i % 3 == 2 ? "shuiqi" : "shi", "3/shuizhu.png", wet[i][0], wet[i][1]);
            s["opacity"] = 1;
            add(shi, s);
        }
        add(r, shi);
        add(r, hidden(J(sprite("biyan", "3/biyan.png", kClosedEyes.cx, kClosedEyes.cy))));
        for (int s = 0; s < 2; ++s) {
            // Empty nodes without a picture, one centred on each eye. The size gives them an area
            // of 160 by 120.
            J a = node(s ? "shuiguo2" : "shuiguo1", s ? kEyeRX : kEyeLX, s ? kEyeRY : kEyeLY);
            a["anchor"] = {0.5, 0.5};
            a["size"] = {160, 120};
            a["opacity"] = 1;
            add(r, a);
        }
        add(r, sprite("alpha0_70", "alpha0", kEyeLX, kEyeLY));
        add(r, sprite("alpha0_71", "alpha0", kEyeRX, kEyeRY));
        add(r, sprite("yantie1", "3/yantie1.png", kEyeLX, 568));
        add(r, sprite("yantie2", "3/yantie2.png", kEyeRX, 568));
        // Added last, so the towel lies over everything else on the face.
        add(r, sprite("hair_front", "common/head_towel.png", kHairFront.cx, kHairFront.cy));
        write(dir, "Scene3.csb", r);
    }
    {  // Face-care tray.
        // Tags on pages 1 to 4 and 7 start with the page number, such as 21 on page 2. Pages 5, 6
        // and 8 each use 1 to 4 again, so a tag identifies a tool only within its page.
        J r = trayRoot("Scene3_tool.csb", 8);
        addItem(page(r, 1), {"pentou1", "3/_0066_1.png", 130, 120, 0.7, 11, true}, reg);
        addItem(page(r, 1), {"maojin", "3/_0065_1.png", 330, 112, 0.85, 12, true}, reg);
        addItem(page(r, 1), {"mianmo", "3/tray_mianmo.png", 540, 92, 0.9, 13, false}, reg);
        addItem(page(r, 1), {"mianmopu", "3/mianmopu.png", 630, 140, 0.8, 15, true}, reg);
        addItem(page(r, 2), {"qudoubi", "3/_0061_1.png", 250, 115, 0.9, 21, true}, reg);
        addItem(page(r, 2), {"mianbang", "3/_0063_1.png", 520, 115, 1.6, 22, true}, reg);
        addItem(page(r, 3), {"chungao", "3/_0044_1.png", 240, 115, 0.75, 31, true}, reg);
        addItem(page(r, 3), {"chuncai", "3/_0043_1.png", 530, 115, 0.75, 32, true}, reg);
        // Three nodes of this page share the spot at x 480 and tag 40: this one is visible,
        // "shuipen_kong" is hidden and "haimian_0001_1_1" is nearly transparent. They can be told
        // apart only by name.
        addItem(page(r, 4), {"pen_3", "3/tray_pen3.png", 480, 100, 0.85, 40, false}, reg);
        {
            // Built by hand because addItem() has no way to hide a tool. Position, scale and tag
            // repeat those of "pen_3", so one can take the other's place without a jump.
            J k = sprite("shuipen_kong", "3/tray_shuipen_kong.png", 480, 100);
            scale(tag(k, 40), 0.85);
            add(page(r, 4), hidden(k));
        }
        // addItem() stores its own copy of the tool, so the opacity of this one and of "head" is
        // set afterwards, through the page's children. A rename here must be repeated in that
        // loop.
        addItem(page(r, 4), {"haimian_0001_1_1", "3/_0051_1.png", 480, 118, 0.8, 40, false}, reg);
        addItem(page(r, 4), {"head", "3/tray_head.png", 480, 180, 1.0, 41, false}, reg);
        for (auto& c : page(r, 4)["children"])  // the view starts them invisible but hit-testable
            if (c["name"] == "haimian_0001_1_1" || c["name"] == "head") c["opacity"] = 1;
        addItem(page(r, 4), {"haimian", "3/_0052_1.png", 210, 115, 0.85, 42, true}, reg);
        // One index fills three pages at once, with tags 1 to 4 on each. The brushes stand at x
        // 130, 290, 450 and 610; the slices of page 6 are 170 apart and end at 640.
        for (int i = 1; i <= 4; ++i) {
            addItem(page(r, 5), {"mianmo" + std::to_string(i), "3/mianmoshua" + std::to_string(i) + ".png",
                                 130.0 + 160 * (i - 1), 118, 0.62, i, true}, reg);
            addItem(page(r, 6), {"shuiguo" + std::to_string(i), "3/shuiguopian_" + std::to_string(i) + ".png",
                                 130.0 + 170 * (i - 1), 115, 0.8, i, true}, reg);
            addItem(page(r, 8), {"hufu" + std::to_string(i), "3/hufushua" + std::to_string(i) + ".png",
                                 130.0 + 160 * (i - 1), 118, 0.52, i, true}, reg);
        }
        addItem(page(r, 7), {"haimian2", "3/_0014_1.png", 250, 115, 0.8, 71, true}, reg);
        addItem(page(r, 7), {"yanshuang", "3/_0056_1.png", 520, 115, 0.9, 72, true}, reg);
        write(dir, "Scene3_tool.csb", r);
    }
    {  // Makeup: the face node holds every painted part, unscaled, over the skin.
        J r = root("Scene4", kStageW, kStageH);
        add(r, sprite("hair_back", "common/head_hair_back.png", kHairBack.cx, kHairBack.cy));
        add(r, sprite("bust", "common/head_bust.png", kBust.cx, kBust.cy));
        J face = node("face", kFace.cx, kFace.cy);
        face["anchor"] = {0.5, 0.5};
        face["size"] = {kFace.w, kFace.h};
        // The lower-left corner of the face box on the stage. Subtracting it turns stage
        // coordinates into face coordinates: the skin, whose box is the face itself, lands at half
        // the width and half the height.
        double ox = kFace.cx - kFace.w / 2, oy = kFace.cy - kFace.h / 2;
        // Lets the parts use the same stage boxes as the other scenes. This works only while the
        // face node has no scale of its own, since the offset is a plain subtraction.
        auto part = [&](const std::string& name, const std::string& pic, const Box& b) {
            add(face, sprite(name, pic, b.cx - ox, b.cy - oy));
        };
        part("skin", "common/face_skin.png", kFace);
        part("saihong", "4/SH_0000_1.png", kCheeks);
        part("yanying", "4-1/yanying.png", kLids);
        part("yanyingtouming", "4/YJ_00000_1.png", kLids);
        part("eye", "4/5.png", kEyes);
        part("yanxian", "4-1/B_0013_1.png", kLiner);
        part("jiemaotouming", "4/YJ_0000_1.png", kLashes);
        part("meimao", "4/MM_0014_1.png", kBrows);
        part("mouth", "4/Z_00001_1.png", kMouth);
        // The face is copied into the root here, so every part has to be added before this line.
        add(r, face);
        add(r, sprite("hair_front", "common/head_bangs.png", kHairFront.cx, kHairFront.cy));
        write(dir, "Scene4.csb", r);
    }
    {  // Makeup tray.
        J r = trayRoot("Scene4_tool.csb", 5);
        // Filled by node name, so the order of makeupTools() does not matter. The entries are read
        // further down without a check, so all seven names must be in the list, and the list must
        // outlive the loop because pointers to its elements are kept.
        const art::MakeupTool* tool[32] = {};
        for (const auto& t : art::makeupTools()) {
            if (t.node == "bi1") tool[1] = &t;
            if (t.node == "bi2") tool[2] = &t;
            if (t.node == "bi3") tool[3] = &t;
            if (t.node == "kouhong1") tool[4] = &t;
            if (t.node == "yanxian") tool[5] = &t;
            if (t.node == "yanying") tool[6] = &t;
            if (t.node == "saihong") tool[7] = &t;
        }
        // Pencils lie on their boxes; a box's tag is one below its pencil's. The pencils carry no
        // shadow, so the box hint's lookup by tag finds the pencil itself.
        for (int i = 1; i <= 3; ++i) {
            // Three columns at x 140, 384 and 628. The boxes get tags 100, 102 and 104, and the
            // pencils 101, 103 and 105.
            double x = 140 + 244 * (i - 1);
            J box = sprite("meibihe" + std::to_string(i), "4/tray_meibihe.png", x, 62);
            add(page(r, 1), tag(box, 98 + 2 * i));
            // The explicit J::array makes this a list with one child. Given the bare flag object,
            // addItem() would loop over its fields and add those as children.
            J f = J::array({flag(tool[i]->tipX, tool[i]->tipY, -1)});
            addItem(page(r, 1), {tool[i]->node, tool[i]->copy, x, 130, 0.62, 99 + 2 * i, false}, reg, f);
        }
        // Adds a box in two states at one place with one tag: the plain one visible, and the one
        // whose name and picture end in "kai" hidden. Showing one and hiding the other swaps them
        // without moving anything.
        auto box = [&](int p, const std::string& n, double x, double y, int t) {
            J c = sprite(n, "4/tray_" + n + ".png", x, y);
            add(page(r, p), tag(c, t));
            J o = sprite(n + "kai", "4/tray_" + n + "kai.png", x, y);
            add(page(r, p), hidden(tag(o, t)));
        };
        box(2, "yanyinghe", 100, 90, 200);
        addItem(page(r, 2), {"yanyingshua", "4/_0041_1.png", 240, 118, 0.8, 201, true}, reg);
        // The flag takes its point from the tool's tipX and tipY in the contract, so the layout
        // follows when that entry changes.
        addItem(page(r, 2), {"kouhong1", "4/1.png", 392, 118, 0.85, 202, true}, reg,
                J::array({flag(tool[4]->tipX, tool[4]->tipY, 0)}));
        box(2, "saihonghe", 540, 90, 203);
        addItem(page(r, 2), {"saihongshua", "4/_0044_1.png", 680, 118, 0.8, 204, true}, reg);
        addItem(page(r, 3), {"yanxian", "4-2/2.png", 150, 110, 0.65, 301, true}, reg,
                J::array({flag(tool[5]->tipX, tool[5]->tipY, 0, "4-2/B_0002_1.png")}));
        // i from 1 to 3 gives pictures _0056_1 to _0058_1, x 330, 480 and 630, and tags 302 to
        // 304, following the 301 used just above.
        for (int i = 1; i <= 3; ++i)
            addItem(page(r, 3), {"jiemaogao" + std::to_string(i), "4/_00" + std::to_string(55 + i) + "_1.png",
                                 330.0 + 150 * (i - 1), 115, 0.68, 301 + i, true}, reg);
        addItem(page(r, 4), {"yanying", "4-2/3.png", 240, 115, 0.85, 401, true}, reg,
                J::array({flag(tool[6]->tipX, tool[6]->tipY, 0, "4-2/C_0002_1.png")}));
        addItem(page(r, 4), {"saihong", "4-2/5.png", 530, 115, 1.0, 402, true}, reg,
                J::array({flag(tool[7]->tipX, tool[7]->tipY, 0, "4-2/E_0002_1.png")}));
        {
            // The lenses are children of this box, so their positions are in its own coordinates
            // and the 0.85 scale shrinks them along with it.
            J lens = sprite("meitonghe", "4/tray_meitonghe.png", 290, 112);
            scale(tag(lens, 500), 0.85);
            int k = 0;
            for (int n : art::lensTags()) {
                // Six to a row, with the second row shifted by half a step of 64. The eighth lens,
                // k = 7, is row 1, column 1: x = 55 + 64 + 32 = 151, y = 58. There are only two
                // heights, so the pattern holds up to twelve lenses.
                int row = k / 6, col = k % 6;
                J l = sprite("meitong", "4/lens_" + std::to_string(n) + ".png", 55 + col * 64 + row * 32,
                             row ? 58 : 132);
                // All lenses share one name; the number from lensTags() is both the tag and part
                // of the picture's file name, which keeps the two in step.
                add(lens, tag(l, n));
                ++k;
            }
            add(page(r, 5), lens);
        }
        box(5, "yanjinghe", 640, 100, 501);
        write(dir, "Scene4_tool.csb", r);
    }
    {  // Item strip, at the right edge.
        J r = root("Scene4_list", kStageW, kStageH);
        add(r, sprite("bg", "common/list_bg.png", 693, 690));
        // Placed by its lower-left corner, this area has its centre at 628 + 65 = 693 and 260 +
        // 430 = 690, exactly the centre of the background. Move or resize both together.
        J q = node("quyu", 628, 260);
        q["size"] = {130, 860};
        add(r, q);
        write(dir, "Scene4_list.csb", r);
    }
    {  // Dress-up and show.
        J r = root("Scene5", kStageW, kStageH);
        add(r, girl(320, 730, 1.0));
        write(dir, "Scene5.csb", r);
        // The same girl as in Scene5, built afresh with the same node names, only placed elsewhere
        // and a tenth larger.
        J s = root("Scene6", kStageW, kStageH);
        add(s, girl(384, 690, 1.1));
        write(dir, "Scene6.csb", s);
    }
    {  // Dress-up tray: category buttons, nothing to drag.
        J r = trayRoot("Scene5_tool.csb", 2);
        const char* p1[4] = {"toushi", "hair", "dress", "neck"};
        const char* p2[3] = {"earring", "shoe", "shouchi"};
        // Button names match the holder names in girl(). They stand at x 120, 296, 472 and 648
        // with tags 10 to 13; the second page has three at 180, 384 and 588 with tags 20 to 22.
        for (int i = 0; i < 4; ++i)
            addItem(page(r, 1), {p1[i], std::string("5/btn_") + p1[i] + ".png", 120.0 + 176 * i, 115, 1.0, 10 + i,
                                 false}, reg);
        for (int i = 0; i < 3; ++i)
            addItem(page(r, 2), {p2[i], std::string("5/btn_") + p2[i] + ".png", 180.0 + 204 * i, 115, 1.0, 20 + i,
                                 false}, reg);
        // Starts at scale 0, so it takes no room on screen until something enlarges it. It hangs
        // from the root, outside the pages, and comes after "tool", which leaves the index used by
        // page() valid.
        J up = sprite("Up_Button", "5/up_button.png", 384, 80);
        add(r, scale(up, 0));
        write(dir, "Scene5_tool.csb", r);
    }

    // Consent dialog and policy.
    {
        J r = root("yinsi_view_shu", kDialogW, kDialogH);
        // The first screen a player sees: the dialog over the home background, dimmed (the view
        // stretches "bg" to cover the window).
        J bg = sprite("bg", "bg/home.png", 340, 512);
        bg["color"] = {176, 150, 176};
        add(r, bg);
        J di = sprite("di", "yinsizhengce_res/di.png", 340, 512);
        // Text and buttons are children of the panel, so their coordinates start at the panel's
        // corner and they move with it.
        add(di, text("message",
                     "Welcome to Mivo! Before you play, please read our Privacy Policy. We use device information "
                     "only to show ads and to keep the game running well. Tap Agree to start playing.",
                     300, 470, 32, 0x5a3a50, 530));
        add(di, sprite("yinsi_lianjie", "yinsizhengce_res/link.png", 300, 250));
        add(di, sprite("disagree", "yinsizhengce_res/disagree.png", 160, 110));
        add(di, sprite("agree", "yinsizhengce_res/agree.png", 440, 110));
        add(r, di);
        write(dir, "yinsizhengce_res/yinsi_view_shu.csb", r);
    }
    {
        J r = root("yinsizhengce_shuping", kDialogW, kDialogH);
        J g = node("yinsizhengce");
        // Both buttons use the same picture at the same place; their names and the tags 2 and 1
        // set them apart. The one added second lies on top.
        J other = sprite("policy_heng", "yinsizhengce/btn_policy.png", 340, 96);
        add(g, tag(other, 2));
        J b = sprite("policy_shu", "yinsizhengce/btn_policy.png", 340, 96);
        add(g, tag(b, 1));
        add(r, g);
        write(dir, "yinsizhengce/yinsizhengce_shuping.csb", r);
    }
    {
        J r = root("yinsizhengcekuang_shu_bj", kDialogW, kDialogH);
        // A small gradient drawn ten and eight times larger: the same look, and far less picture
        // to read for every pixel of the full-window page.
        J bg = sprite("bg", "yinsizhengcekuang/page_bg.png", 340, 512);
        // Written directly because the two axes differ; scale() stores a single number for both.
        bg["scale"] = {10, 8};
        add(r, bg);
        write(dir, "yinsizhengcekuang/yinsizhengcekuang_shu_bj.csb", r);
        J t = root("yinsizhengcekuang_shu", kDialogW, kDialogH);
        J info = text("info", "Privacy Policy", 20, kDialogH - 24, 30, 0x4a3a48, 640, "left");
        // Anchored at the top left, so the text starts 24 below the top edge and longer text grows
        // downwards. From x 20 the wrap width of 640 ends at 660, leaving the same margin on the
        // right of a page centred on 340.
        info["anchor"] = {0, 1};
        add(t, info);
        write(dir, "yinsizhengcekuang/yinsizhengcekuang_shu.csb", t);
        J c = root("yinsizhengcekuang_shu_close", kDialogW, kDialogH);
        add(c, sprite("tiao", "yinsizhengcekuang/tiao.png", 340, kDialogH - 50));
        add(c, sprite("close", "yinsizhengcekuang/close.png", 56, kDialogH - 50));
        write(dir, "yinsizhengcekuang/yinsizhengcekuang_shu_close.csb", c);
    }
    // Rating and service.
    {
        J r = root("rateus_shu", kDialogW, kDialogH);
        add(r, sprite("common", "rateus/pingjia_zhongwen.png", 570, 170));
        write(dir, "rateus/rateus_shu.csb", r);
        // A bare node without a size. The panel is centred on its origin, and the buttons are
        // placed from the panel's corner.
        J p = node("PingFen_node");
        J bg = sprite("bg", "pingfen_res/panel.png", 0, 0);
        add(bg, sprite("quxiao", "pingfen_res/quxiao.png", 150, 90));
        add(bg, sprite("queren", "pingfen_res/queren.png", 410, 90));
        add(bg, sprite("close", "pingfen_res/close.png", 520, 400));
        add(p, bg);
        write(dir, "pingfen_res/PingFen_node.csb", p);
        J kb = root("kefu_shu_btn", kDialogW, kDialogH);
        add(kb, sprite("kefu", "kefu/kefu.png", 70, kDialogH - 90));
        write(dir, "kefu/kefu_shu_btn.csb", kb);
        J k = root("kefu_shu", kDialogW, kDialogH);
        add(k, sprite("panel", "kefu/panel.png", 340, 512));
        add(k, sprite("close", "kefu/close.png", 590, 732));
        write(dir, "kefu/kefu_shu.csb", k);
    }
    {  // Screenshot popup: "core" places the picture of the screen.
        J r = root("printscreen", kStageW, kStageH);
        add(r, sprite("frame", "printscreen/frame.png", 384, 700));
        // Shares its centre with the frame above, so the two must be moved together.
        J core = node("core", 384, 700);
        core["anchor"] = {0.5, 0.5};
        core["size"] = {480, 800};
        add(r, core);
        add(r, sprite("photo", "printscreen/photo.png", 250, 200));
        add(r, sprite("email", "printscreen/email.png", 518, 200));
        add(r, sprite("close", "printscreen/close.png", 660, 1150));
        write(dir, "printscreen/printscreen.csb", r);
    }
    // App walls.
    {
        J bg = root("apps_bj_heng", 1024, 680);
        add(bg, sprite("bg", "apps/apps_bg.png", 512, 340));
        write(dir, "apps/apps_bj_heng.csb", bg);

        J r = root("apps_shu", kDialogW, kDialogH);
        // Hidden here, while apps_shu_close below holds a visible button at the same position. A
        // change of place belongs in both.
        add(r, hidden(J(sprite("close", "apps/close.png", 60, kDialogH - 60))));
        add(r, sprite("header_new", "apps/header_new.png", 340, 920));
        J g = node("gundong");
        J xin = node("xin");
        // Integer division gives the row and the remainder the column: four columns 163 apart and
        // three rows 200 apart. Slot 5 is column 1, row 1, at (258, 600).
        for (int i = 0; i < 12; ++i) add(xin, slot("slot", 95 + 163 * (i % 4), 800 - 200 * (i / 4)));
        add(g, xin);
        // The "more" rows hang from here, 220 apart (the first row's slots 110 below it).
        add(g, node("gengduo", 0, 180));
        add(r, g);
        add(r, sprite("header_more", "apps/header_more.png", 340, 226));
        add(r, node("end", 340, 200));
        write(dir, "apps/apps_shu.csb", r);

        J c = root("apps_shu_close", kDialogW, kDialogH);
        add(c, sprite("close", "apps/close.png", 60, kDialogH - 60));
        write(dir, "apps/apps_shu_close.csb", c);

        J row = node("apps_1ceng_shu");
        J gd = node("gengduo");
        // The same four columns as in the wall above, so added rows line up with it. The slots lie
        // below the row's origin.
        for (int i = 0; i < 4; ++i) add(gd, slot("slot", 95 + 163 * i, -110));
        add(row, gd);
        write(dir, "apps/apps_1ceng_shu.csb", row);

        J t = root("tuichu_shu", kDialogW, kDialogH);
        add(t, sprite("panel", "apps/tuichu_panel.png", 340, 512));
        add(t, text("message", "Try one of these before you go:", 340, 700, 30, 0x5a3a50, 540));
        J tg = node("gengduo");
        // x 160, 340 and 520, evenly around the panel's centre at 340.
        for (int i = 0; i < 3; ++i) {
            J s = slot("slot", 160 + 180 * i, 580);
            tag(s, i + 1);  // the slot's spinner carries the same tag
            // In the slot's coordinates: centred under the icon, and lower than the top of the
            // name at -6.
            J wan = sprite("wan", "apps/wan.png", 65, -92);
            add(s, wan);
            add(tg, s);
        }
        add(t, tg);
        add(t, sprite("tuichu", "apps/btn_exit.png", 200, 250));
        add(t, sprite("more_apps", "apps/btn_more_apps.png", 480, 250));
        add(t, sprite("close", "apps/btn_close_x.png", 600, 842));
        write(dir, "apps/tuichu_shu.csb", t);

        J z = root("app_zhanshi_shu", kDialogW, kDialogH);
        J zb = sprite("bg", "apps/zhanshi_panel.png", 340, 512);
        J kr = node("kuang_root");
        // Two rows of three, in the panel's coordinates: x 130, 310 and 490, y 540 and 340. The
        // "more" button below stands under the middle column.
        for (int i = 0; i < 6; ++i) add(kr, slot("slot", 130 + 180 * (i % 3), 540 - 200 * (i / 3)));
        add(zb, kr);
        add(zb, sprite("btn_more", "apps/btn_more.png", 310, 90));
        add(zb, sprite("btn_close", "apps/btn_close_x.png", 580, 720));
        add(z, zb);
        write(dir, "apps/app_zhanshi_shu.csb", z);

        // Add-more panel: three slots in a column above the more-games button, unfolded by its timeline.
        // The pill (170 x 568) starts 100 above the button's centre, clear of its 85-unit disc. Cells
        // 178 apart from 24 above the pill's bottom: a name of up to two lines of 34 units (capitals of
        // 12 px on a 360-wide screen; 41.5 a line), 4 of gap, the slot (130 x 0.65) above it.
        J a = node("add_more_anim_node");
        // The centre is at 100 + 284 = 384, so the pill covers y 100 to 668.
        add(a, sprite("panel_bg", "apps/add_more_bg.png", 0, 100 + 568 / 2.0));
        // Slots and names hang from separate nodes because the timeline treats them differently:
        // it scales the first and fades in the second.
        J ar = node("root");
        J nr = node("name_root");
        for (int i = 0; i < 3; ++i) {
            // Name tops come to 207, 385 and 563. The slot centres are 46.25 higher, at 253.25,
            // 431.25 and 609.25, so the topmost slot ends at 651.5, inside the pill's top of 668.
            double nameTop = 124 + 178 * i + 83;
            double y = nameTop + 4 + 130 * 0.65 / 2;
            J s = sprite("slot" + std::to_string(i + 1), "apps/slot.png", 0, y);
            scale(tag(s, i + 1), 0.65);
            add(ar, s);
            // Outside the scaled slot, so the font size and the width are in full units. It shares
            // the tag of its slot, which pairs the two.
            J n = text("name" + std::to_string(i + 1), "", 0, nameTop, 34, 0x5a3a50, 152);
            n["anchor"] = {0.5, 1.0};
            add(nr, tag(n, i + 1));
        }
        add(a, ar);
        add(a, nr);
        J tl;
        // Ends with the last key of the name track. A longer track needs a longer duration as
        // well.
        tl["duration"] = 0.9;
        // The target is a path of node names starting at the tree's own root, so renaming one of
        // those nodes means changing its track too.
        auto track = [](const std::string& target, const std::string& prop, J keys) {
            J t;
            t["target"] = target;
            t["property"] = prop;
            t["keys"] = keys;
            return t;
        };
        // The panel unfolds first, growing from a fifth of its height to full in 0.4 while its
        // width stays at 1. The ease sits on the key where the movement starts. Braces whose
        // entries are all name and value pairs become a JSON object, while J{1, 0.2} becomes an
        // array.
        tl["tracks"].push_back(track("add_more_anim_node/panel_bg", "scale",
                                     J::array({J{{"t", 0.0}, {"value", J{1, 0.2}}, {"ease", "back_out"}},
                                               J{{"t", 0.4}, {"value", J{1, 1}}}})));
        // The repeated 0 at 0.2 holds the slots back while the panel opens; they then grow to full
        // size by 0.6.
        tl["tracks"].push_back(track("add_more_anim_node/root", "scale",
                                     J::array({J{{"t", 0.0}, {"value", 0}}, J{{"t", 0.2}, {"value", 0}, {"ease", "back_out"}},
                                               J{{"t", 0.6}, {"value", 1}}})));
        // Held at 0 until 0.5, when the slots are nearly full size, then faded in up to 255 at
        // 0.9.
        tl["tracks"].push_back(track("add_more_anim_node/name_root", "opacity",
                                     J::array({J{{"t", 0.0}, {"value", 0}}, J{{"t", 0.5}, {"value", 0}},
                                               J{{"t", 0.9}, {"value", 255}}})));
        // The only call that passes a timeline; the root here has no size, so the document gets
        // the stage design size.
        write(dir, "apps/add_more_anim_node.csb", a, tl);
    }
    {
        J m = root("moregames", kDialogW, kDialogH);
        add(m, sprite("moregames", "moregames/mainbtn_more_zh.png", 95, 250));
        write(dir, "moregames/moregames.csb", m);
        // The same button once more as a bare node, centred on its own origin instead of at a
        // fixed place in a dialog-sized root.
        J b = node("moregames_btn");
        add(b, sprite("moregames", "moregames/mainbtn_more_zh.png", 0, 0));
        write(dir, "moregames/moregames_btn.csb", b);
    }
}

}  // namespace mivo::artgen

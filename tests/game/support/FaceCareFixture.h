// The face-care stage booted on small fixture files: a face with every care layer at known places,
// the eight-page tray with every tool (100 x 100 nodes), copies of 100 x 120 and painting pictures
// of solid colours. Window 720 x 1280, so the face and the tray both have the scale 0.9375 and one
// layout unit is 0.9375 window pixels; a copy has the scale 0.9375 too (2 for the cotton swab).
#pragma once

#include <string>

#include "app/MivoScreenManager.h"
#include "core/Director.h"
#include "layers/MivoEffectLayer.h"
#include "layers/MivoMainLayer.h"
#include "painting/MivoDrawManager.h"
#include "render/Image.h"
#include "render/Sprite.h"
#include "render/TextureCache.h"
#include "stages/facecare/MaskToolView.h"
#include "stages/facecare/MaskView.h"
#include "support/GameFixture.h"

class FaceCareFixture : public GameFixture {
protected:
    static constexpr float kUnit = 720.0f / 768.0f;  // window pixels per layout unit
    static constexpr int kCopyW = 100, kCopyH = 120;

    // Colours of the fixture pictures (RGBA).
    struct Rgba {
        uint8_t r, g, b, a;
    };
    static constexpr Rgba kClear{0, 0, 0, 0};
    static constexpr Rgba kBareLips{200, 120, 120, 255};
    static constexpr Rgba kBalm{240, 60, 100, 255};
    static constexpr Rgba kPaste{60, 200, 90, 255};

    void SetUp() override {
        GameFixture::SetUp();
        petal::TextureCache::getInstance()->removeAll();  // pictures of the same name from other tests
        GameBootOptions o;
        o.useArtPack = false;
        o.consent = true;
        setUpPlatform(o);
        writeFiles();
        boot(o);
        advance(3.3f);  // the logo, then the home screen
        enterStage();
    }

    // Switches to the stage and waits until the cover has gone and the tray has slid in.
    void enterStage() {
        MivoScreenManager::getInstance()->changeScene(SCENE_MASK);
        advance(2.8f);
    }

    MaskView* view() const { return dynamic_cast<MaskView*>(MivoMainLayer::getInstance()->getUINode()); }
    MaskToolView* tray() const { return view() ? view()->getToolView() : nullptr; }
    petal::Node* layer(const char* name) const { return view() ? view()->getFacePart(name) : nullptr; }
    petal::Node* trayNode(const std::string& page, const std::string& name) const {
        petal::Node* tool = tray() && tray()->getUINode() ? tray()->getUINode()->getChildByName("tool") : nullptr;
        petal::Node* p = tool ? tool->getChildByName(page) : nullptr;
        return p ? p->getChildByName(name) : nullptr;
    }
    // The child of a tray page or face container with that name and tag.
    static petal::Node* childTagged(petal::Node* parent, const std::string& name, int tag) {
        if (parent)
            for (const auto& c : parent->getChildren())
                if (c->getName() == name && c->getTag() == tag) return c.get();
        return nullptr;
    }
    petal::Sprite* copy() const {
        return dynamic_cast<petal::Sprite*>(MivoEffectLayer::getInstance()->getChildByTag(10000));
    }
    // World point of a layout point (face and tray share the scale).
    static petal::Vec2 at(float x, float y) { return petal::Vec2(x * kUnit, y * kUnit); }
    static std::string pageOf(const std::string& tool);

    // Shows the page of a tool at once (as a finished swipe would, without running onDecodePage).
    void showPage(int page) {
        tray()->setCurrentPage(page);
        tray()->setLastPage(page);
        tray()->onInitPage(true);
        advance(0.25f);
    }
    // Turns the page by a swipe over the tray background (negative: to the next page).
    void swipe(float dx) {
        petal::Vec2 from = at(384, 215);
        dragWorld(from, from + petal::Vec2(dx, 0), 0.1f);
        advance(0.25f);
    }
    // Finger down on the tool, pulled up out of the tray: the drag has started when this returns true.
    bool pickUp(const std::string& name) {
        showPage(pageNumber(name));
        petal::Node* tool = trayNode(pageOf(name), name);
        if (!tool) return false;
        petal::Vec2 start = worldCentre(tool);
        touchDown(start);
        frames(1);
        last_ = start + petal::Vec2(0, 80);
        touchMove(last_);
        frames(1);
        return copy() != nullptr;
    }
    // One move of the finger (one frame).
    void moveTo(const petal::Vec2& world) {
        moveOnly(world);
        frames(1);
    }
    // The move alone, before its frame runs (to see what the move itself did).
    void moveOnly(const petal::Vec2& world) {
        touchMove(world);
        last_ = world;
    }
    // Lifts the finger where it last was and lets the copy fly home.
    void lift(float settle = 0.6f) {
        touchUp(last_);
        frames(1);
        advance(settle);
    }
    // A whole stroke: pick the tool up, move through the points, lift.
    void stroke(const std::string& tool, std::initializer_list<petal::Vec2> points, float settle = 0.6f) {
        ASSERT_TRUE(pickUp(tool)) << tool;
        for (const petal::Vec2& p : points) moveTo(p);
        lift(settle);
    }
    // Where the finger last was (after pickUp: where it pulled the tool out of the tray).
    const petal::Vec2& lastTouch() const { return last_; }
    // The finger position that puts a tool's working point at `target` (world), for the fixture's
    // copy size: the working points are fixed offsets on the copy.
    static petal::Vec2 fingerFor(const std::string& tool, const petal::Vec2& target);

    // The painting engine's cached init picture of a file, and one pixel of it (node-space y up).
    static petal::Image* initPicture(const std::string& file) {
        return MivoDrawManager::getInstance()->getInitImageIcon(file);
    }
    static Rgba pixel(petal::Image* image, int x, int y) {
        const uint8_t* p = image->getData() + 4 * (x + image->getWidth() * (image->getHeight() - y));
        return {p[0], p[1], p[2], p[3]};
    }
    void writeFilled(const std::string& relPath, int w, int h, Rgba c);

private:
    static int pageNumber(const std::string& tool) { return pageOf(tool).back() - '0'; }
    void writeFiles();
    petal::Vec2 last_;
};

inline std::string FaceCareFixture::pageOf(const std::string& tool) {
    struct Entry {
        const char* tool;
        const char* page;
    };
    static const Entry kPages[] = {
        {"pentou1", "tool1"},  {"maojin", "tool1"},   {"mianmo", "tool1"},   {"mianmopu", "tool1"},
        {"qudoubi", "tool2"},  {"mianbang", "tool2"}, {"chungao", "tool3"},  {"chuncai", "tool3"},
        {"pen_3", "tool4"},    {"haimian", "tool4"},  {"haimian_0001_1_1", "tool4"}, {"head", "tool4"},
        {"shuipen_kong", "tool4"}, {"mianmo1", "tool5"}, {"mianmo2", "tool5"}, {"mianmo3", "tool5"},
        {"mianmo4", "tool5"},  {"shuiguo1", "tool6"}, {"shuiguo2", "tool6"}, {"shuiguo3", "tool6"},
        {"shuiguo4", "tool6"}, {"haimian2", "tool7"}, {"yanshuang", "tool7"}, {"hufu1", "tool8"},
        {"hufu2", "tool8"},    {"hufu3", "tool8"},    {"hufu4", "tool8"},
    };
    for (const Entry& e : kPages)
        if (tool == e.tool) return e.page;
    return "tool1";
}

inline petal::Vec2 FaceCareFixture::fingerFor(const std::string& tool, const petal::Vec2& target) {
    // Offsets of the working point from the finger, in copy units, for a 100 x 120 copy.
    struct Offset {
        const char* tool;
        float dx, dy;
    };
    static const Offset kOffsets[] = {
        {"pentou1", -50, 0},    {"maojin", -50, 30},  {"yanshuang", -150, 115}, {"qudoubi", -50, 60},
        {"mianbang", -100, 120}, {"chungao", -50, -10}, {"chuncai", -50, -10},   {"mianmo1", -50, 10},
        {"mianmo2", -50, 10},   {"mianmo3", -50, 10}, {"mianmo4", -50, 10},    {"hufu1", 0, -60},
        {"hufu2", 0, -60},      {"hufu3", 0, -60},    {"hufu4", 0, -60},       {"haimian2", 0, -20},
    };
    float s = tool == "mianbang" ? 2.0f : kUnit;
    for (const Offset& o : kOffsets)
        if (tool == o.tool) return target - petal::Vec2(o.dx * s, o.dy * s);
    return target;
}

inline void FaceCareFixture::writeFilled(const std::string& relPath, int w, int h, Rgba c) {
    writePicture(relPath, w, h);  // makes the folders
    auto image = petal::Image::create(w, h);
    ASSERT_NE(image, nullptr);
    uint8_t* px = image->getData();
    for (size_t i = 0; i + 3 < image->getDataLen(); i += 4) {
        px[i] = c.r;
        px[i + 1] = c.g;
        px[i + 2] = c.b;
        px[i + 3] = c.a;
    }
    ASSERT_TRUE(image->saveToPNG(fixtureRoot() + "/" + relPath));
}

inline void FaceCareFixture::writeFiles() {
    writeLayout("Scene3_BG.csb", R"({"kind": "node", "name": "Scene3_BG", "size": [768, 1280]})");
    // Face layers (root space of the layout). Nodes without pictures are hit-tested by their size.
    writeLayout("Scene3.csb", R"({"kind": "node", "name": "Scene3", "size": [768, 1280], "children": [
      {"kind": "node", "name": "heiyanquan", "position": [400, 540], "anchor": [0.5, 0.5], "size": [420, 60]},
      {"kind": "node", "name": "zangni", "position": [400, 900], "anchor": [0.5, 0.5], "size": [200, 100]},
      {"kind": "node", "name": "doudou", "children": [
        {"kind": "node", "name": "doudou", "tag": 1, "position": [250, 800], "anchor": [0.5, 0.5], "size": [30, 30]},
        {"kind": "node", "name": "doudoushui", "tag": 1, "position": [250, 800], "anchor": [0.5, 0.5], "size": [34, 34]},
        {"kind": "node", "name": "doudou", "tag": 2, "position": [550, 800], "anchor": [0.5, 0.5], "size": [30, 30]},
        {"kind": "node", "name": "doudoushui", "tag": 2, "position": [550, 800], "anchor": [0.5, 0.5], "size": [34, 34]}]},
      {"kind": "sprite", "name": "mouth1", "picture": "3/_0089_1.png", "position": [400, 400]},
      {"kind": "node", "name": "mouth_pi", "position": [400, 400], "anchor": [0.5, 0.5], "size": [180, 100]},
      {"kind": "node", "name": "mouth_shi", "position": [400, 400], "anchor": [0.5, 0.5], "size": [180, 100]},
      {"kind": "node", "name": "yanshuang", "position": [400, 470], "anchor": [0.5, 0.5], "size": [200, 40]},
      {"kind": "sprite", "name": "yanshuangtouming", "picture": "3/3.png", "position": [400, 480]},
      {"kind": "sprite", "name": "mianmo", "picture": "3/mianmotouming.png", "position": [400, 650]},
      {"kind": "node", "name": "shi", "children": [
        {"kind": "node", "name": "shi", "position": [150, 300], "anchor": [0.5, 0.5], "size": [60, 60]},
        {"kind": "node", "name": "shuiqi", "position": [650, 300], "anchor": [0.5, 0.5], "size": [60, 60]}]},
      {"kind": "node", "name": "biyan", "position": [400, 626], "anchor": [0.5, 0.5], "size": [400, 100], "visible": false},
      {"kind": "node", "name": "shuiguo1", "position": [277.78, 627.2], "anchor": [0.5, 0.5], "size": [160, 120]},
      {"kind": "node", "name": "shuiguo2", "position": [520.94, 624.64], "anchor": [0.5, 0.5], "size": [160, 120]},
      {"kind": "sprite", "name": "alpha0_70", "picture": "alpha0", "position": [277.78, 627.2]},
      {"kind": "sprite", "name": "alpha0_71", "picture": "alpha0", "position": [520.94, 624.64]},
      {"kind": "node", "name": "yantie1", "position": [277, 1100], "anchor": [0.5, 0.5], "size": [140, 60]},
      {"kind": "node", "name": "yantie2", "position": [520, 1100], "anchor": [0.5, 0.5], "size": [140, 60]}]})");

    // The tray: pages of 100 x 100 tools at y 120; shadows before their tools.
    auto tool = [](const char* name, int tag, float x, float y = 120, bool shadow = false) {
        std::string t = std::to_string(tag), px = std::to_string(x), py = std::to_string(y);
        std::string s;
        if (shadow)
            s = R"({"kind": "node", "name": "yingzi", "tag": )" + t + R"(, "position": [)" + px +
                R"(, 40], "anchor": [0.5, 0.5], "size": [80, 20]},)";
        return s + R"({"kind": "node", "name": ")" + name + R"(", "tag": )" + t + R"(, "position": [)" + px + ", " +
               py + R"(], "anchor": [0.5, 0.5], "size": [100, 100]})";
    };
    auto page = [](int i, const std::string& tools) {
        return R"({"kind": "node", "name": "tool)" + std::to_string(i) + R"(", "position": [)" +
               std::to_string(768 * (i - 1)) + R"(, 0], "children": [)" + tools + "]}";
    };
    std::string pages =
        page(1, tool("pentou1", 11, 120, 120, true) + "," + tool("maojin", 12, 300, 120, true) + "," +
                    tool("mianmo", 13, 480) + "," + tool("mianmopu", 15, 650, 120, true)) + "," +
        page(2, tool("qudoubi", 21, 250, 120, true) + "," + tool("mianbang", 22, 520, 120, true)) + "," +
        page(3, tool("chungao", 31, 250, 120, true) + "," + tool("chuncai", 32, 520, 120, true)) + "," +
        page(4, tool("pen_3", 40, 480, 100) + "," +
                    R"({"kind": "node", "name": "shuipen_kong", "tag": 40, "position": [480, 100], "anchor": [0.5, 0.5], "size": [100, 100], "visible": false},)" +
                    tool("haimian_0001_1_1", 40, 480, 118) + "," + tool("head", 41, 480, 180) + "," +
                    tool("haimian", 42, 200, 120, true)) + "," +
        page(5, tool("mianmo1", 51, 100, 120, true) + "," + tool("mianmo2", 52, 280, 120, true) + "," +
                    tool("mianmo3", 53, 460, 120, true) + "," + tool("mianmo4", 54, 640, 120, true)) + "," +
        page(6, tool("shuiguo1", 61, 100, 120, true) + "," + tool("shuiguo2", 62, 280, 120, true) + "," +
                    tool("shuiguo3", 63, 460, 120, true) + "," + tool("shuiguo4", 64, 640, 120, true)) + "," +
        page(7, tool("haimian2", 71, 250, 120, true) + "," + tool("yanshuang", 72, 520, 120, true)) + "," +
        page(8, tool("hufu1", 81, 100, 120, true) + "," + tool("hufu2", 82, 280, 120, true) + "," +
                    tool("hufu3", 83, 460, 120, true) + "," + tool("hufu4", 84, 640, 120, true));
    writeLayout("Scene3_tool.csb", R"({"kind": "node", "name": "Scene3_tool", "size": [768, 1280], "children": [
      {"kind": "node", "name": "bg", "position": [384, 115], "anchor": [0.5, 0.5], "size": [768, 230]},
      {"kind": "node", "name": "tool", "children": [)" + pages + "]}]}");

    for (const char* copyPicture :
         {"3/mianmopu.png", "3/_0066_1.png", "3/_0065_1.png", "3/_0056_1.png", "3/_0061_1.png", "3/_0063_1.png",
          "3/_0052_1.png", "3/_0051_1.png", "3/_0044_1.png", "3/_0043_1.png", "3/mianmoshua1.png", "3/mianmoshua2.png",
          "3/mianmoshua3.png", "3/mianmoshua4.png", "3/shuiguopian_1.png", "3/shuiguopian_2.png",
          "3/shuiguopian_3.png", "3/shuiguopian_4.png", "3/hufushua1.png", "3/hufushua2.png", "3/hufushua3.png",
          "3/hufushua4.png", "3/_0014_1.png"})
        writePicture(copyPicture, kCopyW, kCopyH);
    writePicture("particle/dot.png", 8, 8);
    writeFile("particle/pentou.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>maxParticles</key><integer>20</integer>
  <key>duration</key><real>-1</real>
  <key>particleLifespan</key><real>0.5</real>
  <key>speed</key><real>100</real>
  <key>textureFileName</key><string>particle/dot.png</string>
</dict></plist>)");
    writePicture("3/lianshi.png", 10, 14);
    writePicture("3/shi.png", 8, 12);
    writeFilled("common/alpha0", 150, 150, kClear);
    writeFilled("3/mianmotouming.png", 400, 500, kClear);
    for (const char* paste : {"3/A_0000_1.png", "3/A_0001_1.png", "3/A_0002_1.png", "3/A_0003_1.png", "3/A_0004_1.png",
                              "3/A_0005_1.png", "3/A_0006_1.png", "3/A_0007_1.png"})
        writeFilled(paste, 400, 500, kPaste);
    writeFilled("3/_0089_1.png", 180, 100, kBareLips);
    writeFilled("3/_0090_1.png", 180, 100, kBalm);
    writeFilled("3/chuncaitouming.png", 180, 100, kBalm);
    writeFilled("3/3.png", 300, 60, kClear);
    writeFilled("3/yanshuang.png", 300, 60, Rgba{255, 250, 240, 255});
}

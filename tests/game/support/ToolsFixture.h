// A scene with one paged tray (three pages, shadows, decoration, a box with a clickable child, the
// "Up_Button" and the "toolon"/"tooloff" pair) under the effects layer, for the drag-and-drop and
// tray tests. Window 720 x 1280: the tray is loaded like the stage trays (centre-bottom, fitted to
// the width), so one layout unit is 0.9375 window pixels and the drag threshold is 56.25 pixels.
#pragma once

#include <string>
#include <vector>

#include "core/Director.h"
#include "framework/MivoReaderManager.h"
#include "layers/MivoEffectLayer.h"
#include "render/Sprite.h"
#include "support/GameFixture.h"
#include "tools/MoveToolView.h"

class TestTray : public MoveToolView {
public:
    MIVO_CREATE_FUNC(TestTray)

    void onRun() override {
        auto ui = MivoReaderManager::getNodeFromLayvo("tray.csb", ALIGN_CENTER_BOTTOM, SCALE_FULL_X, 768, 1280);
        if (!ui) return;
        addChild(ui.get());
        setUINode(ui.get());
        setMaxPage(3);
    }
    bool onToolDropBegan(petal::Touch* touch) override {
        ++began;
        if (!acceptDrag) return false;
        setDropNode(getClickNode());
        onDropBegin(touch, copyPicture, keepVisible);
        return true;
    }
    void onToolDropMoved(petal::Touch* touch) override {
        ++moved;
        onDropMove(touch);
    }
    void onToolDropEnded(petal::Touch* touch) override {
        ++ended;
        onDropEnd(touch);
    }
    void onDropEndCallBack(petal::Touch*) override { onDropEndViewFlyEffect(true); }
    void onToolClick(petal::Touch*) override { clicks.push_back(getClickNode()->getName()); }
    void onDecodePage() override { ++decodes; }

    bool acceptDrag = true;
    bool keepVisible = false;
    std::string copyPicture;
    int began = 0, moved = 0, ended = 0, decodes = 0;
    std::vector<std::string> clicks;
};

class TrayFixture : public GameFixture {
protected:
    static constexpr float kUnit = 720.0f / 768.0f;  // window pixels per layout unit

    void SetUp() override {
        GameFixture::SetUp();
        GameBootOptions o;
        o.useArtPack = false;
        setUpPlatform(o);
        writePicture("tray_bg.png", 768, 230);
        writePicture("pen.png", 60, 120);
        writePicture("brush.png", 50, 100);
        writePicture("shadow.png", 80, 20);
        writePicture("copy.png", 40, 40);
        writePicture("common/page_c.png", 20, 20);
        writePicture("common/page_n.png", 16, 16);
        writeLayout("tray.csb", R"({"kind": "node", "name": "tray", "size": [768, 1280], "children": [
          {"kind": "sprite", "name": "bg", "picture": "tray_bg.png", "position": [384, 115]},
          {"kind": "node", "name": "tool", "children": [
            {"kind": "node", "name": "tool1", "children": [
              {"kind": "sprite", "name": "yingzi", "tag": 11, "picture": "shadow.png", "position": [130, 40]},
              {"kind": "sprite", "name": "pen", "tag": 11, "picture": "pen.png", "position": [130, 120], "scale": 0.7},
              {"kind": "sprite", "name": "yingzi", "tag": 12, "picture": "shadow.png", "position": [330, 40]},
              {"kind": "sprite", "name": "brush", "tag": 12, "picture": "brush.png", "position": [330, 120]},
              {"kind": "node", "name": "noclick", "position": [500, 80], "size": [80, 80]},
              {"kind": "node", "name": "meitonghe", "position": [620, 60], "size": [120, 120], "children": [
                {"kind": "node", "name": "lens", "tag": 5, "position": [10, 10], "size": [40, 40]},
                {"kind": "node", "name": "noclick", "position": [70, 70], "size": [40, 40]}]}]},
            {"kind": "node", "name": "tool2", "position": [768, 0], "children": [
              {"kind": "sprite", "name": "brush2", "tag": 21, "picture": "brush.png", "position": [200, 120]}]},
            {"kind": "node", "name": "tool3", "position": [1536, 0], "children": [
              {"kind": "sprite", "name": "pen3", "tag": 31, "picture": "pen.png", "position": [200, 120]}]}]},
          {"kind": "node", "name": "Up_Button", "position": [20, 300], "size": [60, 60]},
          {"kind": "node", "name": "toolon", "position": [680, 300], "size": [60, 60], "visible": false},
          {"kind": "node", "name": "tooloff", "position": [680, 300], "size": [60, 60]}]})");

        auto scene = petal::Scene::create();
        petal::Director::getInstance()->runWithScene(scene);
        tray = TestTray::create();
        ASSERT_TRUE(tray);
        ASSERT_NE(tray->getUINode(), nullptr);
        scene->addChild(tray.get());
        scene->addChild(MivoEffectLayer::getInstance());
    }

    // World point of a layout point of the tray (page container at its rest position).
    static petal::Vec2 at(float x, float y) { return petal::Vec2(x * kUnit, y * kUnit); }
    petal::Node* node(const std::string& path) const { return findAny(path); }
    petal::Node* toolNode() const { return tray->getUINode()->getChildByName("tool"); }
    petal::Node* copy() const { return MivoEffectLayer::getInstance()->getChildByTag(10000); }
    // Down at `from`, one move to `to`, up at `to`, a frame after each.
    void stroke(const petal::Vec2& from, const petal::Vec2& to) {
        touchDown(from);
        frames(1);
        touchMove(to);
        frames(1);
        touchUp(to);
        frames(1);
    }

    petal::RefPtr<TestTray> tray;
};

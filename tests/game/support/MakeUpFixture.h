// The module booted on the art pack with consent given, switched to the makeup stage (cover gone).
// Window 720 x 1280: the stage and its tray are fitted by 0.9375, the strip by 1.0.
#pragma once

#include <string>

#include "app/MivoScreenManager.h"
#include "layers/MivoMainLayer.h"
#include "painting/MivoDrawManager.h"
#include "render/Sprite.h"
#include "render/TextureCache.h"
#include "stages/makeup/MakeUpListView.h"
#include "stages/makeup/MakeUpToolView.h"
#include "stages/makeup/MakeUpView.h"
#include "support/GameFixture.h"

class MakeUpFixture : public GameFixture {
protected:
    static constexpr float kScale = 720.0f / 768.0f;  // window pixels per layout unit

    void SetUp() override {
        GameFixture::SetUp();
        petal::TextureCache::getInstance()->removeAll();
        GameBootOptions o;
        o.consent = true;
        boot(o);
        if (!usingArtPack()) GTEST_SKIP() << "the art pack has not been written";
        advance(3.3f);
        enterStage();
    }

    void enterStage() {
        MivoScreenManager::getInstance()->changeScene(SCENE_MAKEUP);
        advance(2.8f);
        ASSERT_NE(stage(), nullptr);
        ASSERT_NE(tray(), nullptr);
        ASSERT_NE(list(), nullptr);
    }

    MakeUpView* stage() const { return dynamic_cast<MakeUpView*>(MivoMainLayer::getInstance()->getUINode()); }
    MakeUpToolView* tray() const { return stage() ? stage()->getMakeUpToolView() : nullptr; }
    MakeUpListView* list() const { return stage() ? stage()->getMakeUpListView() : nullptr; }
    petal::Node* face(const std::string& name) const {
        petal::Node* f = stage()->getUINode()->getChildByName("face");
        return f ? f->getChildByName(name) : nullptr;
    }
    // The first tool of that name on any page of the tray.
    petal::Node* tool(const std::string& name) const {
        petal::Node* pages = tray()->getUINode()->getChildByName("tool");
        for (const auto& page : pages->getChildren())
            if (petal::Node* n = page->getChildByName(name)) return n;
        return nullptr;
    }
    // The page that holds the tool, shown (the page move done).
    void showPageOf(const std::string& name) {
        petal::Node* t = tool(name);
        ASSERT_NE(t, nullptr) << name;
        std::string page = t->getParent()->getName();
        tray()->setCurrentPage(std::stoi(page.substr(4)));
        tray()->onInitPage(true);
        advance(0.3f);
    }
    // `dx`: layout units right of the centre (a pencil box is tapped beside the pencil on it).
    void tapTool(const std::string& name, float dx = 0) {
        showPageOf(name);
        tapWorld(worldCentre(tool(name)) + petal::Vec2(dx * kScale, 0));
    }
    // Pulls the tool up out of the tray: the drag has begun when this returns (finger still down).
    petal::Vec2 pull(const std::string& name, float dx = 0) {
        showPageOf(name);
        petal::Vec2 at = worldCentre(tool(name)) + petal::Vec2(dx * kScale, 0);
        touchDown(at);
        frames(1);
        at.y += 100;
        touchMove(at);
        frames(1);
        return at;
    }
    static bool shows(petal::Node* node, const std::string& file) {
        auto* s = dynamic_cast<petal::Sprite*>(node);
        return s && s->getTexture() && s->getTexture() == petal::TextureCache::getInstance()->getTextureForKey(file).get();
    }
    // The picture on a tool's "flag" (its only child), or null.
    static petal::Node* tipOf(petal::Node* tool) {
        petal::Node* flag = tool ? tool->getChildByName("flag") : nullptr;
        return flag && flag->getChildren().size() == 1 ? flag->getChildren()[0].get() : nullptr;
    }
    static bool hopping(petal::Node* n) { return n && n->getNumberOfRunningActions() > 0; }
    MivoDrawManager* painter() const { return MivoDrawManager::getInstance(); }
    bool drawsWith(const std::string& file) const {
        for (const auto& icon : painter()->getDrawIcons())
            if (icon.name == file && icon.image.get() == painter()->getDrawImage()) return true;
        return false;
    }
};

// The module booted on the art pack with consent given, for the dress-up and show stages.
// Window 720 x 1280.
#pragma once

#include <string>

#include "app/MivoScreenManager.h"
#include "layers/MivoMainLayer.h"
#include "render/Sprite.h"
#include "render/TextureCache.h"
#include "stages/dressup/DressListView.h"
#include "stages/dressup/DressToolView.h"
#include "stages/dressup/DressView.h"
#include "stages/dressup/ShowView.h"
#include "support/GameFixture.h"

class DressFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        GameBootOptions o;
        o.consent = true;
        boot(o);
        if (!usingArtPack()) GTEST_SKIP() << "the art pack has not been written";
        advance(3.3f);
    }

    // Switches as the game does and waits until the new screen takes touches.
    void enter(CURRENTSCENE scene) {
        MivoScreenManager::getInstance()->changeScene(scene);
        advance(2.8f);
    }

    SaveFaceView* stage() const { return dynamic_cast<SaveFaceView*>(MivoMainLayer::getInstance()->getUINode()); }
    DressView* dress() const { return dynamic_cast<DressView*>(stage()); }
    ShowView* show() const { return dynamic_cast<ShowView*>(stage()); }
    DressToolView* tray() const { return dress() ? dress()->getDressToolView() : nullptr; }
    DressListView* list() const { return dress() ? dress()->getDressListView() : nullptr; }
    petal::Node* girl() const { return stage() && stage()->getUINode() ? stage()->getUINode()->getChildByName("girl") : nullptr; }
    petal::Node* girlPart(const std::string& name) const { return girl() ? girl()->getChildByName(name) : nullptr; }
    petal::Node* trayPart(const std::string& name) const {
        return tray() && tray()->getUINode() ? tray()->getUINode()->getChildByName(name) : nullptr;
    }
    // The first tray button of that name on either page.
    petal::Node* button(const std::string& name) const {
        petal::Node* pages = trayPart("tool");
        if (!pages) return nullptr;
        for (const auto& page : pages->getChildren())
            if (petal::Node* n = page->getChildByName(name)) return n;
        return nullptr;
    }
    // Taps a tray button, turning to its page first.
    void tapButton(const std::string& name) {
        petal::Node* b = button(name);
        ASSERT_NE(b, nullptr) << name;
        tray()->setCurrentPage(std::stoi(b->getParent()->getName().substr(4)));
        tray()->onInitPage(true);
        advance(0.3f);
        tapWorld(worldCentre(b));
    }
    // Whether a holder under "girl" wears exactly one picture, `file`.
    bool wears(const std::string& holder, const std::string& file) const {
        petal::Node* h = girlPart(holder);
        if (!h || h->getChildren().size() != 1) return false;
        auto* s = dynamic_cast<petal::Sprite*>(h->getChildren()[0].get());
        return s && s->getTexture() && s->getTexture() == petal::TextureCache::getInstance()->getTextureForKey(file).get();
    }
};

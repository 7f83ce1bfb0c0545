// The module booted with consent given on small fixture files: the home and map layouts, the button
// bar's pictures and two particle files. Window 720 x 1280 (S = 0.9375) unless a test says otherwise.
#pragma once

#include <string>

#include "app/MivoScreenManager.h"
#include "framework/MivoBaseView.h"
#include "layers/MivoButtonLayer.h"
#include "layers/MivoEffectLayer.h"
#include "layers/MivoMainLayer.h"
#include "particles/ParticleSystem.h"
#include "support/GameFixture.h"

class FrontFixture : public GameFixture {
protected:
    // Writes the fixture files and boots; the home screen is ready (cover gone) when it returns.
    void bootToHome(float safeTop = 0) {
        GameBootOptions o;
        o.useArtPack = false;
        o.consent = true;
        o.safeTop = safeTop;
        setUpPlatform(o);
        writeFiles();
        beforeBoot();
        boot(o);
        advance(3.3f);  // the logo, then the home switch with its cover
    }

    // Runs once the platform is up (fake network, host, settings) and before the module boots:
    // scripted answers for the first requests go here.
    virtual void beforeBoot() {}

    // Switches as the game does and waits until the new screen takes touches.
    void switchTo(CURRENTSCENE scene) {
        MivoScreenManager::getInstance()->changeScene(scene);
        advance(2.8f);
    }

    petal::Node* ui() const { return MivoMainLayer::getInstance()->getUINode(); }
    petal::Node* part(const std::string& name) const {
        petal::Node* root = ui();
        auto* base = dynamic_cast<MivoBaseView*>(root);
        petal::Node* layout = base ? base->getUINode() : nullptr;
        return layout ? layout->getChildByName(name) : nullptr;
    }
    // Children of the effects layer made from a particle file.
    size_t particles() const;

private:
    void writeFiles() {
        writeLayout("Scene1_bg.csb", R"({"kind": "node", "name": "Scene1_bg", "size": [768, 1280]})");
        writeLayout("Scene1.csb", R"({"kind": "node", "name": "Scene1", "size": [768, 1280], "children": [
          {"kind": "node", "name": "girl", "position": [274, 720], "anchor": [0.5, 0.5], "size": [300, 600]},
          {"kind": "node", "name": "biyan", "position": [274, 935], "anchor": [0.5, 0.5], "size": [100, 40]},
          {"kind": "node", "name": "title", "position": [294, 1130], "anchor": [0.5, 0.5], "size": [400, 120]},
          {"kind": "node", "name": "common", "position": [500, 300], "anchor": [0.5, 0.5], "size": [120, 80]},
          {"kind": "node", "name": "moregame", "position": [548, 1190], "anchor": [0.5, 0.5], "size": [90, 90]},
          {"kind": "node", "name": "start", "position": [384, 140], "anchor": [0.5, 0.5], "size": [240, 90], "scale": 0.9}]})");
        writeLayout("Scene2_BG.csb", R"({"kind": "node", "name": "Scene2_BG", "size": [768, 1280]})");
        writeLayout("Scene2.csb", R"({"kind": "node", "name": "Scene2", "size": [768, 1280], "children": [
          {"kind": "node", "name": "mask", "position": [230, 1000], "anchor": [0.5, 0.5], "size": [260, 180]},
          {"kind": "node", "name": "makeup", "position": [540, 800], "anchor": [0.5, 0.5], "size": [260, 180]},
          {"kind": "node", "name": "dressup", "position": [230, 600], "anchor": [0.5, 0.5], "size": [260, 180]},
          {"kind": "node", "name": "show", "position": [540, 400], "anchor": [0.5, 0.5], "size": [260, 180]},
          {"kind": "node", "name": "makeuphui", "position": [540, 800], "anchor": [0.5, 0.5], "size": [260, 180]},
          {"kind": "node", "name": "dressuphui", "position": [230, 600], "anchor": [0.5, 0.5], "size": [260, 180]},
          {"kind": "node", "name": "showhui", "position": [540, 400], "anchor": [0.5, 0.5], "size": [260, 180]}]})");
        for (const char* name : {"mainbtn_set_on.png", "mainbtn_set_off.png", "mainbtn_home.png", "mainbtn_music_on.png",
                                 "mainbtn_music_off.png", "mainbtn_next.png", "mainbtn_last.png", "mainbtn_save.png",
                                 "mainbtn_map.png"})
            writePicture(std::string("common/") + name, 100, 90);
        writePicture("common/zhuyi.png", 400, 60);
        writePicture("particle/dot.png", 8, 8);
        const std::string burst = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>maxParticles</key><integer>20</integer>
  <key>duration</key><real>0.3</real>
  <key>particleLifespan</key><real>0.5</real>
  <key>speed</key><real>100</real>
  <key>textureFileName</key><string>particle/dot.png</string>
</dict></plist>)";
        writeFile("particle/daquan.plist", burst);
        writeFile("particle/xiaoxing.plist", burst);
    }
};

inline size_t FrontFixture::particles() const {
    size_t n = 0;
    for (const auto& child : MivoEffectLayer::getInstance()->getChildren())
        n += dynamic_cast<petal::ParticleSystem*>(child.get()) != nullptr;
    return n;
}

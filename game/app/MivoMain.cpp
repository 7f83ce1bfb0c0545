/*
 * Assembles the game's scene once at launch. It connects the screens, adds the resource folders,
 * starts the scene and stacks the layers in it, then adds two hidden nodes for the banner area.
 * The order matters: the search paths have to be known before the first picture is loaded.
 */
#include "app/MivoMain.h"

#include "app/MivoScreens.h"
#include "core/Director.h"
#include "core/FileUtils.h"
#include "host/MivoSDKManager.h"
#include "layers/MivoBgLayer.h"
#include "layers/MivoButtonLayer.h"
#include "layers/MivoEffectLayer.h"
#include "layers/MivoMainLayer.h"
#include "layers/MivoUiLayer.h"
#include "render/Sprite.h"

using namespace petal;

void MivoMain::onRun() {
    connectMivoScreens();  // before the layers are made: the button bar builds itself at once

    FileUtils* files = FileUtils::getInstance();
    files->addSearchPath("common");
    files->addSearchPath("sound");
    files->addSearchPath("particle");

    auto scene = Scene::create();
    Director* director = Director::getInstance();
    director->runWithScene(scene);

    // No draw order is given, so the order of adding decides: the effect layer, which carries the
    // loading cover, lies above the other four.
    scene->addChild(MivoBgLayer::getInstance());
    scene->addChild(MivoMainLayer::getInstance());
    scene->addChild(MivoButtonLayer::getInstance());
    scene->addChild(MivoUiLayer::getInstance());
    scene->addChild(MivoEffectLayer::getInstance());

    Size win = director->getWinSize();
    float bannerHeight = MivoSDKManager::getBannerHeight();
    RefPtr<Node> backdrop = Sprite::create("hei.png");
    // An empty sprite replaces a missing picture, so the named node exists either way.
    if (!backdrop) backdrop = Sprite::create();
    backdrop->setAnchorPoint(Vec2(0.5f, 0.0f));
    backdrop->setPosition(win.width * 0.5f, 0.0f);
    backdrop->setName("banner_bg");
    // A factor of a tenth of the target size: at a width of 720 it is 72, which makes a picture 10
    // units wide span the window.
    backdrop->setScale(win.width * 0.1f, bannerHeight * 0.1f);
    scene->addChild(backdrop);
    backdrop->setVisible(false);

    RefPtr<Node> frame = Sprite::create("ads.png");
    if (!frame) frame = Sprite::create();
    frame->setAnchorPoint(Vec2(0.5f, 1.0f));
    frame->setPosition(win.width * 0.5f, bannerHeight);
    scene->addChild(frame);
    frame->setName("__ads");
    frame->setVisible(false);
}

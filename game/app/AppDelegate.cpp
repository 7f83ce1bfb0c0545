/*
 * Connects the host's application life cycle to the game. A host calls mivoAppInit first, so that
 * an Application instance exists to receive the callbacks. The launch callback then builds the
 * scene with its layers, requests the promo lists and picks the first view from a stored setting.
 */
#include "app/AppDelegate.h"

#include <memory>

#include "app/MivoMain.h"
#include "app/MivoScreenManager.h"
#include "core/Director.h"
#include "core/Settings.h"
#include "front/YinSiView.h"
#include "host/MivoSDKManager.h"
#include "layers/MivoMainLayer.h"
#include "promo/AppManager.h"

using namespace petal;

void mivoAppInit() {
    Application::setInstance(std::make_unique<AppDelegate>());
}

const char* mivoCurrentSceneName() { return sceneName(MivoScreenManager::getInstance()->getCurrentScene()); }

void mivoRebuildScene() { MivoScreenManager::getInstance()->rebuildView(); }

void AppDelegate::initGLContextAttrs(GLContextAttrs& attrs) {
    attrs.red = 8;
    attrs.green = 8;
    attrs.blue = 8;
    attrs.alpha = 8;
    attrs.depth = 24;
    attrs.stencil = 8;
    attrs.multisampling = 0;
}

bool AppDelegate::applicationDidFinishLaunching() {
    // The window (or headless director) is the host's; we only pace the frames.
    Director* director = Director::getInstance();
    director->setAnimationInterval(1.0f / 60.0f);

    // Must come before the code below: changeScene and addUINode both put nodes into layers of
    // this scene.
    MivoMain main;
    main.onRun();

    AppManager* apps = AppManager::getInstance();
    apps->addXinAppHttp();
    apps->addHuoBaoAppHttp();
    apps->addTuiChuAppHttp();

    // With the flag missing or false no scene is requested, so the current scene stays SCENE_NONE
    // and mivoRebuildScene does nothing until one is.
    if (Settings::getInstance()->getBool("yinsi_agree", false)) {
        MivoSDKManager::showSplash();
        MivoScreenManager::getInstance()->changeScene(SCENE_LOGO);
    } else {
        MivoMainLayer::getInstance()->addUINode(YinSiView::create());
    }
    return true;
}

void AppDelegate::applicationDidEnterBackground() { Director::getInstance()->stopAnimation(); }

void AppDelegate::applicationWillEnterForeground() { Director::getInstance()->startAnimation(); }

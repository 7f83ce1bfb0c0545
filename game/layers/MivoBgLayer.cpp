/*
 * Keeps one background node at a time and listens for the back key while the layer is on stage.
 * Each setter clears the old background before it adds a new one, so null or a picture that cannot
 * be loaded leaves the layer empty. The key listener lives from onEnter to onExit, and its
 * callback leads to onKeyReleased, which puts the exit wall on the running scene.
 */
#include "layers/MivoBgLayer.h"

#include <utility>

#include "core/Director.h"
#include "framework/MivoSingleton.h"
#include "framework/ScreenFit.h"
#include "render/Sprite.h"

using namespace petal;

MivoBgLayer* MivoBgLayer::getInstance() { return MivoSingleton<MivoBgLayer>::get(); }

void MivoBgLayer::resetInstance() { MivoSingleton<MivoBgLayer>::reset(); }

ViewFactory MivoBgLayer::exitWallFactory;

void MivoBgLayer::setExitWallFactory(ViewFactory factory) { exitWallFactory = std::move(factory); }

void MivoBgLayer::onEnter() {
    keyListener = KeyboardListener::create();
    keyListener->onKeyReleased = [this](KeyCode key, Event* e) { onKeyReleased(key, e); };
    Director::getInstance()->getEventDispatcher()->addKeyboardListener(keyListener, this);
    Layer::onEnter();
}

void MivoBgLayer::onExit() {
    if (keyListener) Director::getInstance()->getEventDispatcher()->removeListener(keyListener.get());
    keyListener = nullptr;
    Layer::onExit();
}

void MivoBgLayer::setBgNode(Node* node) {
    removeAllChildren();
    if (node) addChild(node);
}

void MivoBgLayer::setBgPngUrl(const char* path) {
    removeAllChildren();
    auto bg = Sprite::create(path ? path : "");
    if (!bg) return;
    Size win = Director::getInstance()->getWinSize();
    bg->setScale(ScreenFit::getScreenBigScale(kStageDesignSize));
    bg->setPosition(win.width * 0.5f, win.height * 0.5f);
    addChild(bg.get());
}

void MivoBgLayer::onKeyReleased(KeyCode key, Event*) {
    if (key != KeyCode::Back) return;
    Node* scene = Director::getInstance()->getRunningScene();
    // The name set below marks an open wall, so a second release of Back adds no other one.
    if (!scene || scene->getChildByName("tuichu_view")) return;
    auto wall = makeView(exitWallFactory);
    if (!wall) return;
    wall->setName("tuichu_view");
    scene->addChild(wall.get());
}

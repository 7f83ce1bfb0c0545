/*
 * Shows the centred logo and asks SceneSwitch for the home scene after 0.5 s; the wait runs on the
 * view, not the sprite, so a missing picture does not stop it.
 */
#include "app/LogoView.h"

#include "core/Action.h"
#include "core/Director.h"
#include "framework/SceneSwitch.h"
#include "framework/ScreenFit.h"
#include "render/Sprite.h"

using namespace petal;

void LogoView::onRun() {
    Size win = Director::getInstance()->getWinSize();
    if (auto logo = Sprite::create("logo.png")) {
        logo->setScale(ScreenFit::getScreenBigScale(kStageDesignSize));
        logo->setPosition(win.width * 0.5f, win.height * 0.5f);
        addChild(logo.get());
    }
    runAction(Sequence::create(
        {Wait::create(0.5f), CallFunc::create([] { SceneSwitch::changeScene(SCENE_HOME); })}));
}

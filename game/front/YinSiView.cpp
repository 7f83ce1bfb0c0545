/*
 * Shows the privacy consent dialog and acts on its answer. onRun fits the layout, pops the panel
 * in and sets isReady when the animation ends; until then touches are swallowed without effect.
 * Agreeing stores the consent, hides the panel, shows the splash and moves on to the logo scene,
 * while the other two buttons call the host and leave the dialog open.
 */
#include "front/YinSiView.h"

#include <algorithm>

#include "core/Action.h"
#include "core/Director.h"
#include "core/Settings.h"
#include "framework/MivoReaderManager.h"
#include "framework/SceneSwitch.h"
#include "host/MivoSDKManager.h"
#include "layers/MivoButtonLayer.h"
#include "state/MivoSoundManager.h"

using namespace petal;

void YinSiView::onRun() {
    MivoSoundManager::getInstance()->onPlayEffect("yinsizhengce_res/tanchukuang.mp3");
    auto layout = MivoReaderManager::getNodeFromLayvo("yinsizhengce_res/yinsi_view_shu.csb", ALIGN_CENTER,
                                                      SCALE_SMALL, kDialogDesignSize);
    if (layout) {
        setUINode(layout.get());
        addChild(layout.get());
        Size win = Director::getInstance()->getWinSize();
        Vec2 centre(win.width * 0.5f, win.height * 0.5f);
        if (Node* bg = layout->getChildByName("bg")) {
            // The backdrop under the dialog covers the whole window, whatever its shape.
            Size size = bg->getContentSize();
            float inLayout = layout->getScaleX();
            // The backdrop is a child of the scaled layout, so the cover scale is divided by the
            // layout's own; the size checks prevent a division by zero. With a 1360 x 3072 window,
            // a 680 x 1024 backdrop and a layout scale of 2, it gets max(2, 3) / 2 = 1.5.
            if (size.width > 0 && size.height > 0 && inLayout > 0) {
                bg->setPosition(layout->convertToNodeSpace(centre));
                bg->setScale(std::max(win.width / size.width, win.height / size.height) / inLayout);
            }
        }
        if (Node* di = layout->getChildByName("di")) {
            di->setPosition(di->getParent()->convertToNodeSpace(centre));
            di->setScale(0.0f);
            di->runAction(Sequence::create(
                {EaseBackOut::create(ScaleTo::create(0.5f, 1.0f)), CallFunc::create([this] { isReady = true; })}));
        }
    }
    MivoButtonLayer::getInstance()->setVisible(false);
}

bool YinSiView::onTouchBegan(Touch* touch, Event*) {
    if (!isReady) return true;
    Node* ui = getUINode();
    Node* di = ui ? ui->getChildByName("di") : nullptr;
    // Without a panel there is nothing to press, yet the touch is still taken so that it does not
    // reach the views below.
    if (!di) return true;
    Vec2 at = touch->getLocation();
    if (getIsClickNode(di->getChildByName("agree"), at)) {
        Settings::getInstance()->setBool("yinsi_agree", true);
        MivoSoundManager::getInstance()->onPlayEffect("yinsizhengce_res/tanjinkuang.mp3");
        // Once Hide has run, getIsClickNode rejects the buttons because their parent is invisible,
        // so a second tap during the wait cannot start the sequence again.
        di->runAction(Sequence::create({
            Hide::create(),
            CallFunc::create([] { MivoSDKManager::showSplash(); }),
            Wait::create(0.2f),
            CallFunc::create([] {
                MivoButtonLayer::getInstance()->setVisible(false);
                SceneSwitch::changeScene(SCENE_LOGO);
            }),
        }));
        return true;
    }
    if (getIsClickNode(di->getChildByName("disagree"), at)) MivoSDKManager::onExit();
    if (getIsClickNode(di->getChildByName("yinsi_lianjie"), at)) MivoSDKManager::onYinSiZhengCe();
    return true;
}

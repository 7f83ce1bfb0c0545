/*
 * Builds the title screen from two layouts, shifts their parts into place, and turns touches on
 * its buttons into host calls or a scene change. onRun does the placing first and then starts the
 * entrance, which animates towards the values it finds. A touch is settled in two steps:
 * onTouchBegan stores the button that was hit as the click node, and onTouchEnded acts on its
 * name. The start button stays stored, which locks the screen while its bounce leads to the map.
 */
#include "front/HomeView.h"

#include <string>

#include "core/Action.h"
#include "core/Director.h"
#include "framework/MivoReaderManager.h"
#include "framework/SceneSwitch.h"
#include "front/KeFuBtnView.h"
#include "front/RateUsView.h"
#include "front/YinSiZhengCeShuPingView.h"
#include "host/MivoSDKManager.h"
#include "layers/MivoBgLayer.h"
#include "layers/MivoEffectLayer.h"
#include "promo/MoreGamesView.h"
#include "render/Sprite.h"
#include "state/MivoSoundManager.h"

using namespace petal;

void HomeView::onRun() {
    if (auto bg = MivoReaderManager::getNodeFromLayvo("Scene1_bg.csb", ALIGN_CENTER, SCALE_BIG, kStageDesignSize)) {
        // The view keeps only a raw pointer to the background and hands the node to the background
        // layer, while the UI layout below becomes its own child.
        setUIBgNode(bg.get());
        MivoBgLayer::getInstance()->setBgNode(bg.get());
    }
    if (auto ui = MivoReaderManager::getNodeFromLayvo("Scene1.csb", ALIGN_CENTER_BOTTOM, SCALE_SMALL, kStageDesignSize)) {
        setUINode(ui.get());
        addChild(ui.get());
    }
    Node* start = part("start");
    Node* title = part("title");
    if (start) {
        // Must be read before onTitleStart, which sets the button's scale to 0; the pulse and the
        // press bounce both return to this value.
        startScale = start->getScale();
        start->setPositionY(start->getPositionY() + 200.0f);
    }
    if (Node* biyan = part("biyan")) biyan->setVisible(false);
    if (title) title->setPositionX(title->getPositionX() + 90.0f);
    // The title has its own shift of 90 and start moves only vertically, so both are left out
    // here. Everything else in the layout moves 110 to the right.
    if (uiNode)
        for (const auto& child : uiNode->getChildren())
            if (child.get() != title && child.get() != start) child->setPositionX(child->getPositionX() + 110.0f);
    onTitleStart();
    if (Node* common = part("common")) common->setVisible(false);

    Director* director = Director::getInstance();
    Size win = director->getWinSize();
    Rect safe = director->getSafeArea();
    float topInset = win.height - safe.size.height - safe.origin.y;
    if (auto kefu = KeFuBtnView::create()) {
        addChild(kefu.get());
        // create() has already run the button's onRun, so this lowers it from its finished
        // position by the height above the safe area.
        kefu->setPositionY(kefu->getPositionY() - topInset);
    }
    if (auto more = MoreGamesView::create()) addChild(more.get());
    if (auto policy = YinSiZhengCeShuPingView::create()) addChild(policy.get());
    if (auto rate = RateUsView::create()) addChild(rate.get());
    if (auto notice = Sprite::create("zhuyi.png")) {
        // The notice keeps its proportion to the stage art: in a 1536 x 2560 window the fit scale
        // is 2, so it is drawn at 0.7.
        notice->setScale(ScreenFit::getScreenSmallScale(kStageDesignSize) * 0.35f);
        notice->setAnchorPoint(Vec2(0.5f, 0.0f));
        notice->setPosition(win.width * 0.5f, 0.0f);
        addChild(notice.get());
    }
}

void HomeView::onTitleStart() {
    if (Node* title = part("title")) {
        // The resting place is taken before the title is lifted by 300, so the move ends where the
        // layout and the shift in onRun put it.
        Vec2 rest = title->getPosition();
        title->setPositionY(rest.y + 300.0f);
        title->runAction(Sequence::create({EaseBackOut::create(MoveTo::create(0.5f, rest)), ScaleTo::create(0.1f, 0.7f, 0.8f),
                                           ScaleTo::create(0.1f, 0.9f, 0.7f), ScaleTo::create(0.1f, 0.8f)}));
    }
    if (Node* start = part("start")) {
        start->setScale(0.0f);
        start->runAction(Sequence::create({Wait::create(0.8f), EaseBackOut::create(ScaleTo::create(0.5f, startScale))}));
        start->runAction(RepeatForever::create(Sequence::create({EaseBackOut::create(ScaleTo::create(0.5f, startScale * 1.1f)),
                                                                 EaseBackOut::create(ScaleTo::create(0.5f, startScale))})));
    }
}

bool HomeView::onTouchBegan(Touch* touch, Event*) {
    Node* start = part("start");
    // Once start has been pressed the screen takes no more touches.
    if (start && getClickNode() == start) return false;
    // Drops the choice of an earlier touch, so a miss leaves no button for onTouchEnded to act on.
    setClickNode(nullptr);
    Vec2 at = touch->getLocation();
    // The first hit in this order wins. getIsClickNode rejects invisible nodes, so "common",
    // hidden in onRun, takes no touch while it stays hidden.
    for (Node* button : {start, part("common"), part("moregame")}) {
        if (button && getIsClickNode(button, at)) {
            setClickNode(button);
            return true;
        }
    }
    return false;
}

void HomeView::onTouchEnded(Touch*, Event*) {
    Node* click = getClickNode();
    if (!click) return;
    const std::string& name = click->getName();
    if (name == "start") {
        onStart();
    } else if (name == "common") {
        MivoSDKManager::onCommon();
    } else if (name == "moregame") {
        MivoSDKManager::onMore();
    }
}

void HomeView::onStart() {
    MivoSoundManager::getInstance()->onPlayEffect("click_btn.mp3");
    Node* start = part("start");
    if (!start) return;
    MivoEffectLayer::getInstance()->addParticle("xiaoxing.plist", start, false);
    // The endless pulse would otherwise keep writing the scale during the bounce. It can stop at
    // any size up to 1.1 times startScale, so the scale is reset first.
    start->stopAllActions();
    start->setScale(startScale);
    start->runAction(Sequence::create({EaseBackOut::create(ScaleTo::create(0.1f, startScale * 1.1f)),
                                       EaseBackOut::create(ScaleTo::create(0.1f, startScale)),
                                       CallFunc::create([] { SceneSwitch::changeScene(SCENE_MAP); })}));
}

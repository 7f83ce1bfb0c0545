/*
 * Shows the rating prompt in the middle of the window. The button under a beginning touch is kept
 * as the click node, and the release acts on it wherever the finger has moved to by then.
 */
#include "front/PingFenView.h"

#include "core/Director.h"
#include "core/Settings.h"
#include "framework/ScreenFit.h"
#include "host/MivoSDKManager.h"
#include "layers/MivoUiLayer.h"
#include "ui/LayoutReader.h"

using namespace petal;

namespace {
constexpr const char* kButtons[] = {"queren", "quxiao", "close"};
}

void PingFenView::onRun() {
    addGrayLayer();
    auto layout = LayoutReader::load("pingfen_res/PingFen_node.csb");
    if (!layout) return;
    layout->setScale(ScreenFit::getScreenSmallScale(kStageDesignSize));
    setUINode(layout.get());
    addChild(layout.get());
    Size win = Director::getInstance()->getWinSize();
    // The centre is a point of the window, so it is converted into this view's own space first.
    layout->setPosition(convertToNodeSpace(Vec2(win.width * 0.5f, win.height * 0.5f)));
}

bool PingFenView::onTouchBegan(Touch* touch, Event*) {
    // Forgets the button of an earlier touch, so that a touch beside the buttons ends without
    // effect.
    setClickNode(nullptr);
    Node* bg = part("bg");
    // Once closing, a second tap on confirm would open the store page again.
    if (bg && !getIsClose())
        for (const char* name : kButtons) {
            Node* button = bg->getChildByName(name);
            if (button && getIsClickNode(button, touch->getLocation())) {
                setClickNode(button);
                break;
            }
        }
    return true;  // nothing below the prompt is touched while it is open
}

void PingFenView::onTouchEnded(Touch*, Event*) {
    Node* click = getClickNode();
    if (!click) return;
    if (click->getName() == "queren") {
        MivoSDKManager::onCommon();
        // PingFenManager reads this flag before it builds another prompt.
        Settings::getInstance()->setBool("has_pingfen", true);
    }
    MivoUiLayer::getInstance()->removeSUINode(this, ADD_UI_POP, nullptr);
}

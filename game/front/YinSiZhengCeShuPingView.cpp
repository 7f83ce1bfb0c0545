/*
 * Shows the policy button at the bottom of the home screen. addAction settles which child of the
 * group is visible, and the touch handlers then look for a hit among those children. A tap counts
 * when it begins and ends on the same child.
 */
#include "front/YinSiZhengCeShuPingView.h"

#include "framework/MivoReaderManager.h"
#include "framework/ScreenFit.h"
#include "host/MivoSDKManager.h"
#include "state/MivoSoundManager.h"

using namespace petal;

namespace {
constexpr int kShownTag = 1;
}

Node* YinSiZhengCeShuPingView::group() const { return part("yinsizhengce"); }

void YinSiZhengCeShuPingView::onRun() {
    auto layout = MivoReaderManager::getNodeFromLayvo("yinsizhengce/yinsizhengce_shuping.csb", ALIGN_CENTER_BOTTOM,
                                                      SCALE_FULL_X, kDialogDesignSize);
    if (!layout) return;
    setUINode(layout.get());
    addChild(layout.get());
    addAction();
}

void YinSiZhengCeShuPingView::addAction() {
    Node* buttons = group();
    if (!buttons) return;
    // With tags 0, 1, 1 the first child is hidden, the second shown and the third left alone; with
    // no child tagged 1 all are hidden.
    for (const auto& child : buttons->getChildren()) {
        child->setVisible(false);
        if (child->getTag() == kShownTag) {
            child->setVisible(true);
            break;  // later children keep the visibility of the layout
        }
    }
}

bool YinSiZhengCeShuPingView::onTouchBegan(Touch* touch, Event*) {
    setClickNode(nullptr);
    Node* buttons = group();
    if (!buttons) return false;
    for (const auto& child : buttons->getChildren()) {
        if (getIsClickNode(child.get(), touch->getLocation())) {
            setClickNode(child.get());
            return true;
        }
    }
    return false;
}

void YinSiZhengCeShuPingView::onTouchEnded(Touch* touch, Event*) {
    Node* click = getClickNode();
    // Sliding off the button before the release cancels the tap.
    if (!click || !getIsClickNode(click, touch->getLocation())) return;
    MivoSoundManager::getInstance()->onPlayEffect("doudou.mp3");
    MivoSDKManager::onYinSiZhengCe();
}

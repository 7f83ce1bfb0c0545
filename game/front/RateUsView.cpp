/*
 * Loads the button into the bottom right corner and calls the host when a touch that began on it
 * ends.
 */
#include "front/RateUsView.h"

#include "framework/MivoReaderManager.h"
#include "framework/ScreenFit.h"
#include "host/MivoSDKManager.h"
#include "render/Sprite.h"

using namespace petal;

void RateUsView::onRun() {
    auto layout = MivoReaderManager::getNodeFromLayvo("rateus/rateus_shu.csb", ALIGN_RIGHT_BOTTOM, SCALE_FULL_X, kDialogDesignSize);
    if (!layout) return;
    setUINode(layout.get());
    addChild(layout.get());
    // The cast gives null for a missing child as well as for one that is no sprite, and the
    // layout's picture then stays.
    if (auto* common = dynamic_cast<Sprite*>(layout->getChildByName("common"))) common->setTexture("rateus/pingjia_zhongwen.png");
}

bool RateUsView::onTouchBegan(Touch* touch, Event*) {
    setClickNode(nullptr);
    Node* common = part("common");
    // A miss returns false, so this view does not claim the touch.
    if (!common || !getIsClickNode(common, touch->getLocation())) return false;
    setClickNode(common);
    return true;
}

void RateUsView::onTouchEnded(Touch*, Event*) {
    Node* click = getClickNode();
    if (click && click->getName() == "common") MivoSDKManager::onCommon();
}

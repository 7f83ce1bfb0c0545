/*
 * Shows a centred panel over a gray backdrop and removes it through the UI layer when a touch that
 * began on the close button ends.
 */
#include "front/KeFuView.h"

#include "framework/MivoReaderManager.h"
#include "framework/ScreenFit.h"
#include "layers/MivoUiLayer.h"

using namespace petal;

void KeFuView::onRun() {
    // Added first so that the backdrop is drawn behind the panel.
    addGrayLayer();
    auto layout = MivoReaderManager::getNodeFromLayvo("kefu/kefu_shu.csb", ALIGN_CENTER, SCALE_SMALL, kDialogDesignSize);
    if (!layout) return;
    setUINode(layout.get());
    addChild(layout.get());
}

bool KeFuView::onTouchBegan(Touch* touch, Event*) {
    setClickNode(nullptr);
    Node* close = part("close");
    if (close && getIsClickNode(close, touch->getLocation())) setClickNode(close);
    return true;  // the panel claims every touch until it is removed
}

void KeFuView::onTouchEnded(Touch*, Event*) {
    // Further taps while the panel shrinks do no harm, because removeSUINode ignores a view
    // already marked as closing.
    if (getClickNode()) MivoUiLayer::getInstance()->removeSUINode(this, ADD_UI_POP, nullptr);
}

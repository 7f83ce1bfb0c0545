/*
 * Shows a single button in the window's upper left corner and, when a touch that began on it ends,
 * opens a service panel on the shared UI layer.
 */
#include "front/KeFuBtnView.h"

#include "framework/MivoReaderManager.h"
#include "framework/ScreenFit.h"
#include "front/KeFuView.h"
#include "layers/MivoUiLayer.h"

using namespace petal;

void KeFuBtnView::onRun() {
    auto layout = MivoReaderManager::getNodeFromLayvo("kefu/kefu_shu_btn.csb", ALIGN_LEFT_TOP, SCALE_SMALL, kDialogDesignSize);
    // Without the layout there is no UI node, so part finds no button and onTouchBegan lets the
    // touches pass.
    if (!layout) return;
    setUINode(layout.get());
    if (Node* kefu = layout->getChildByName("kefu")) kefu->setScale(0.7f);
    addChild(layout.get());
}

bool KeFuBtnView::onTouchBegan(Touch* touch, Event*) {
    setClickNode(nullptr);
    Node* kefu = part("kefu");
    if (!kefu || !getIsClickNode(kefu, touch->getLocation())) return false;
    setClickNode(kefu);
    return true;
}

void KeFuBtnView::onTouchEnded(Touch*, Event*) {
    if (!getClickNode()) return;
    if (auto panel = KeFuView::create()) MivoUiLayer::getInstance()->addSUINode(panel.get(), ADD_UI_POP);
}

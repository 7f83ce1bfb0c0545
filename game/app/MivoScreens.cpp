/*
 * Hands the layers and the SDK manager the functions that create views for them. The lambdas
 * capture nothing and make a new view at each call, so no view is built here.
 */
#include "app/MivoScreens.h"

#include "app/MivoScreenManager.h"
#include "front/YinSiZhengCeKuangView.h"
#include "host/MivoSDKManager.h"
#include "layers/MivoBgLayer.h"
#include "layers/MivoButtonLayer.h"
#include "layers/MivoEffectLayer.h"
#include "photo/MivoPrintScreenManager.h"
#include "photo/PrintScreenView.h"
#include "promo/MoreGamesBtnView.h"
#include "promo/TuiChuView.h"

using petal::Node;
using petal::RefPtr;

void connectMivoScreens() {
    // Called for its constructor alone; from then on, requests made through SceneSwitch reach the
    // manager.
    MivoScreenManager::getInstance();  // the switch connects itself to SceneSwitch
    MivoBgLayer::setExitWallFactory([]() -> RefPtr<Node> { return TuiChuView::create(); });
    MivoButtonLayer::setMoreGamesBtnFactory([]() -> RefPtr<Node> { return MoreGamesBtnView::create(); });
    MivoEffectLayer::setPrintScreenFactory([]() -> RefPtr<Node> { return PrintScreenView::create(); });
    MivoSDKManager::setPolicyPageFactory([]() -> RefPtr<Node> { return YinSiZhengCeKuangView::create(); });
    MivoSDKManager::setBeforeExit([] { MivoPrintScreenManager::finishWrites(); });
}

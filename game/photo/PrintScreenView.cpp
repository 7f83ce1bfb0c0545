/*
 * Opens the screenshot pop-up, puts the freshly taken picture into the layout's frame and turns
 * button touches into save, e-mail or close. onRun builds the view from back to front: backdrop,
 * layout, picture. onTouchBegan stores the button it hits as the click node and onTouchEnded acts
 * on that node, so the two work only as a pair. The picture comes from MivoPrintScreenManager,
 * which is told to let go of it when the view exits.
 */
#include "photo/PrintScreenView.h"

#include <string>

#include "core/Director.h"
#include "framework/MivoReaderManager.h"
#include "framework/ScreenFit.h"
#include "host/MivoSDKManager.h"
#include "photo/MivoPrintScreenManager.h"
#include "render/RenderTexture.h"
#include "render/Sprite.h"
#include "state/MivoData.h"
#include "state/MivoSoundManager.h"

using namespace petal;

namespace {
// The buttons in the order a touch is tested against them.
const char* const kButtons[] = {"close", "email", "photo"};
}  // namespace

void PrintScreenView::onRun() {
    bannerWasVisible = MivoData::getInstance()->getBannerVisible();
    MivoSDKManager::hideBanner();
    MivoSoundManager::getInstance()->onPlayEffect("xiangji.mp3");

    Size win = Director::getInstance()->getWinSize();
    if (auto backdrop = Sprite::create("printscreen/printscreen_alpha_bg.png")) {
        backdrop->setScale(ScreenFit::getScreenBigScale(kStageDesignSize));
        backdrop->setPosition(win.width * 0.5f, win.height * 0.5f);
        addChild(backdrop.get());
    }
    auto ui = MivoReaderManager::getNodeFromLayvo("printscreen/printscreen.csb", ALIGN_CENTER, SCALE_SMALL, kStageDesignSize);
    if (!ui) return;
    setUINode(ui.get());
    addChild(ui.get());

    // Taken before this pop-up is on screen, so the picture shows the stage without it.
    RenderTexture* picture = MivoPrintScreenManager::getInstance()->printScreen();
    Node* core = part("core");
    // Without a picture or a frame the pop-up still opens and its buttons work; the size test also
    // keeps the divisions below off zero.
    if (!picture || !core || win.width <= 0 || win.height <= 0) return;
    ui->addChild(picture);
    picture->setPosition(core->getPosition());
    Size frame = core->getContentSize();
    // Fits the window-sized picture to the frame, each axis on its own: a frame 540 wide at scale
    // 1 in a window 1080 wide gives 0.5.
    picture->setScale(frame.width * core->getScaleX() / win.width, frame.height * core->getScaleY() / win.height);
}

bool PrintScreenView::onTouchBegan(Touch* touch, Event*) {
    // Drops the button of the previous touch, so that a touch that hits none does nothing when it
    // ends.
    setClickNode(nullptr);
    for (const char* name : kButtons) {
        Node* button = part(name);
        if (button && getIsClickNode(button, touch->getLocation())) {
            setClickNode(button);
            break;
        }
    }
    // Claimed even when no button was hit.
    return true;
}

void PrintScreenView::onTouchEnded(Touch*, Event*) {
    Node* button = getClickNode();
    if (!button) return;
    // The button the touch began on decides, wherever the finger is lifted.
    const std::string& name = button->getName();
    MivoPrintScreenManager* screens = MivoPrintScreenManager::getInstance();
    if (name == "email") {
        screens->sendEmailPrintScreen();
    } else if (name == "photo") {
        screens->savePrintScreen();
    } else if (name == "close") {
        setClickNode(nullptr);
        if (bannerWasVisible) MivoSDKManager::showBanner();
        RefPtr<PrintScreenView> keep(this);  // removal may drop the last reference mid-handler
        removeFromParent();
    }
}

void PrintScreenView::onExit() {
    MivoBaseView::onExit();
    MivoPrintScreenManager::getInstance()->releaseScreenTexture();
}

#include "photo/MivoPrintScreenManager.h"

#include <string>

#include "core/Action.h"
#include "core/Director.h"
#include "core/Log.h"
#include "framework/MivoSingleton.h"
#include "host/MivoSDKManager.h"
#include "layers/MivoBgLayer.h"
#include "layers/MivoEffectLayer.h"
#include "layers/MivoMainLayer.h"

using namespace petal;

MivoPrintScreenManager* MivoPrintScreenManager::getInstance() { return MivoSingleton<MivoPrintScreenManager>::get(); }

void MivoPrintScreenManager::resetInstance() { MivoSingleton<MivoPrintScreenManager>::reset(); }

RenderTexture* MivoPrintScreenManager::printScreen() {
    isSaved = false;
    if (!screenTexture) {
        Size win = Director::getInstance()->getWinSize();
        int w = static_cast<int>(win.width), h = static_cast<int>(win.height);
        if (w <= 0 || h <= 0) return nullptr;
        screenTexture = RenderTexture::create(w, h);
        if (!screenTexture) return nullptr;
    }
    // The last picture may still be shown by an open pop-up on the effects layer: drawing it into
    // itself would read the texture being written.
    screenTexture->removeFromParent();
    if (screenTexture->begin()) {
        screenTexture->visitNode(MivoBgLayer::getInstance());
        screenTexture->visitNode(MivoMainLayer::getInstance());
        screenTexture->visitNode(MivoEffectLayer::getInstance());
        screenTexture->end();
    }
    return screenTexture.get();
}

void MivoPrintScreenManager::savePrintScreen() {
    saveMode = kSaveToGallery;
    beginSavePrintScreen();
}

void MivoPrintScreenManager::sendEmailPrintScreen() {
    saveMode = kSendByEmail;
    beginSavePrintScreen();
}

void MivoPrintScreenManager::beginSavePrintScreen() {
    if (!isSaved) {
        std::string path;
        // No host method, or a host that names no file: nothing is written, the host call still runs.
        if (MivoSDKManager::callHostString("getSDPictures", path) && !path.empty() && screenTexture)
            screenTexture->saveToFile(path, [](RenderTexture*, const std::string& file, bool ok) {
                if (ok) logInfo("photo", "screenshot written to %s", file.c_str());
            });
    }
    if (Scene* scene = Director::getInstance()->getRunningScene())
        scene->runAction(Sequence::create({Wait::create(kHostCallDelay), CallFunc::create([] {
                                               MivoPrintScreenManager::getInstance()->savePrintScreening();
                                           })}));
    isSaved = true;
}

void MivoPrintScreenManager::savePrintScreening() {
    if (saveMode == kSaveToGallery)
        MivoSDKManager::callHostVoid("savePrintScreen");
    else if (saveMode == kSendByEmail)
        MivoSDKManager::callHostVoid("sendEmailPrintScreen");
}

#include "photo/MivoPrintScreenManager.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/Action.h"
#include "core/Director.h"
#include "core/Log.h"
#include "core/WorkQueue.h"
#include "framework/MivoSingleton.h"
#include "host/MivoSDKManager.h"
#include "layers/MivoBgLayer.h"
#include "layers/MivoEffectLayer.h"
#include "layers/MivoMainLayer.h"
#include "render/Renderer.h"

using namespace petal;

namespace {

// The writes in flight and how the finished ones went. Made on first use and never destroyed, so
// that whatever runs at the process's end (the manager's destructor among them) still finds it;
// the process's end waits for the writes in flight.
struct Writes {
    struct Read {
        RefPtr<RenderTexture> shot;
        std::string path;
    };
    std::vector<Read> toRead;  // pictures waiting for their frame to be drawn (game thread only)
    std::mutex mutex;
    std::vector<std::pair<std::string, bool>> finished;  // path, written
    WorkQueue queue;
};

Writes& writes() {
    static Writes* w = [] {
        auto* made = new Writes;
        std::atexit([] { writes().queue.waitIdle(); });
        return made;
    }();
    return *w;
}

// Encodes and writes a picture read back from the screenshot texture, off the game thread.
void queueWrite(RefPtr<Image> picture, const std::string& path) {
    writes().queue.post([picture = std::move(picture), path] {
        bool ok = picture->saveToPNG(path);  // to a temporary name first, renamed when complete
        std::lock_guard<std::mutex> lock(writes().mutex);
        writes().finished.emplace_back(path, ok);
    });
}

// Reads every waiting picture back from its texture and queues its write.
void readBack(Renderer& r) {
    std::vector<Writes::Read> reads;
    reads.swap(writes().toRead);
    for (const Writes::Read& read : reads) {
        RefPtr<Image> picture = r.readTarget(read.shot->getTexture());
        if (picture)
            queueWrite(std::move(picture), read.path);
        else
            logError("photo", "cannot read the screenshot back for %s", read.path.c_str());
    }
}

}  // namespace

MivoPrintScreenManager::~MivoPrintScreenManager() { writes().queue.waitIdle(); }

MivoPrintScreenManager* MivoPrintScreenManager::getInstance() { return MivoSingleton<MivoPrintScreenManager>::get(); }

void MivoPrintScreenManager::resetInstance() { MivoSingleton<MivoPrintScreenManager>::reset(); }

void MivoPrintScreenManager::finishWrites() {
    // A picture whose frame has not been drawn yet (the exit in the frame of the press) is read
    // back now: its texture was drawn when the pop-up opened.
    if (!writes().toRead.empty())
        if (Renderer* r = Director::getInstance()->getRenderer()) readBack(*r);
    writes().queue.waitIdle();
    std::vector<std::pair<std::string, bool>> finished;
    {
        std::lock_guard<std::mutex> lock(writes().mutex);
        finished.swap(writes().finished);
    }
    for (const auto& [path, ok] : finished) {
        if (ok)
            logInfo("photo", "screenshot written to %s", path.c_str());
        else
            logError("photo", "cannot write the screenshot to %s", path.c_str());
    }
}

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

void MivoPrintScreenManager::releaseScreenTexture() { screenTexture = nullptr; }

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
        if (MivoSDKManager::callHostString("getSDPictures", path) && !path.empty() && screenTexture) {
            // Read back once this frame is drawn, so the picture holds everything drawn into it.
            writes().toRead.push_back({screenTexture, path});
            Renderer::queueRenderStep([](Renderer& r) { readBack(r); });
        }
    }
    if (Scene* scene = Director::getInstance()->getRunningScene())
        scene->runAction(Sequence::create({Wait::create(kHostCallDelay), CallFunc::create([] {
                                               MivoPrintScreenManager::getInstance()->savePrintScreening();
                                           })}));
    isSaved = true;
}

void MivoPrintScreenManager::savePrintScreening() {
    finishWrites();  // the host reads the file it named: it must be complete
    if (saveMode == kSaveToGallery)
        MivoSDKManager::callHostVoid("savePrintScreen");
    else if (saveMode == kSendByEmail)
        MivoSDKManager::callHostVoid("sendEmailPrintScreen");
}

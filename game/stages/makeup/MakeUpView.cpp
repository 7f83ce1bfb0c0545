/*
 * Puts the makeup stage together and links its tray with its swatch strip. A tool tap reaches
 * onAddList, which opens, switches or closes the strip, and onJumpTool passes a hint on to the
 * tray. currentList is the shared record of what is open, and the eye picture is redrawn from
 * MivoData.
 */
#include "stages/makeup/MakeUpView.h"

#include "framework/MivoReaderManager.h"
#include "framework/ScreenFit.h"
#include "layers/MivoBgLayer.h"
#include "layers/MivoEffectLayer.h"
#include "render/Sprite.h"
#include "stages/makeup/MakeUpListView.h"
#include "stages/makeup/MakeUpToolView.h"
#include "state/MivoData.h"

using namespace petal;

namespace {
const char* const kEyeBurst = "daxing.plist";
}  // namespace

Node* MakeUpView::facePart(const char* name) const {
    Node* face = part("face");
    return face ? face->getChildByName(name) : nullptr;
}

void MakeUpView::onRun() {
    if (auto bg = MivoReaderManager::getNodeFromLayvo("Scene4_BG.csb", ALIGN_CENTER, SCALE_BIG, kStageDesignSize)) {
        setUIBgNode(bg.get());
        // The background is handed to the shared background layer and not added as a child here.
        MivoBgLayer::getInstance()->setBgNode(bg.get());
    }
    if (auto ui = MivoReaderManager::getNodeFromLayvo("Scene4.csb", ALIGN_CENTER_BOTTOM, SCALE_SMALL, kStageDesignSize)) {
        setUINode(ui.get());
        addChild(ui.get());
    }
    if (auto tray = MakeUpToolView::create()) {
        addChild(tray.get());
        makeUpToolView = tray.get();
    }
    if (auto list = MakeUpListView::create()) {
        addChild(list.get());
        // The strip exists from the start but stays hidden until a category is asked for.
        list->setVisible(false);
        makeUpListView = list.get();
    }
    MivoData::getInstance()->enterMakeupStage();
    // Comes last because it needs the face from the layout and the tray pointer set above.
    showKeptPainting();
}

void MakeUpView::showKeptPainting() {
    // A later visit starts from what the player made: the painting the engine keeps and the eye
    // colour chosen (the next capture carries them on).
    Node* face = part("face");
    if (face && makeUpToolView) makeUpToolView->showKeptPainting(face);
    addYanJing(false);
}

void MakeUpView::addYanJing(bool withEffect) {
    // A missing "eye", or one that is not a sprite, leaves the stage as it is. With the default
    // YanJing of 5 the file is "4/5.png".
    auto* eye = dynamic_cast<Sprite*>(facePart("eye"));
    if (!eye) return;
    eye->setTexture("4/" + std::to_string(MivoData::getInstance()->getYanJing()) + ".png");
    if (withEffect) MivoEffectLayer::getInstance()->addParticle(kEyeBurst, eye, false);
}

void MakeUpView::onAddList(int32_t list) {
    if (!makeUpListView) return;
    // From -1, asking for 3 opens 3, asking for 4 then switches straight to 4, and asking for 4
    // again closes the strip and returns to -1.
    if (list == currentList) {
        currentList = -1;
        makeUpListView->onListVisible(false);
        return;
    }
    currentList = list;
    makeUpListView->onAddList(list);
}

void MakeUpView::onJumpTool(const std::string& name) {
    if (makeUpToolView) makeUpToolView->onJumpTool(name);
}

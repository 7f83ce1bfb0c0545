/*
 * Shows the stage map and drives it from one table that ties each button to its scene, its gray
 * overlay and its progress flags. onRun loads the layouts and lets onShowHui bring the overlays in
 * line with the flags. A touch stores the button it hits as the click node; on release
 * onSeleteScene looks up the table row by the button's name and either clears the choice or starts
 * the scene change.
 */
#include "front/MapView.h"

#include <string>

#include "core/Action.h"
#include "framework/MivoReaderManager.h"
#include "framework/SceneSwitch.h"
#include "layers/MivoBgLayer.h"
#include "layers/MivoEffectLayer.h"
#include "state/MivoData.h"
#include "state/MivoSoundManager.h"

using namespace petal;

namespace {
struct Stage {
    const char* button;
    CURRENTSCENE scene;
    const char* overlay;  // null: always open
    bool (MivoData::*isOpen)() const;
    bool (MivoData::*isFirst)() const;
    void (MivoData::*setFirst)(bool);
};

// Each row's flags are named after the stage before it: "makeup" opens on getMapMask, "show" on
// getMapDress. A row with an overlay needs all three member pointers, because onShowHui calls them
// without a null check; "mask" has no overlay and is skipped there.
const Stage kStages[] = {
    {"mask", SCENE_MASK, nullptr, nullptr, nullptr, nullptr},
    {"makeup", SCENE_MAKEUP, "makeuphui", &MivoData::getMapMask, &MivoData::getMapMaskFirst, &MivoData::setMapMaskFirst},
    {"dressup", SCENE_DRESS, "dressuphui", &MivoData::getMapMakeup, &MivoData::getMapMakeupFirst,
     &MivoData::setMapMakeupFirst},
    {"show", SCENE_SHOW, "showhui", &MivoData::getMapDress, &MivoData::getMapDressFirst, &MivoData::setMapDressFirst},
};

const Stage* stageOf(const std::string& button) {
    for (const Stage& stage : kStages)
        if (button == stage.button) return &stage;
    return nullptr;
}

// The null test must come first, since calling through a null member pointer is undefined.
bool isOpen(const Stage& stage) { return !stage.isOpen || (MivoData::getInstance()->*stage.isOpen)(); }
}  // namespace

void MapView::onRun() {
    if (auto bg = MivoReaderManager::getNodeFromLayvo("Scene2_BG.csb", ALIGN_CENTER, SCALE_BIG, kStageDesignSize)) {
        setUIBgNode(bg.get());
        MivoBgLayer::getInstance()->setBgNode(bg.get());
    }
    if (auto ui = MivoReaderManager::getNodeFromLayvo("Scene2.csb", ALIGN_CENTER_BOTTOM, SCALE_SMALL, kStageDesignSize)) {
        setUINode(ui.get());
        addChild(ui.get());
    }
    onShowHui();
}

void MapView::onShowHui() {
    MivoData* data = MivoData::getInstance();
    for (const Stage& stage : kStages) {
        if (!stage.overlay || !isOpen(stage)) continue;  // a closed stage keeps its overlay
        Node* overlay = part(stage.overlay);
        if ((data->*stage.isFirst)()) {
            // The first visit since the stage opened: the overlay shrinks away, then a burst.
            if (overlay)
                overlay->runAction(Sequence::create({ScaleTo::create(0.8f, 0.0f), CallFunc::create([overlay] {
                                                         MivoEffectLayer::getInstance()->addParticle("daquan.plist", overlay, true);
                                                     })}));
            (data->*stage.setFirst)(false);
        } else if (overlay) {
            overlay->setVisible(false);
        }
    }
}

bool MapView::onTouchBegan(Touch* touch, Event*) {
    // A stage has been chosen: no further touches until the switch.
    if (getClickNode()) return false;
    Vec2 at = touch->getLocation();
    for (const Stage& stage : kStages) {
        Node* button = part(stage.button);
        if (button && getIsClickNode(button, at)) {
            setClickNode(button);
            return true;
        }
    }
    return false;
}

void MapView::onTouchEnded(Touch*, Event*) { onSeleteScene(); }

void MapView::onSeleteScene() {
    Node* button = getClickNode();
    if (!button) return;
    // The button was found by its table name in onTouchBegan, so the lookup by name leads back to
    // the same row.
    const Stage* stage = stageOf(button->getName());
    if (!stage || !isOpen(*stage)) {
        setClickNode(nullptr);  // a closed stage: nothing happens, the next touch may choose again
        return;
    }
    MivoSoundManager::getInstance()->onPlayEffect("click_btn.mp3");
    MivoEffectLayer::getInstance()->addParticle("xiaoxing.plist", button, false);
    // Both axes are kept apart so that a button stretched in the layout returns to its own shape:
    // 0.8 by 1.0 peaks at 0.88 by 1.1 and comes back. The click node stays set from here on, so
    // onTouchBegan refuses touches until the scene changes.
    float sx = button->getScaleX(), sy = button->getScaleY();
    CURRENTSCENE scene = stage->scene;
    button->runAction(Sequence::create({EaseBackOut::create(ScaleTo::create(0.1f, sx * 1.1f, sy * 1.1f)),
                                        EaseBackOut::create(ScaleTo::create(0.1f, sx, sy)),
                                        CallFunc::create([scene] { SceneSwitch::changeScene(scene); })}));
}

/*
 * Builds the face, the background and the tool tray, gives the face layers their starting look,
 * and then handles taps on the two eye patches. The layers are looked up by name under the UI
 * node, so the face layout has to be set before their opacity or visibility is touched. A tapped
 * patch is held as the click node from the touch's begin to its end, which hides it and checks
 * whether the dark circles may fade.
 */
#include "stages/facecare/MaskView.h"

#include "core/Action.h"
#include "framework/ScreenFit.h"
#include "framework/MivoReaderManager.h"
#include "layers/MivoBgLayer.h"
#include "stages/facecare/MaskToolView.h"

using namespace petal;

namespace {
constexpr const char* kFaceLayout = "Scene3.csb";
constexpr const char* kBackgroundLayout = "Scene3_BG.csb";
// Layers that start invisible but hit-testable (opacity 1): the tools fade them up where they pass.
const char* const kFaintLayers[] = {"mouth_shi", "shuiguo1", "shuiguo2"};
// The eye patches, in the order a touch tests them.
const char* const kPatches[] = {"yantie1", "yantie2"};
constexpr uint8_t kFaint = 1;
constexpr float kDarkCirclesFade = 0.5f;
}  // namespace

Node* MaskView::getFacePart(const char* name) const { return part(name); }

void MaskView::onRun() {
    if (auto ui = MivoReaderManager::getNodeFromLayvo(kFaceLayout, ALIGN_CENTER_BOTTOM, SCALE_SMALL, kStageDesignSize)) {
        setUINode(ui.get());
        addChild(ui.get());
    }
    if (auto bg = MivoReaderManager::getNodeFromLayvo(kBackgroundLayout, ALIGN_CENTER, SCALE_BIG, kStageDesignSize)) {
        setUIBgNode(bg.get());
        MivoBgLayer::getInstance()->setBgNode(bg.get());
    }
    // The tray must be a direct child of this view: it reaches the face layers by casting its
    // parent to MaskView.
    if (auto tray = MaskToolView::create()) {
        toolView = tray.get();
        addChild(tray.get());
    }

    if (Node* wet = getFacePart("shi"))
        for (const auto& spot : wet->getChildren()) spot->setOpacity(kFaint);
    for (const char* name : kFaintLayers)
        if (Node* layer = getFacePart(name)) layer->setOpacity(kFaint);
    // Walks all children because every one with this name is hidden, where a lookup by name would
    // give a single node.
    if (Node* pimples = getFacePart("doudou"))
        for (const auto& child : pimples->getChildren())
            if (child->getName() == "doudoushui") child->setVisible(false);
}

bool MaskView::onTouchBegan(Touch* touch, Event*) {
    Vec2 at = touch->getLocation();
    for (const char* name : kPatches) {
        Node* patch = getFacePart(name);
        if (patch && getIsClickNode(patch, at)) {
            setClickNode(patch);
            return true;
        }
    }
    return false;
}

void MaskView::onTouchEnded(Touch*, Event*) {
    Node* patch = getClickNode();
    if (!patch) return;
    setClickNode(nullptr);
    patch->setVisible(false);
    Node* left = getFacePart(kPatches[0]);
    Node* right = getFacePart(kPatches[1]);
    // A patch missing from the layout counts as taken off. With yantie1 hidden and yantie2 still
    // visible, bothOff is false and the circles stay.
    bool bothOff = (!left || !left->isVisible()) && (!right || !right->isVisible());
    if (!bothOff) return;
    if (Node* circles = getFacePart("heiyanquan")) circles->runAction(FadeTo::create(kDarkCirclesFade, 0));
}

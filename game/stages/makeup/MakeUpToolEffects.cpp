// What the makeup tools do while they are dragged: the copy with its colour tip, the face part
// the painting engine paints on, the brush point, the brush sound and the flight home.
#include "painting/MivoDrawManager.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "stages/makeup/MakeUpToolTable.h"
#include "stages/makeup/MakeUpToolView.h"
#include "state/MivoData.h"
#include "state/MivoSoundManager.h"

using namespace petal;

namespace {
const MakeUpTool* toolOf(const Node* node) { return node ? makeUpTool(node->getName()) : nullptr; }

// Wrapping init in a std::string compares the text rather than the pointers; init must not be
// null.
bool isVisitPicture(const char* init) {
    for (const char* picture : kMakeUpVisitPictures)
        if (std::string(init) == picture) return true;
    return false;
}
}  // namespace

// Returns false before changing anything when the clicked node has no row in the tool table.
// Otherwise it makes the dragged copy and arms the painter, which the move and end handlers then
// build on.
bool MakeUpToolView::onToolDropBegan(Touch* touch) {
    Node* picked = getClickNode();
    const MakeUpTool* tool = toolOf(picked);
    if (!tool) return false;
    onStopJumpTool();
    setDropNode(picked);
    onDropBegin(touch, tool->copy, false);
    const MivoData& data = *MivoData::getInstance();
    // The tip is a child of the copy, so it travels with it, and its position is in the copy's own
    // coordinates.
    if (Sprite* copy = getDropingView(); copy && tool->tip) {
        if (auto tip = Sprite::create(tool->tip(data))) {
            copy->addChild(tip.get(), tool->tipZ);
            tip->setPosition(tool->tipPosition);
        }
    }
    MivoDrawManager* painter = MivoDrawManager::getInstance();
    // The picture to paint with is looked up from the game state at pick-up, so the swatch chosen
    // before the drag decides the colour.
    painter->addDrawImage(dynamic_cast<Sprite*>(stagePart(tool->part)), tool->init, tool->draw(data), DRAW_COPY,
                          tool->radius, true);
    painter->onDrawBegan(touch->getLocation());
    return true;
}

void MakeUpToolView::onToolDropMoved(Touch* touch) {
    if (!dropNode) return;
    if (const MakeUpTool* tool = toolOf(dropNode)) {
        Vec2 finger = touch->getLocation();
        Vec2 brush = finger;
        if (Sprite* copy = getDropingView()) {
            Size size = copy->getContentSize();
            // Moves from the finger to the brush tip, left by half the width and up by half the
            // height, each corrected by the tool's offset. The offset is in unscaled copy units:
            // for a 100 x 200 copy at scale 0.5 with offset (-10, 20), a finger at (300, 400)
            // gives (280, 460). Without a copy the finger itself paints.
            brush = Vec2(finger.x - (size.width * 0.5f + tool->brushOffset.x) * copy->getScaleX(),
                         finger.y + (size.height * 0.5f + tool->brushOffset.y) * copy->getScaleY());
        }
        MivoDrawManager::getInstance()->onDrawMoved(brush);
        // Painting always uses the brush point; the sound test alone can use the finger instead,
        // as the tool's row decides.
        if (getIsClickNode(stagePart(tool->part), tool->soundAtFinger ? finger : brush)) onPlayEffect(kBrushSound);
    }
    onDropMove(touch);
}

void MakeUpToolView::onToolDropEnded(Touch* touch) {
    if (!dropNode) return;
    MivoSoundManager::getInstance()->onRandomEffect();
    if (const MakeUpTool* tool = toolOf(dropNode); tool && tool->endsStroke) MivoDrawManager::getInstance()->onDrawEnd();
    onDropEnd(touch);
}

void MakeUpToolView::onDropEndCallBack(Touch*) { onDropEndViewFlyEffect(true); }

// Matches the engine's kept images to face parts by the tool's unpainted picture, which serves as
// the icon's name. If several match one part, the last one applied stays. Parts whose init is
// among the visit pictures keep the look they have.
void MakeUpToolView::showKeptPainting(Node* face) const {
    if (!face) return;
    const auto& kept = MivoDrawManager::getInstance()->getInitIcons();
    for (const MakeUpTool* tool = makeUpToolsBegin(); tool != makeUpToolsEnd(); ++tool) {
        auto* part = dynamic_cast<Sprite*>(face->getChildByName(tool->part));
        if (!part || isVisitPicture(tool->init)) continue;
        for (const DrawImageIcon& icon : kept)
            if (icon.name == tool->init && icon.image)
                if (auto texture = Texture::create(*icon.image)) part->setTexture(texture);
    }
}

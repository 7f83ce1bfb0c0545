#include "tools/MivoDropView.h"

#include "core/Action.h"
#include "framework/ScreenFit.h"
#include "layers/MivoEffectLayer.h"
#include "render/Sprite.h"

using namespace petal;

static_assert(MivoDropView::kDropTag == MivoEffectLayer::kDragTag, "the effects layer gates touches on the copy's tag");

Sprite* MivoDropView::getDropingView() const {
    // A copy without a parent has been removed from the effects layer: it is no longer dragged.
    if (dropingView && !dropingView->getParent()) return nullptr;
    return dropingView.get();
}

void MivoDropView::setDropingView(Sprite* sprite) { dropingView = sprite; }

void MivoDropView::onDropEndCallBack(Touch*) {}

void MivoDropView::setShadowsVisible(Node* node, bool visible) {
    if (!node || !uiNode) return;
    Node* tool = part("tool");
    if (!tool) return;
    for (const auto& page : tool->getChildren())
        for (const auto& child : page->getChildren())
            if (child->getName() == "yingzi" && child->getTag() == node->getTag()) child->setVisible(visible);
}

Vec2 MivoDropView::dropNodeInEffectSpace() const {
    Vec2 world = dropNode->getParent() ? dropNode->getParent()->convertToWorldSpace(dropNode->getPosition())
                                       : dropNode->getPosition();
    return MivoEffectLayer::getInstance()->convertToNodeSpace(world);
}

void MivoDropView::onDropBegin(Touch*, const std::string& name, bool keepVisible) {
    if (!dropNode) return;
    removeCopy();  // one copy at a time: an older one left on the effects layer would hold every touch
    dropNode->setVisible(keepVisible);
    if (!keepVisible) setShadowsVisible(dropNode, false);

    RefPtr<Sprite> copy;
    if (!name.empty()) {
        copy = Sprite::create(name);
    } else if (auto* sprite = dynamic_cast<Sprite*>(dropNode)) {
        if (sprite->getTexture()) copy = Sprite::createWithTexture(sprite->getTexture(), sprite->getTextureRect());
    }
    // A picture that cannot be loaded (logged by the loader) still gives a drag that ends and
    // brings the tool back, only without a visible copy.
    if (!copy) copy = Sprite::create();

    MivoEffectLayer* effects = MivoEffectLayer::getInstance();
    effects->addChild(copy.get());
    copy->setTag(kDropTag);
    copy->setScale(ScreenFit::getScreenSmallScale(kStageDesignSize));
    copy->setPosition(dropNodeInEffectSpace());
    dropingView = copy;
}

void MivoDropView::onDropMove(Touch* touch) {
    Sprite* copy = getDropingView();
    if (!copy || !touch) return;
    copy->setPosition(copy->getParent()->convertToNodeSpace(touch->getLocation()));
}

void MivoDropView::onDropEnd(Touch* touch) {
    if (getDropingView()) onDropEndCallBack(touch);
}

void MivoDropView::onDropEndViewFlyEffect(bool stayHidden) {
    if (!dropNode) return;
    if (!stayHidden) dropNode->setVisible(true);
    Sprite* copy = getDropingView();
    if (!copy) {
        onRemoveDropView(true);
        return;
    }
    Vec2 home = dropNodeInEffectSpace();
    copy->runAction(Sequence::create({MoveTo::create(0.5f, home), CallFunc::create([this] { onRemoveDropView(true); })}));
}

void MivoDropView::onRemoveDropView(bool show) {
    if (show) setShadowsVisible(dropNode, true);
    if (dropNode && dropNode->getName() == "haimian_0001_1_1" && uiNode) {
        Node* tool = part("tool");
        Node* page = tool ? tool->getChildByName("tool4") : nullptr;
        if (Node* sponge = page ? page->getChildByName("haimian_0001_1_1") : nullptr) sponge->setOpacity(255);
    }
    removeCopy();
    if (dropNode) dropNode->setVisible(show);
    dropNode = nullptr;
}

void MivoDropView::removeCopy() {
    if (!dropingView) return;
    // Keep the copy alive until this returns: the call may come from the copy's own action.
    RefPtr<Sprite> copy = dropingView;
    dropingView.reset();
    copy->removeFromParent();
}

void MivoDropView::onExit() {
    removeCopy();
    MivoBaseView::onExit();
}

#include "photo/SaveFaceView.h"

#include "core/Director.h"
#include "framework/ScreenFit.h"
#include "render/RenderTexture.h"
#include "state/MivoData.h"

using namespace petal;

void SaveFaceView::onSaveFace() {
    Node* face = part("face");
    if (!face) return;
    MivoData* data = MivoData::getInstance();
    data->setSaveFace(nullptr);
    Size win = Director::getInstance()->getWinSize();
    auto texture = RenderTexture::create(static_cast<int>(win.width), static_cast<int>(win.height));
    if (!texture) return;
    data->setSaveFace(texture);
    texture->renderNode(face);

    Vec2 world = face->getParent() ? face->getParent()->convertToWorldSpace(face->getPosition()) : face->getPosition();
    texture->getSprite()->setAnchorPoint(Vec2(world.x / win.width, world.y / win.height));
    Size size = face->getContentSize();
    texture->setContentSize(Size(size.width * ScreenFit::getScreenNodeScaleX(face), size.height * ScreenFit::getScreenNodeScaleY(face)));
    addChild(texture.get());
}

void SaveFaceView::addSaveFace() {
    RenderTexture* texture = MivoData::getInstance()->getSaveFace();
    if (!texture) return;
    Node* girl = part("girl");
    Node* face = girl ? girl->getChildByName("face") : nullptr;
    if (!face) return;
    face->removeAllChildren();
    texture->removeFromParent();
    face->addChild(texture);
    Size size = face->getContentSize();
    texture->setPosition(size.width * 0.5f, size.height * 0.5f);
    Size tsize = texture->getContentSize();
    if (tsize.width > 0 && tsize.height > 0) texture->setScale(size.width / tsize.width, size.height / tsize.height);
}

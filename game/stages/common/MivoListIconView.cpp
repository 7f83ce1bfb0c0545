/*
 * Builds a strip icon from an optional plate and an item picture, and tints it when chosen. Tag
 * kPictureTag ties the methods together: addFile looks for the plate under it, and onClickEffect
 * colours whatever node carries it. The plate therefore has to be added before the picture.
 */
#include "stages/common/MivoListIconView.h"

#include "framework/SceneSwitch.h"
#include "render/Sprite.h"

using namespace petal;

namespace {
const Color3B kChosenTint{166, 166, 166};
const Color3B kNoTint{255, 255, 255};
}  // namespace

void MivoListIconView::onClick() {}

void MivoListIconView::addBgFile(const std::string& file) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    auto plate = Sprite::create(file);
    if (!plate) return;
    addChild(plate.get());
    plate->setTag(kPictureTag);
    setContentSize(plate->getContentSize());
    Size size = getContentSize();
    plate->setPosition(size.width * 0.5f, size.height * 0.5f);
}

void MivoListIconView::addFile(const std::string& file) {
    auto picture = Sprite::create(file);
    if (!picture) return;
    // Only the picture shrinks: one 100 wide is drawn 80 wide, while an icon without a plate still
    // measures 100.
    if (SceneSwitch::getCurrentScene() == SCENE_DRESS) picture->setScale(kDressPictureScale);
    if (Node* plate = getChildByTag(kPictureTag)) {
        plate->addChild(picture.get());
    } else {
        addChild(picture.get());
        setAnchorPoint(Vec2(0.5f, 0.5f));
        // From now on this picture is found as the plate, so a second addFile would put its
        // picture inside this one.
        picture->setTag(kPictureTag);
        setContentSize(picture->getContentSize());
    }
    // The plate has the icon's size, so this centres the picture on the plate too.
    Size size = getContentSize();
    picture->setPosition(size.width * 0.5f, size.height * 0.5f);
}

void MivoListIconView::onClickEffect(bool selected) {
    if (Node* picture = getChildByTag(kPictureTag)) picture->setColor(selected ? kChosenTint : kNoTint);
}

/*
 * Presents the finished girl and lets the player move and turn her. On entry she is dressed from
 * the same stored choices as in dress-up, then two tagged actions start on the view: an endless
 * burst loop and a single delayed opening of the wall. A touch counts only if it begins on the
 * girl; she is kept as the click node, moves shift her by the finger's path, and the end decides
 * from the start point whether it was a tap.
 */
#include "stages/dressup/ShowView.h"

#include <cstdlib>

#include "core/Action.h"
#include "core/Director.h"
#include "framework/MivoReaderManager.h"
#include "framework/ScreenFit.h"
#include "layers/MivoBgLayer.h"
#include "layers/MivoEffectLayer.h"
#include "layers/MivoUiLayer.h"
#include "promo/CaiNiXiHuanView.h"
#include "stages/dressup/DressCatalogue.h"

using namespace petal;

namespace {
// Takes the item from the stored state and adds no burst, unlike the dress-up stage's method of
// the same name.
void wear(Node* girl, DRESS_LIST list) {
    if (const DressCategory* category = dressCategory(list)) wearDressItem(girl, *category);
}
}  // namespace

void ShowView::onRun() {
    if (auto ui = MivoReaderManager::getNodeFromLayvo("Scene6.csb", ALIGN_CENTER_BOTTOM, SCALE_SMALL, kStageDesignSize)) {
        setUINode(ui.get());
        addChild(ui.get());
    }
    if (auto bg = MivoReaderManager::getNodeFromLayvo("Scene5_BG.csb", ALIGN_CENTER, SCALE_BIG, kStageDesignSize)) {
        setUIBgNode(bg.get());
        MivoBgLayer::getInstance()->setBgNode(bg.get());
    }
    addXieZi();
    addShouChi();
    addErHuan();
    addXiangLian();
    addLianYiQun();
    addTouFa();
    // The headwear chosen in dress-up is part of the finished look too.
    if (MivoData::getInstance()->getTouShiChosen()) addTouShi();

    // The burst stands before the wait, so the first one comes at once and the next after 3 s.
    auto bursts = RepeatForever::create(Sequence::create({CallFunc::create([this] { addBurst(); }), Wait::create(kBurstInterval)}));
    bursts->setTag(kBurstTag);
    runAction(bursts);

    addSaveFace();

    auto wall = Sequence::create({Wait::create(kWallDelay), CallFunc::create([] {
                                      if (auto view = CaiNiXiHuanView::create()) MivoUiLayer::getInstance()->addChild(view.get());
                                  })});
    wall->setTag(kWallTag);
    runAction(wall);
}

void ShowView::addBurst() {
    Size win = Director::getInstance()->getWinSize();
    int w = static_cast<int>(win.width), h = static_cast<int>(win.height);
    // The remainders below would divide by zero on an empty window; with a width of 768, x falls
    // in 0 to 767.
    if (w <= 0 || h <= 0) return;
    int x = std::rand() % w;
    int y = std::rand() % h;
    MivoEffectLayer::getInstance()->addParticle(kDressBurst, Vec2(static_cast<float>(x), static_cast<float>(y)), false);
}

void ShowView::addXieZi() { wear(part("girl"), DRESS_XIEZI); }
void ShowView::addTouShi() { wear(part("girl"), DRESS_TOUSHI); }
void ShowView::addErHuan() { wear(part("girl"), DRESS_ERHUAN); }
void ShowView::addLianYiQun() { wear(part("girl"), DRESS_LIANYIQUN); }
void ShowView::addXiangLian() { wear(part("girl"), DRESS_XIANGLIAN); }
void ShowView::addShouChi() { wear(part("girl"), DRESS_SHOUCHI); }

void ShowView::addTouFa() {
    Node* girl = part("girl");
    showHairParts(girl);
    wear(girl, DRESS_TOUFA);
}

bool ShowView::onTouchBegan(Touch* touch, Event*) {
    // beginLocation stays fixed for the tap test, while lastLocation advances with the moves.
    beginLocation = lastLocation = touch->getLocation();
    setClickNode(nullptr);
    Node* girl = part("girl");
    if (!girl || !getIsClickNode(girl, beginLocation)) return false;
    setClickNode(girl);
    return true;
}

void ShowView::onTouchMoved(Touch* touch, Event*) {
    Node* girl = getClickNode();
    if (!girl || girl != part("girl")) return;
    Vec2 at = touch->getLocation();
    // Both points are converted to the parent's space before they are subtracted, so the girl
    // stays under the finger when the parent is scaled: at parent scale 0.5, a 10 unit finger move
    // shifts her by 20.
    if (Node* parent = girl->getParent())
        girl->setPosition(girl->getPosition() + parent->convertToNodeSpace(at) - parent->convertToNodeSpace(lastLocation));
    lastLocation = at;
}

void ShowView::onTouchEnded(Touch* touch, Event*) {
    Node* girl = getClickNode();
    if (!girl || girl != part("girl")) return;
    Vec2 at = touch->getLocation();
    // The cast drops the fraction, so 10.9 still counts as 10 and is a tap, while 11 is not. Only
    // start and end are compared: a drag that returns to its start also turns her.
    int dx = static_cast<int>(at.x - beginLocation.x);
    int dy = static_cast<int>(at.y - beginLocation.y);
    if (std::abs(dx) <= kTapSlop && std::abs(dy) <= kTapSlop) girl->setScaleX(-girl->getScaleX());
}

/*
 * Shows a dialog over the paused stage with apps drawn from the popular list. onRun pauses the
 * stage and waits for the list if needed; then the two addIcon overloads call each other, one
 * drawing an app for the next slot, the other placing it once its icon is there. The stage stays
 * paused until the close button's animation resumes it.
 */
#include "promo/CaiNiXiHuanView.h"

#include "core/Action.h"
#include "core/Director.h"
#include "framework/MivoReaderManager.h"
#include "host/MivoSDKManager.h"
#include "layers/MivoMainLayer.h"
#include "promo/AppManager.h"
#include "promo/AppView.h"
#include "promo/PromoWall.h"
#include "render/Sprite.h"

using namespace petal;
using PromoWall::AppList;

CaiNiXiHuanView::CaiNiXiHuanView() { isTouch = true; }

void CaiNiXiHuanView::game_pause(Node* node) {
    if (node) node->pauseRecursive();
}

void CaiNiXiHuanView::game_resume(Node* node) {
    if (node) node->resumeRecursive();
}

Node* CaiNiXiHuanView::slots() const {
    Node* bg = part("bg");
    return bg ? bg->getChildByName("kuang_root") : nullptr;
}

void CaiNiXiHuanView::onRun() {
    auto ui = MivoReaderManager::getNodeFromLayvo("apps/app_zhanshi_shu.csb", ALIGN_CENTER, SCALE_SMALL, kDialogDesignSize);
    if (!ui) {
        // A pack without the wall's layout (logged by the reader): no wall without a close button
        // may hold the paused stage and every touch, so this one goes again at once.
        isTouch = false;
        runAction(RemoveSelf::create());
        return;
    }
    // Paused only after the layout check, so the early return above leaves the stage running. The
    // reference is kept for the close button, which has to resume this same node.
    pausedNode = MivoMainLayer::getInstance()->getUINode();
    game_pause(pausedNode.get());

    addGrayLayer();
    setUINode(ui.get());
    addChild(ui.get());
    Node* kuang = slots();
    if (auto spinner = PromoWall::createLoading(); spinner && uiNode) {
        loading = spinner.get();
        uiNode->addChild(spinner.get());
        if (kuang && kuang->getChildrenCount() > 0)
            spinner->setPosition(PromoWall::positionIn(uiNode, kuang->getChildren()[0].get()));
        spinner->setVisible(true);
        spinner->setOpacity(155);
    }
    if (kuang)
        for (const auto& slot : kuang->getChildren()) slot->setVisible(false);

    if (AppManager::getInstance()->getIsHuoBao()) {
        indexPool = PromoWall::positions(PromoWall::appList(AppList::HuoBao).size());
        addIcon();
    } else {
        PromoWall::waitForLists(this, PromoWall::kCaiPollTag, [this] { getHttp(); });
    }
    PromoWall::slideIn(this);
}

void CaiNiXiHuanView::getHttp() {
    if (!AppManager::getInstance()->getIsHuoBao()) return;
    // Ends the poll before filling, so that a later tick cannot start a second run over the same
    // slots.
    stopActionByTag(PromoWall::kCaiPollTag);
    indexPool = PromoWall::positions(PromoWall::appList(AppList::HuoBao).size());
    addIcon();
}

int CaiNiXiHuanView::getSuiJiShu() { return PromoWall::getSuiJiShu(indexPool, indexUsed); }

// Draws an app for the next slot; a null slot ends the filling. curIndex must be a valid position
// whenever a slot is returned, because the result of appAt is dereferenced directly.
void CaiNiXiHuanView::addIcon() {
    auto pick = [this] { return getSuiJiShu(); };
    if (Node* slot = PromoWall::nextIconSlot(slots(), AppList::HuoBao, iconCount, curIndex, pick))
        addIcon(slot, *PromoWall::appAt(AppList::HuoBao, curIndex));
}

void CaiNiXiHuanView::addIcon(Node* slot, const APP_TYPE& app) {
    if (!slot) return;
    // The slot shows its frame and name while the icon is still on its way.
    PromoWall::setSlotApp(slot, app);
    if (!app.icon) {
        if (loading && uiNode) {
            loading->setVisible(true);
            loading->setPosition(PromoWall::positionIn(uiNode, slot));
        }
        // curIndex stays put while an icon is awaited, as only the overload without arguments
        // draws a new one, so each retry asks for the same app.
        PromoWall::requestIcon(AppList::HuoBao, curIndex);
        const APP_TYPE* record = &app;
        PromoWall::after(this, kIconRetry, [this, slot, record] { addIcon(slot, *record); });
        return;
    }
    if (loading) loading->setVisible(false);
    PromoWall::addIconSprite(slot, app);
    addIcon();
}

void CaiNiXiHuanView::onEnter() {
    PromoWall::enterWall(this, PromoWall::kCaiViewName);
    enteredParent = getParent();
    MivoBaseView::onEnter();
}

void CaiNiXiHuanView::onExit() {
    Node* parent = getParent() ? getParent() : enteredParent;
    // The banner returns only if neither of the two other walls is still on the parent;
    // enteredParent stands in when getParent gives null.
    if (!PromoWall::holdsChild(parent, {PromoWall::kAppViewName, PromoWall::kTuiChuViewName})) MivoSDKManager::showBanner();
    enteredParent = nullptr;
    MivoBaseView::onExit();
}

bool CaiNiXiHuanView::onTouchBegan(Touch* touch, Event*) {
    if (!isTouch) return false;
    Vec2 at = touch->getLocation();
    // Cleared so that a touch that hits nothing does not act on the previous touch's target. Slots
    // are tested before the buttons, and the first hit wins.
    setClickNode(nullptr);
    if (Node* kuang = slots()) {
        for (const auto& slot : kuang->getChildren()) {
            if (getIsClickNode(slot.get(), at)) {
                setClickNode(slot.get());
                break;
            }
        }
    }
    Node* bg = part("bg");
    for (const char* name : {"btn_more", "btn_close"}) {
        if (getClickNode() || !bg) break;
        Node* button = bg->getChildByName(name);
        if (button && getIsClickNode(button, at)) setClickNode(button);
    }
    return true;  // the paused stage below gets nothing
}

void CaiNiXiHuanView::onTouchEnded(Touch*, Event*) {
    Node* click = getClickNode();
    if (!click) return;
    // Slots are recognised by their parent, since their own names are what openApp receives.
    if (click->getParent() && click->getParent()->getName() == "kuang_root") {
        PromoWall::openApp(click->getName(), AppList::HuoBao);
        return;
    }
    if (click->getName() == "btn_close") {
        isTouch = false;
        float width = Director::getInstance()->getWinSize().width;
        // Captured by value, so the callback does not depend on the view's own member. It runs
        // after the 0.5 s slide, so the stage stands still until the dialog has moved away.
        RefPtr<Node> stage = pausedNode;
        runAction(Sequence::create({EaseBackIn::create(MoveTo::create(0.5f, Vec2(width, 0.0f))),
                                    CallFunc::create([stage] { game_resume(stage.get()); }), RemoveSelf::create()}));
    } else if (click->getName() == "btn_more") {
        // The app wall is added to the scene while this dialog stays open and the stage stays
        // paused.
        if (auto wall = AppView::create())
            if (Node* scene = Director::getInstance()->getRunningScene()) scene->addChild(wall.get());
    }
}

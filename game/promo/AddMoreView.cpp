/*
 * Fills three slots with promoted apps one after another, then sets them wobbling and opens the
 * app whose slot is tapped. Nothing is filled until both the new and the popular list are loaded;
 * onRun polls for that if need be. From there addIcon() picks an app for the next slot and
 * addIcon(slot, app) waits for its icon, shows it and calls addIcon() again. The chain shares
 * iconCount and curIndex, which describe the one slot being worked on, so two chains must not run
 * at once.
 */
#include "promo/AddMoreView.h"

#include <cstdlib>

#include "core/Action.h"
#include "framework/MivoReaderManager.h"
#include "framework/ScreenFit.h"
#include "promo/AppManager.h"
#include "promo/PromoWall.h"
#include "render/Sprite.h"
#include "text/Label.h"
#include "ui/LayoutReader.h"
#include "ui/Timeline.h"

using namespace petal;
using PromoWall::AppList;

AddMoreView::AddMoreView() { isTouch = true; }

Node* AddMoreView::labelFor(Node* slot) const {
    Node* names = part("name_root");
    return names && slot ? names->getChildByTag(slot->getTag()) : nullptr;
}

void AddMoreView::onRun() {
    if (auto ui = MivoReaderManager::getNodeFromLayvo("apps/add_more_anim_node.csb", ALIGN_NONE, SCALE_NONE,
                                                      kStageDesignSize)) {
        setUINode(ui.get());
        addChild(ui.get());
    }
    setVisible(false);  // until play_anim
    if (Node* root = part("root")) {
        for (const auto& slot : root->getChildren()) {
            if (auto* label = dynamic_cast<Label*>(labelFor(slot.get()))) label->setString("");
            if (auto spinner = PromoWall::createLoading()) {
                Size box = slot->getContentSize();
                spinner->setPosition(box.width * 0.5f, box.height * 0.5f);
                slot->addChild(spinner.get());
            }
        }
    }
    AppManager* apps = AppManager::getInstance();
    if (apps->getIsHuoBao() && apps->getIsXin()) {
        startFilling();
    } else {
        PromoWall::waitForLists(this, PromoWall::kAddMorePollTag, [this] { getHttp(); });
    }
}

void AddMoreView::startFilling() {
    indexPool = PromoWall::positions(PromoWall::appList(AppList::HuoBao).size());
    addIcon();
}

// Runs on each poll until both lists are loaded. The poll is stopped before filling starts, since
// a second startFilling would run a second chain over the same counters.
void AddMoreView::getHttp() {
    AppManager* apps = AppManager::getInstance();
    if (!apps->getIsHuoBao() || !apps->getIsXin()) return;
    stopActionByTag(PromoWall::kAddMorePollTag);
    startFilling();
}

int AddMoreView::getSuiJiShu() { return PromoWall::getSuiJiShu(indexPool, indexUsed); }

void AddMoreView::addIcon() {
    Node* root = part("root");
    size_t i = static_cast<size_t>(iconCount);
    if (!root || i >= kSlots || i >= root->getChildrenCount()) return;
    Node* slot = root->getChildren()[i].get();
    // Counted before the icon is there, so while slot i is being filled iconCount is i + 1. The
    // other overload relies on this to tell the first slot (1) and the last one (kSlots).
    iconCount += 1;
    if (i == 0) {
        const auto& fresh = PromoWall::appList(AppList::Xin);
        if (fresh.empty()) {
            // Every new app is installed already: this slot stays empty, the popular apps go on.
            slot->removeChildByName(PromoWall::kLoadingName);
            addIcon();
            return;
        }
        curIndex = static_cast<int>(static_cast<size_t>(std::rand()) % fresh.size());
        addIcon(slot, fresh[static_cast<size_t>(curIndex)]);
        return;
    }
    curIndex = getSuiJiShu();
    // No popular app is left to draw: the chain ends here, this slot keeps its spinner and the
    // wobble is not started.
    if (curIndex == -1) return;
    addIcon(slot, *PromoWall::appAt(AppList::HuoBao, curIndex));
}

void AddMoreView::addIcon(Node* slot, const APP_TYPE& app) {
    if (!slot) return;
    slot->setVisible(true);
    slot->setColor(Color3B{255, 255, 255});
    // Tests for a missing picture, not an empty one: an icon that could not be decoded is a 0 x 0
    // picture, passes here and lets the next slot go on.
    if (!app.icon) {
        PromoWall::requestIcon(iconCount == 1 ? AppList::Xin : AppList::HuoBao, curIndex);
        // The retry keeps the record's address, so the app must stay where it is in its list for
        // as long as the icon is awaited.
        const APP_TYPE* record = &app;
        PromoWall::after(this, kIconRetry, [this, slot, record] { addIcon(slot, *record); });
        return;
    }
    PromoWall::addIconSprite(slot, app, 1.0f);
    slot->removeChildByName(PromoWall::kLoadingName);
    const std::string shown = PromoWall::shortenLabel(app.app_name);
    PromoWall::fitNameLabel(dynamic_cast<Label*>(labelFor(slot)), shown, shown.size() < app.app_name.size());
    // The slot's name is what onTouchEnded hands to openApp, so it has to be the full app name and
    // not the shortened label.
    slot->setName(app.app_name);
    if (iconCount == kSlots) {
        startWobble();
    } else {
        addIcon();
    }
}

void AddMoreView::startWobble() {
    Node* root = part("root");
    if (!root) return;
    // Each slot turns for 0.5 s and then rests one second per slot, and slot k starts k seconds
    // late. With three slots the period is 3.5 s and the turns start at 0, 1, 2, then 3.5, 4.5,
    // 5.5, so no two overlap.
    float rest = static_cast<float>(root->getChildrenCount());
    float k = 0;
    for (const auto& child : root->getChildren()) {
        auto wobble = RepeatForever::create(Sequence::create({RotateTo::create(0.15f, 10.0f), RotateTo::create(0.2f, -10.0f),
                                                              RotateTo::create(0.15f, 0.0f), Wait::create(rest)}));
        Node* slot = child.get();
        if (k == 0) {
            slot->runAction(wobble);
        } else {
            PromoWall::after(slot, k, [slot, wobble] { slot->runAction(wobble); });
        }
        k += 1;
    }
}

bool AddMoreView::getIsClickNodeCircle(Node* node, const Vec2& point, float size) const {
    if (!node || !node->isVisible() || node->getOpacity() == 0 || !ScreenFit::getScreenNodeVisible(node)) return false;
    Node* parent = node->getParent();
    Vec2 p = parent ? parent->convertToNodeSpace(point) : point;
    Vec2 d = p - node->getPosition();
    // Squares are compared, so no root is needed, and the edge is outside: for size 150 an offset
    // of (45, 60) gives 2025 + 3600 = 5625, which is not below 75 * 75.
    float r = size * 0.5f;
    return d.x * d.x + d.y * d.y < r * r;
}

void AddMoreView::play_anim() {
    setVisible(true);
    if (Timeline* timeline = uiNode ? LayoutReader::getTimeline(uiNode) : nullptr) timeline->playOnce();
}

bool AddMoreView::onTouchBegan(Touch* touch, Event*) {
    if (!isTouch) return false;
    setClickNode(nullptr);
    Node* root = part("root");
    if (!root) return false;
    for (const auto& slot : root->getChildren()) {
        if (getIsClickNodeCircle(slot.get(), touch->getLocation(), kTapDiameter)) {
            setClickNode(slot.get());
            return true;
        }
    }
    return false;  // on to the more-games button and the views below
}

void AddMoreView::onTouchEnded(Touch*, Event*) {
    Node* click = getClickNode();
    Node* root = part("root");
    if (!click || !root || click->getParent() != root) return;
    // The first slot holds a new app and the others popular ones, as addIcon() filled them; the
    // list must match for the name to be looked up in the right place.
    bool first = root->getChildrenCount() > 0 && root->getChildren()[0].get() == click;
    PromoWall::openApp(click->getName(), first ? AppList::Xin : AppList::HuoBao);
}

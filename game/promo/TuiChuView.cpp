/*
 * Fills the slots of the exit wall one after another and routes its taps. onRun hides the slots
 * behind spinners and either starts filling or polls until the exit list is there; both ways lead
 * through startFilling to addIcon. Each addIcon call waits for its app's icon before it starts the
 * next, so curIndex belongs to one slot at a time. A touch stores its target in onTouchBegan, and
 * onTouchEnded acts on that target.
 */
#include "promo/TuiChuView.h"

#include "core/Action.h"
#include "core/Director.h"
#include "core/Log.h"
#include "framework/MivoReaderManager.h"
#include "host/MivoSDKManager.h"
#include "promo/AppManager.h"
#include "promo/AppView.h"
#include "promo/PromoWall.h"
#include "render/Sprite.h"

using namespace petal;
using PromoWall::AppList;

TuiChuView::TuiChuView() { isTouch = true; }

void TuiChuView::onRun() {
    addGrayLayer();
    if (auto ui = MivoReaderManager::getNodeFromLayvo("apps/tuichu_shu.csb", ALIGN_CENTER, SCALE_SMALL, kDialogDesignSize)) {
        setUINode(ui.get());
        addChild(ui.get());
    }
    if (Node* gengduo = slots()) {
        auto holder = Node::create();
        holder->setName("loading_node");
        // The holder copies the place and scale of the slot container, so a spinner given its
        // slot's position appears over that slot.
        holder->setPosition(gengduo->getPosition());
        holder->setScale(gengduo->getScaleX());
        uiNode->addChild(holder.get());
        loadingNode = holder.get();
        for (const auto& slot : gengduo->getChildren()) {
            slot->setVisible(false);
            if (auto spinner = PromoWall::createLoading()) {
                // The slot's tag is the link by which addIcon later removes just this spinner.
                spinner->setTag(slot->getTag());
                spinner->setPosition(slot->getPosition());
                holder->addChild(spinner.get());
            }
        }
    }
    if (AppManager::getInstance()->getIsTuiChu()) {
        logInfo("applist", "http tuichu_app name : !!!MivoData::getInstance()->getISAPPQUEST");
        startFilling();
    } else {
        logInfo("applist", "http tuichu_app name : MivoData::getInstance()->getISAPPQUEST");
        PromoWall::waitForLists(this, PromoWall::kTuiChuPollTag, [this] { getHttp(); });
    }
    PromoWall::slideIn(this);
}

// Must run once the exit list is loaded: the pool is sized from it here, and an empty pool would
// leave nothing to pick.
void TuiChuView::startFilling() {
    indexPool = PromoWall::positions(PromoWall::appList(AppList::TuiChu).size());
    addIcon();
}

void TuiChuView::getHttp() {
    if (!AppManager::getInstance()->getIsTuiChu()) return;
    logInfo("applist", "http tuichu_app name AppManager::getInstance()->getIsTuiChu()");
    // Without this stop the next tick would rebuild the pool and begin filling a second time.
    stopActionByTag(PromoWall::kTuiChuPollTag);
    startFilling();
}

int TuiChuView::getSuiJiShu() { return PromoWall::getSuiJiShu(indexPool, indexUsed); }

void TuiChuView::addIcon() {
    auto pick = [this] { return getSuiJiShu(); };
    // A slot comes back only after a successful pick, so curIndex then holds the position just
    // drawn.
    if (Node* slot = PromoWall::nextIconSlot(slots(), AppList::TuiChu, iconCount, curIndex, pick))
        addIcon(slot, *PromoWall::appAt(AppList::TuiChu, curIndex));
}

// Calls itself again every kIconRetry seconds until the icon exists, then fills the slot and moves
// on to the next. No new pick happens during the wait, so curIndex still names this app at each
// request. An icon that is present but empty ends the wait too: that slot shows the name alone.
void TuiChuView::addIcon(Node* slot, const APP_TYPE& app) {
    if (!slot) return;
    if (!app.icon) {
        PromoWall::requestIcon(AppList::TuiChu, curIndex);
        const APP_TYPE* record = &app;
        PromoWall::after(this, kIconRetry, [this, slot, record] { addIcon(slot, *record); });
        return;
    }
    PromoWall::setSlotApp(slot, app);
    PromoWall::addIconSprite(slot, app);
    if (loadingNode) loadingNode->removeChildByTag(slot->getTag());
    // iconCount already includes this slot: after the first it is 1 and the chain goes on, after
    // the third it is 3 and the chain ends.
    if (iconCount < kMaxApps) addIcon();
}

void TuiChuView::onEnter() {
    Node* parent = getParent();
    touchListener = makeTouchListener();
    Director::getInstance()->getEventDispatcher()->addListenerWithFixedPriority(touchListener, kTouchPriority);
    // Calls Node's version directly, so an onEnter defined by a class in between does not run.
    Node::onEnter();
    PromoWall::enterWall(this, PromoWall::kTuiChuViewName);
    // Kept for onExit, which needs a parent to search for other open walls and may find
    // getParent() null by then.
    enteredParent = parent;
}

void TuiChuView::onExit() {
    PromoWall::exitWall(this, getParent() ? getParent() : enteredParent, PromoWall::kRemovedTuiChuViewName);
    exitModal(touchListener);
    touchListener = nullptr;
    enteredParent = nullptr;
}

bool TuiChuView::onTouchBegan(Touch* touch, Event*) {
    if (!isTouch) return false;
    Vec2 at = touch->getLocation();
    setClickNode(nullptr);
    if (Node* gengduo = slots()) {
        for (const auto& slot : gengduo->getChildren()) {
            // A hit on the "wan" child counts as a hit on its slot. The slot is stored, not the
            // child, because its name leads to the app.
            if (getIsClickNode(slot.get(), at) || getIsClickNode(slot->getChildByName("wan"), at)) {
                setClickNode(slot.get());
                break;
            }
        }
    }
    if (!getClickNode()) {
        for (const char* name : {"close", "tuichu", "more_apps"}) {
            Node* button = part(name);
            if (button && getIsClickNode(button, at)) {
                setClickNode(button);
                break;
            }
        }
    }
    return true;  // nothing below the wall is touched
}

void TuiChuView::onTouchEnded(Touch*, Event*) {
    Node* click = getClickNode();
    if (!click) return;
    // Slots are told apart by their parent before names are compared, since a slot carries an
    // app's name and an app called "close" would otherwise shut the wall. Where the finger lifts
    // plays no part.
    if (click->getParent() && click->getParent()->getName() == "gengduo") {
        PromoWall::openApp(click->getName(), AppList::TuiChu);
        return;
    }
    const std::string& name = click->getName();
    if (name == "close") {
        // Refuses touches during the slide to the right, so a second tap cannot start another
        // closing move.
        isTouch = false;
        float width = Director::getInstance()->getWinSize().width;
        runAction(Sequence::create({EaseBackIn::create(MoveTo::create(0.5f, Vec2(width, 0.0f))), RemoveSelf::create()}));
    } else if (name == "tuichu") {
        MivoSDKManager::onExit();
    } else if (name == "more_apps") {
        // The app wall becomes a child of the scene, not of this wall, so it stays when this one
        // is removed.
        if (auto wall = AppView::create())
            if (Node* scene = Director::getInstance()->getRunningScene()) scene->addChild(wall.get());
    }
}

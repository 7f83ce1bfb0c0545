/*
 * Builds a full-screen wall of app icons and fills it one icon at a time. onRun sets up the scroll
 * view and waits for the lists; getHttp then sizes the lower section and starts a chain in which
 * addXin or addGengDuoIcon picks the next app, and addIcon places it and calls the picker back.
 * isXinDone tells addIcon which section it serves, and xinCount, gengduoRow and gengduoCol are the
 * chain's cursors, so only one chain may run in a wall.
 */
#include "promo/AppView.h"

#include <algorithm>
#include <cmath>

#include "core/Action.h"
#include "core/Director.h"
#include "framework/ScreenFit.h"
#include "framework/MivoReaderManager.h"
#include "promo/AppManager.h"
#include "promo/PromoWall.h"
#include "render/Sprite.h"
#include "state/MivoSoundManager.h"
#include "ui/ScrollView.h"

using namespace petal;
using PromoWall::AppList;

namespace {
// The wall's background is drawn for a landscape design size and covers the window.
constexpr Size kWallBackgroundDesignSize{1024.0f, 680.0f};
constexpr const char* kBadgePicture = "apps/more_new.png";
constexpr const char* kRowLayout = "apps/apps_1ceng_shu.csb";

Node* childAt(Node* parent, size_t i) {
    return parent && i < parent->getChildrenCount() ? parent->getChildren()[i].get() : nullptr;
}
}  // namespace

AppView::AppView() { isTouch = true; }

Node* AppView::xinNode() const {
    Node* gundong = part("gundong");
    return gundong ? gundong->getChildByName("xin") : nullptr;
}

Node* AppView::gengduoNode() const {
    Node* gundong = part("gundong");
    return gundong ? gundong->getChildByName("gengduo") : nullptr;
}

void AppView::onRun() {
    Director* director = Director::getInstance();
    Size win = director->getWinSize();

    if (auto bg = MivoReaderManager::getNodeFromLayvo("apps/apps_bj_heng.csb", ALIGN_CENTER, SCALE_BIG,
                                                      kWallBackgroundDesignSize)) {
        setUIBgNode(bg.get());
        addChild(bg.get());
    }
    auto ui = MivoReaderManager::getNodeFromLayvo("apps/apps_shu.csb", ALIGN_CENTER_TOP, SCALE_SMALL, kDialogDesignSize);
    auto close = MivoReaderManager::getNodeFromLayvo("apps/apps_shu_close.csb", ALIGN_LEFT_TOP, SCALE_SMALL,
                                                     kDialogDesignSize);

    // The part of the window above the safe area (a notch): the wall scrolls below it.
    float top = ScreenFit::getScreenTopInset();
    if (auto scroll = ScrollView::create(Size(win.width, win.height - top))) {
        scrollView = scroll.get();
        scroll->setDirection(ScrollView::Direction::Vertical);
        scroll->setName("scroll_view");
        scroll->setAnchorPoint(Vec2(0, 0));
        scroll->setPosition(convertToNodeSpace(Vec2(0, 0)));
        // The wall owns the touches and forwards them; the view's own listener would see them twice.
        scroll->setSwallowTouches(false);
        scroll->setTouchEnabled(false);
        // The icons on their frames, the names and badges are kept in a target of the view's own:
        // a scroll frame moves them instead of drawing every layer again.
        scroll->setContentKept(true);
        scroll->setContentSize(win);  // until the "more" section has been measured
        addChild(scroll.get());
        if (ui) {
            setUINode(ui.get());
            scroll->addChild(ui.get());
        }
        scroll->setContentOffset(scroll->minContainerOffset());
        scroll->setBounceable(false);
    }
    if (close) {
        closeNode = close.get();
        addChild(close.get());
        close->setPositionY(close->getPositionY() - top);
    }

    if (uiNode)
        for (const auto& child : uiNode->getChildren())
            if (child->getName() == "close") child->setVisible(false);
    Node* xin = xinNode();
    if (xin)
        for (const auto& slot : xin->getChildren()) slot->setVisible(false);

    if (auto spinner = PromoWall::createLoading(); spinner && uiNode) {
        loading = spinner.get();
        uiNode->addChild(spinner.get());
        if (Node* first = childAt(xin, 0)) spinner->setPosition(PromoWall::positionIn(uiNode, first));
        spinner->setVisible(true);
        spinner->setOpacity(155);
    }

    // Both lists are needed before filling starts: the upper section reads the new-apps list, and
    // the height of the whole wall follows from the length of the popular one.
    auto start = [this] {
        AppManager* apps = AppManager::getInstance();
        if (apps->getIsXin() && apps->getIsHuoBao()) {
            getHttp();
        } else {
            PromoWall::waitForLists(this, PromoWall::kAppViewPollTag, [this] { getHttp(); });
        }
    };
    if (AppManager::getInstance()->getisFirst()) {
        if (loading) loading->setVisible(false);
        PromoWall::after(this, kFirstWallDelay, [this, start] {
            if (loading) loading->setVisible(true);
            start();
        });
    } else {
        start();
    }
    // At rest the wall's opaque background fills the window: what lies below is not drawn then.
    PromoWall::slideIn(this, [this] { setCoversBelow(uiBgNode != nullptr); });
}

// The two steps have separate conditions: the height is worked out once, as soon as the popular
// list is in, and filling starts when both lists are. needMoreLayout guards the first step because
// the shift of uiNode adds to its current position and would pile up if repeated.
void AppView::getHttp() {
    AppManager* apps = AppManager::getInstance();
    if (needMoreLayout && apps->getIsHuoBao()) {
        needMoreLayout = false;
        size_t popular = apps->getHuoBaoList().size();
        // Rounds up to whole rows: 9 apps give (9 + 3) / 4 = 3 rows, 8 give 2, an empty list gives
        // 0.
        gengduoRows = static_cast<int>((popular + kRowApps - 1) / kRowApps);
        Node* end = part("end");
        Node* xin = xinNode();
        Node* gengduo = gengduoNode();
        if (end && xin && gengduo && scrollView && uiNode) {
            // The end marker goes below the last row: with a scale of 1 and 3 rows it lies 660
            // under gengduo. It must be moved before its position is read for the content height.
            end->setPositionY(gengduo->getPositionY() + xin->getScaleX() * -kRowPitch * static_cast<float>(gengduoRows));
            if (end->getPositionY() < 0) isScroll = true;
            float e = PromoWall::positionIn(this, end).y;
            Size win = Director::getInstance()->getWinSize();
            // Distance from the window's top edge down to the marker plus a margin of 20: a window
            // 1136 high with the marker at -300 gives 1456. The layout is then raised by the 320
            // gained, which keeps it at the same distance from the content's top.
            float contentHeight = win.height - e + 20.0f;
            scrollView->setContentSize(Size(win.width, contentHeight));
            uiNode->setPositionY(uiNode->getPositionY() + (contentHeight - win.height));
            scrollView->setContentOffset(scrollView->minContainerOffset());
        }
    }
    if (!isXinDone && apps->getIsXin() && apps->getIsHuoBao()) {
        // The poll has to end here: isXinDone stays false until the upper section is full, so
        // another call would start a second chain on the same cursors.
        stopActionByTag(PromoWall::kAppViewPollTag);
        addXin();
    }
}

// Each call places one app. The section ends at whichever runs out first: 12 slots and 9 apps
// would show 9.
void AppView::addXin() {
    Node* xin = xinNode();
    size_t slots = xin ? xin->getChildrenCount() : 0;
    const auto& list = PromoWall::appList(AppList::Xin);
    size_t i = static_cast<size_t>(xinCount);
    if (i >= slots || i >= list.size()) {
        isXinDone = true;
        float wait = AppManager::getInstance()->getisFirst() ? 0.0f : kMoreDelayLater;
        PromoWall::after(this, wait, [this] {
            gengduoRow = 0;
            addGengDuoCeng(0);
        });
        return;
    }
    // Advanced before the call because addIcon takes the app's position as xinCount - 1 and may
    // come back into addXin before it returns.
    xinCount += 1;
    addIcon(childAt(xin, i), list[i], true);
}

// Adds one row and starts filling it. If the row's layout cannot be loaded, addGengDuoIcon finds
// no slots and moves on to the next row, so the chain still ends at gengduoRows.
void AppView::addGengDuoCeng(int row) {
    if (row >= gengduoRows) return;  // the wall is complete
    if (Node* gengduo = gengduoNode()) {
        if (auto layer = MivoReaderManager::getNodeFromLayvo(kRowLayout, ALIGN_NONE, SCALE_NONE, kStageDesignSize)) {
            gengduo->addChild(layer.get());
            Node* slots = layer->getChildByName("gengduo");
            if (slots)
                for (const auto& slot : slots->getChildren()) slot->setVisible(false);
            layer->setTag(row);
            float sy = slots ? slots->getScaleY() : 1.0f;
            layer->setPosition(0.0f, sy * -kRowPitch * static_cast<float>(row));
        }
    }
    gengduoCol = 0;
    addGengDuoIcon();
}

// Takes the next column of the current row, found by its tag. With 9 apps, row 2 places index 2 *
// 4 + 0 = 8; index 9 then fails the size check, and the next row number, 3, stops the chain.
void AppView::addGengDuoIcon() {
    Node* gengduo = gengduoNode();
    Node* row = gengduo ? gengduo->getChildByTag(gengduoRow) : nullptr;
    Node* slots = row ? row->getChildByName("gengduo") : nullptr;
    size_t count = slots ? slots->getChildrenCount() : 0;
    const auto& list = PromoWall::appList(AppList::HuoBao);
    size_t index = static_cast<size_t>(gengduoRow * kRowApps + gengduoCol);
    if (static_cast<size_t>(gengduoCol) < count && list.size() >= index + 1) {
        gengduoCol += 1;
        addIcon(childAt(slots, static_cast<size_t>(gengduoCol - 1)), list[index], true);
        return;
    }
    PromoWall::after(this, kRowStep, [this] {
        gengduoRow += 1;
        addGengDuoCeng(gengduoRow);
    });
}

void AppView::showLoadingAt(Node* slot) {
    if (!loading || !uiNode) return;
    loading->setVisible(true);
    loading->setPosition(PromoWall::positionIn(uiNode, slot));
}

// Places one app in its slot, or waits for its icon. While the icon is missing the whole chain
// stands still here and tries again every kIconStep. The flag first is false on a retry, so an
// icon that had to be awaited fades in on later walls too.
void AppView::addIcon(Node* slot, const APP_TYPE& app, bool first) {
    if (!slot) return;
    bool top = !isXinDone;
    int position = top ? xinCount - 1 : gengduoRow * kRowApps + gengduoCol - 1;
    if (!app.icon) {
        showLoadingAt(slot);
        PromoWall::requestIcon(top ? AppList::Xin : AppList::HuoBao, position);
        const APP_TYPE* record = &app;  // the service's record: a retry sees the icon when it lands
        PromoWall::after(this, kIconStep, [this, slot, record] { addIcon(slot, *record, false); });
        return;
    }
    AppManager* apps = AppManager::getInstance();
    PromoWall::setSlotApp(slot, app);
    Sprite* icon = PromoWall::addIconSprite(slot, app);
    if (loading) loading->setVisible(false);
    if (apps->getisFirst() || !first) {
        for (Node* n : {static_cast<Node*>(icon), PromoWall::nameText(slot)}) {
            if (!n) continue;
            n->setOpacity(0);
            n->runAction(FadeTo::create(0.5f, 255));
        }
    }

    bool badge = false;
    if (top) {
        int row = apps->getTop_New_Row();
        // setTop_New_Row accepts any number, so a row outside the table simply gives no badges.
        // Positions count from 0: pattern 0 marks the second, fifth, seventh and twelfth slots.
        if (row >= 0 && row < static_cast<int>(newTable.size()))
            badge = std::find(newTable[row].begin(), newTable[row].end(), position) != newTable[row].end();
    } else {
        const auto& marks = apps->getBottom_New();
        badge = std::find(marks.begin(), marks.end(), position) != marks.end();
    }
    if (badge) {
        if (auto mark = Sprite::create(kBadgePicture)) {
            Size box = slot->getContentSize();
            mark->setName("new");
            mark->setPosition(box.width * 0.95f, box.height * 0.95f);
            slot->addChild(mark.get());
        }
    }

    auto next = [this, top] { top ? addXin() : addGengDuoIcon(); };
    if (apps->getisFirst()) {
        PromoWall::after(this, kIconStep, next);
    } else {
        // The next app is placed within this same call, so calls nest deeper slot by slot while
        // icons are at hand; the timed steps after the upper section and after each row unwind
        // them.
        next();
    }
}

void AppView::onEnter() {
    Node* parent = getParent();
    // Asked before enterWall is given this wall's own name, so the answer is about walls already
    // on the parent.
    touchPriority = PromoWall::holdsChild(parent, {PromoWall::kAppViewName, PromoWall::kTuiChuViewName})
                        ? kPriorityOverWall
                        : kPriorityAlone;
    touchListener = makeTouchListener();
    Director::getInstance()->getEventDispatcher()->addListenerWithFixedPriority(touchListener, touchPriority);
    Node::onEnter();
    PromoWall::enterWall(this, PromoWall::kAppViewName);
    enteredParent = parent;
}

void AppView::onExit() {
    // Affects the whole process: a wall that is still open stops pacing its remaining icons too,
    // since addIcon reads the flag each time.
    AppManager::getInstance()->setisFirst(false);
    // Removal has already taken the wall out of its parent's children.
    PromoWall::exitWall(this, getParent() ? getParent() : enteredParent, PromoWall::kRemovedAppViewName);
    exitModal(touchListener);
    touchListener = nullptr;
    enteredParent = nullptr;
}

// The close button is tested first and so wins over a slot beneath it. Otherwise the wall itself
// becomes the click node, and onTouchEnded settles whether it was a tap.
bool AppView::onTouchBegan(Touch* touch, Event* event) {
    if (!isTouch) return false;
    Vec2 at = touch->getLocation();
    Node* close = closeNode ? closeNode->getChildByName("close") : nullptr;
    if (close && getIsClickNode(close, at)) {
        setClickNode(close);
        return true;
    }
    if (scrollView) scrollView->onTouchBegan(touch, event);
    setClickNode(this);
    touchBegin = at;
    touchNow = at;
    return true;
}

void AppView::onTouchMoved(Touch* touch, Event* event) {
    if (getClickNode() != this || !isScroll) return;
    if (scrollView) scrollView->onTouchMoved(touch, event);
    touchNow = touch->getLocation();
}

bool AppView::tapSlots(Node* container, const Vec2& at, bool popular) {
    if (!container) return false;
    for (const auto& slot : container->getChildren()) {
        if (!getIsClickNode(slot.get(), at)) continue;
        PromoWall::openApp(slot->getName(), popular ? AppList::HuoBao : AppList::Xin);
        return true;
    }
    return false;
}

void AppView::onTouchEnded(Touch* touch, Event* event) {
    Node* click = getClickNode();
    Node* close = closeNode ? closeNode->getChildByName("close") : nullptr;
    if (click == this) {
        // The scroll view gets the release before the drag test can return, since it was also
        // given the touch's start.
        if (scrollView) scrollView->onTouchEnded(touch, event);
        Vec2 at = touch->getLocation();
        // Each axis is tested on its own: a move of 20 by 20 still counts as a tap, 21 on one axis
        // does not.
        if (std::fabs(at.x - touchBegin.x) > kTapSlop || std::fabs(at.y - touchBegin.y) > kTapSlop) return;
        if (tapSlots(xinNode(), at, false)) return;
        if (Node* gengduo = gengduoNode())
            for (const auto& row : gengduo->getChildren())
                if (tapSlots(row->getChildByName("gengduo"), at, true)) return;
        return;
    }
    if (click && click == close) {
        float sx = close->getScaleX(), sy = close->getScaleY();
        close->runAction(Sequence::create({ScaleTo::create(0.1f, sx * 1.1f, sy * 0.7f),
                                           ScaleTo::create(0.1f, sx * 0.9f, sy * 1.1f), ScaleTo::create(0.1f, sx, sy)}));
        MivoSoundManager::getInstance()->onPlayEffect(PromoWall::kClickSound);
        // No new touch is taken while the wall leaves. The button's three steps last 0.3 s, the
        // same as the wait before the wall slides away.
        isTouch = false;
        setCoversBelow(false);  // it slides away and uncovers the screen below
        float width = Director::getInstance()->getWinSize().width;
        runAction(Sequence::create({Wait::create(0.3f), EaseBackIn::create(MoveTo::create(0.5f, Vec2(-width, 0.0f))),
                                    RemoveSelf::create()}));
    }
}

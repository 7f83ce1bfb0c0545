/*
 * Turns the pages of a tray by swiping. Each touch goes to ToolView first, which picks a tool or
 * starts a drag; what remains is to pan "tool" sideways and to choose a page from the length of
 * the swipe. The end of a swipe and the start of a drag both lead into onInitPage, which moves the
 * container to currentPage, rebuilds the dots and reports a changed page. maxPage and currentPage
 * must be set before it runs.
 */
#include "tools/MoveToolView.h"

#include <string>

#include "core/Action.h"
#include "core/Director.h"
#include "framework/ScreenFit.h"
#include "render/Sprite.h"

using namespace petal;

namespace {
// The page move of "tool": a new one replaces the one still running, and a pan stops it, so the
// tray never fights an old snap.
constexpr int kPageMoveTag = 0x70a6e;
}  // namespace

void MoveToolView::onDecodePage() {}

bool MoveToolView::onTouchBegan(Touch* touch, Event* event) {
    if (ToolView::onTouchBegan(touch, event)) return true;
    if (!uiNode) return false;
    Vec2 at = touch->getLocation();
    Node* toolon = part("toolon");
    Node* tooloff = part("tooloff");
    if (toolon && tooloff) {
        if (getIsClickNode(toolon, at)) {
            openTray(toolon, tooloff);
            return false;
        }
        if (getIsClickNode(tooloff, at)) {
            closeTray(toolon, tooloff);
            return false;
        }
    }
    // The tray's background becomes the click node too, so a swipe that starts between the tools
    // can still turn the page. ToolView ignores "bg" for drags and taps.
    if (Node* bg = part("bg"); bg && getIsClickNode(bg, at)) {
        setClickNode(bg);
        return true;
    }
    return false;
}

void MoveToolView::openTray(Node* toolon, Node* tooloff) {
    toolon->setVisible(false);
    if (Node* tool = getToolNode()) tool->runAction(MoveTo::create(0.5f, Vec2(tool->getPositionX(), 0.0f)));
    if (Node* bg = part("bg")) bg->runAction(MoveTo::create(0.5f, Vec2(bg->getPositionX(), 89.5f)));
    tooloff->runAction(Sequence::create({Wait::create(0.5f), CallFunc::create([this, tooloff] {
                                             tooloff->setVisible(true);
                                             if (pageDots) pageDots->setVisible(true);
                                         })}));
}

void MoveToolView::closeTray(Node* toolon, Node* tooloff) {
    tooloff->setVisible(false);
    if (pageDots) pageDots->setVisible(false);
    Node* bg = part("bg");
    float h = bg ? bg->getContentSize().height : 0.0f;
    if (Node* tool = getToolNode()) tool->runAction(MoveTo::create(0.5f, Vec2(tool->getPositionX(), -h)));
    if (bg) bg->runAction(MoveTo::create(0.5f, Vec2(bg->getPositionX(), -h)));
    toolon->runAction(Sequence::create({Wait::create(0.5f), CallFunc::create([toolon] { toolon->setVisible(true); })}));
}

void MoveToolView::onTouchMoved(Touch* touch, Event* event) {
    // Read before the base call, which clears the click node when a drag starts; the last line of
    // this method detects that change.
    bool hadClick = getClickNode() != nullptr;
    ToolView::onTouchMoved(touch, event);
    Node* tool = getToolNode();
    if (getClickNode() && tool && uiNode) {
        // The tray follows the finger sideways, starting from the current page.
        float scaleX = uiNode->getScaleX();
        float dx = touch->getLocation().x - beginPosition.x;
        Node* page = tool->getChildByName("tool" + std::to_string(currentPage));
        float pageX = page ? page->getPositionX() : (currentPage - 1) * kPageWidth;
        tool->stopAllActionsByTag(kPageMoveTag);
        // dx is in window units, so it is divided by the UI node's scale. On page 2, with the page
        // at 768 and a scale of 0.5, a finger 100 to the left gives -200 - 768 = -968.
        tool->setPositionX((scaleX != 0.0f ? dx / scaleX : 0.0f) - pageX);
    }
    if (hadClick && !getClickNode()) onInitPage(true);  // a drag has just begun: snap back
}

void MoveToolView::onTouchEnded(Touch* touch, Event* event) {
    ToolView::onTouchEnded(touch, event);
    if (!getClickNode()) return;
    float win = Director::getInstance()->getWinSize().width;
    float x = touch->getLocation().x, bx = beginPosition.x;
    // A swipe must be longer than a seventh of the window: at a width of 700, 100 stays and 101
    // turns. The move below also undoes a pan that was too short.
    if (currentPage > 1 && x > bx && x - bx > win / 7.0f) --currentPage;
    if (currentPage < maxPage && x < bx && bx - x > win / 7.0f) ++currentPage;
    onInitPage(true);
}

void MoveToolView::onInitPage(bool animated) {
    if (Node* tool = getToolNode()) {
        tool->stopAllActionsByTag(kPageMoveTag);
        Vec2 target((1 - currentPage) * kPageWidth, 0.0f);
        RefPtr<Action> move;
        if (animated) {
            move = MoveTo::create(0.2f, target);
        } else {
            tool->setPositionX((1 - maxPage) * kPageWidth);
            move = MoveTo::create(0.7f, target);
        }
        move->setTag(kPageMoveTag);
        tool->runAction(move);
    }

    if (!pageDots) {
        auto dots = Node::create();
        addChild(dots.get());
        pageDots = dots.get();
    }
    pageDots->removeAllChildren();
    float s = ScreenFit::getScreenSmallScale(kStageDesignSize);
    float win = Director::getInstance()->getWinSize().width;
    for (int32_t i = 1; i <= maxPage; ++i) {
        auto dot = Sprite::create(i == currentPage ? "common/page_c.png" : "common/page_n.png");
        if (!dot) continue;
        pageDots->addChild(dot.get());
        dot->setScale(s);
        Size size = dot->getContentSize();
        // Each dot takes 1.5 times its scaled width. Three dots 20 wide in a window of 768 have a
        // step of 30 and start at (768 - 90) / 2 = 339.
        float step = size.width * 0.5f * 3.0f * dot->getScaleX();
        dot->setPosition(step * static_cast<float>(i - 1) + (win - step * static_cast<float>(maxPage)) * 0.5f,
                         size.height * 0.25f * 3.0f * dot->getScaleY());
    }

    if (lastPage != currentPage) {
        // Stored before the call, so an onInitPage made from onDecodePage does not report the same
        // page again. Both fields start at 1, so a first layout on page 1 reports nothing.
        lastPage = currentPage;
        onDecodePage();
    }
}

/*
 * Sorts a touch into a tap or a drag by means of the click node. The press stores its start and
 * the node under it. While that node is set, moves only test for the upward pull; once
 * onToolDropBegan accepts, the node is cleared, and later moves and the release go to the drag
 * hooks. A release with the node still set is a tap if the finger stayed near its start.
 */
#include "tools/ToolView.h"

#include <cmath>
#include <cstdlib>

#include "framework/ScreenFit.h"
#include "state/MivoSoundManager.h"

using namespace petal;

namespace {
const char* const kSoundTick = "tool_effect_tick";
}

Node* ToolView::getToolNode() const { return part("tool"); }

void ToolView::updateEffect(float) {
    if (effectCount < 1000000) ++effectCount;  // only "at least 10" matters; never wrap
}

bool ToolView::onToolDropBegan(Touch*) { return false; }
void ToolView::onToolDropMoved(Touch*) {}
void ToolView::onToolDropEnded(Touch*) {}
void ToolView::onToolClick(Touch*) {}

void ToolView::onEnter() {
    schedule([this](float dt) { updateEffect(dt); }, kSoundTick, 0.05f);
    MivoDropView::onEnter();
    toolPositions.clear();
    if (Node* tool = getToolNode())
        for (const auto& page : tool->getChildren())
            for (const auto& child : page->getChildren())
                toolPositions.push_back(TOOLPOSITION{child->getName(), child->getPosition(), child->getTag()});
}

void ToolView::onExit() {
    unschedule(kSoundTick);
    MivoDropView::onExit();
}

void ToolView::onPlayEffect(const std::string& file) {
    if (effectCount < 10) return;
    MivoSoundManager::getInstance()->onPlayEffect(file);
    effectCount = 0;
}

void ToolView::onStopJumpTool() {
    Node* tool = getToolNode();
    if (!tool) return;
    for (const auto& page : tool->getChildren())
        for (const auto& child : page->getChildren()) {
            child->stopAllActions();
            // Name and tag must both match: a shadow has the tag of its tool, and the shadows all
            // have the same name.
            for (const auto& home : toolPositions)
                if (home.name == child->getName() && home.tag == child->getTag()) child->setPosition(home.position);
        }
}

bool ToolView::onTouchBegan(Touch* touch, Event*) {
    beginPosition = touch->getLocation();
    setClickNode(nullptr);
    if (!uiNode) return false;
    Vec2 at = touch->getLocation();
    if (Node* up = part("Up_Button"); up && getIsClickNode(up, at)) {
        setClickNode(up);
        return true;
    }
    Node* tool = getToolNode();
    if (!tool) return false;
    for (const auto& page : tool->getChildren()) {
        const auto& tools = page->getChildren();
        // Later children are tested first, so of two overlapping tools the later one is taken. An
        // item is tested before its own parts; "meitonghe" cannot be taken as a whole, but its
        // parts can.
        for (auto it = tools.rbegin(); it != tools.rend(); ++it) {
            Node* item = it->get();
            const std::string& name = item->getName();
            if (!isDecoration(name) && name != "meitonghe" && getIsClickNode(item, at)) {
                setClickNode(item);
                return true;
            }
            for (const auto& part : item->getChildren()) {
                if (!isDecoration(part->getName()) && getIsClickNode(part.get(), at)) {
                    setClickNode(part.get());
                    return true;
                }
            }
        }
    }
    return false;
}

void ToolView::onTouchMoved(Touch* touch, Event*) {
    if (Node* click = getClickNode()) {
        if (click->getName() == "bg") return;
        // At a scale of 0.5 the pull must be at least 30 high. When onToolDropBegan refuses, the
        // node stays set and the next move asks again.
        float s = ScreenFit::getScreenSmallScale(kStageDesignSize);
        // Only an upward pull out of the tray starts a drag.
        if (touch->getLocation().y - beginPosition.y >= 60.0f * s && onToolDropBegan(touch)) setClickNode(nullptr);
        // The move that picks the tool up is not also a move of the drag: the copy starts on the
        // tool and follows the finger from the next move on.
        return;
    }
    onToolDropMoved(touch);
}

void ToolView::onTouchEnded(Touch* touch, Event*) {
    Node* click = getClickNode();
    if (!click) {
        onToolDropEnded(touch);
        return;
    }
    Vec2 d = touch->getLocation() - beginPosition;
    int dx = static_cast<int>(d.x), dy = static_cast<int>(d.y);
    // The click node stays set here, because MoveToolView reads it after this call to decide about
    // the page. The casts cut off fractions, so a distance of 50.9 still counts as a tap.
    if (std::abs(dx) > 50 || std::abs(dy) > 50) return;
    if (click->getName() == "bg") return;
    onToolClick(touch);
}

/*
 * Runs the dress-up tray, which is either shown or sent away. A tap on a category button asks the
 * parent stage to fill the strip, and for the dress and the shoes it also sends the tray far down;
 * the up button brings it back. Both directions set isAway first and then call runToolSlide, which
 * reads that flag and replaces the motion of "tool". A slide start raises the slides counter, so
 * onTouchEnded can tell that the base class's handling began one and start it again.
 */
#include "stages/dressup/DressToolView.h"

#include <string>

#include "core/Action.h"
#include "framework/MivoReaderManager.h"
#include "framework/ScreenFit.h"
#include "stages/dressup/DressCatalogue.h"
#include "stages/dressup/DressView.h"
#include "state/MivoSoundManager.h"

using namespace petal;

namespace {
struct Button {
    const char* name;
    DRESS_LIST list;
    bool slideAway;  // worn low on the body: the tray makes room
};
// The names are compared with the tapped node's name, so they have to match the node names in the
// tray layout; a name without a row does nothing.
const Button kButtons[] = {
    {"toushi", DRESS_TOUSHI, false},   {"hair", DRESS_TOUFA, false},    {"dress", DRESS_LIANYIQUN, true},
    {"neck", DRESS_XIANGLIAN, false},  {"earring", DRESS_ERHUAN, false}, {"shoe", DRESS_XIEZI, true},
    {"shouchi", DRESS_SHOUCHI, false},
};
constexpr const char* kUpButton = "Up_Button";
constexpr float kSlide = 0.5f;
constexpr float kBgReturn = 0.2f;
constexpr float kToolReturnDelay = 0.5f;
constexpr float kPulseHalf = 1.5f;
}  // namespace

void DressToolView::onRun() {
    if (auto ui = MivoReaderManager::getNodeFromLayvo("Scene5_tool.csb", ALIGN_CENTER_BOTTOM, SCALE_FULL_X, kStageDesignSize)) {
        setUINode(ui.get());
        addChild(ui.get());
    }
    setMaxPage(2);
    onInitPage(false);
    // At scale 0 the up button cannot be seen; it grows only once the tray has gone.
    if (Node* up = part(kUpButton)) up->setScale(0.0f);
}

void DressToolView::onToolClick(Touch*) {
    MivoSoundManager::getInstance()->onPlayEffect("click_btn.mp3");
    onStopJumpTool();
    Node* tapped = getClickNode();
    if (!tapped) return;
    const std::string& name = tapped->getName();
    if (name == kUpButton) {
        onComeBack();
        return;
    }
    changeGRAYNodeToWhite(tapped);
    for (const Button& button : kButtons) {
        if (name != button.name) continue;
        if (auto* stage = dynamic_cast<DressView*>(getParent())) stage->onAddList(button.list);
        if (button.slideAway) onSlideAway();
        return;
    }
}

// Pages count from 1: page 1 gives x 0 and page 2 gives minus one page width.
float DressToolView::pageX() const { return (1.0f - static_cast<float>(currentPage)) * kPageWidth; }

void DressToolView::onTouchEnded(Touch* touch, Event* event) {
    int before = slides;
    MoveToolView::onTouchEnded(touch, event);
    if (slides != before) runToolSlide();
}

void DressToolView::onSlideAway() {
    isAway = true;
    // The dots of the pages that left with the tray would sit under the up button.
    if (pageDots) pageDots->setVisible(false);
    if (Node* bg = part("bg")) {
        bg->stopAllActions();
        bg->runAction(MoveTo::create(kSlide, Vec2(kBgX, kAwayY)));
    }
    runToolSlide();
}

void DressToolView::onComeBack() {
    isAway = false;
    // Ends the endless pulse, which would otherwise keep setting the scale while the button
    // shrinks.
    if (Node* up = part(kUpButton)) up->stopAllActions();
    if (Node* bg = part("bg")) {
        bg->stopAllActions();
        bg->runAction(MoveTo::create(kBgReturn, Vec2(kBgX, kBgY)));
    }
    runToolSlide();
}

void DressToolView::runToolSlide() {
    ++slides;
    Node* tool = getToolNode();
    if (!tool) return;
    Node* up = part(kUpButton);
    tool->stopAllActions();
    // The tray leaves and comes back on the page it shows, so the page dots and the next swipe
    // still agree with what is on screen.
    if (isAway) {
        tool->runAction(Sequence::create({MoveTo::create(kSlide, Vec2(pageX(), kAwayY)), CallFunc::create([up] {
                                              if (!up) return;
                                              // A shrink left over from the last return would
                                              // fight the growth that starts here.
                                              up->stopAllActions();
                                              up->runAction(Sequence::create({ScaleTo::create(kSlide, 1.0f), CallFunc::create([up] {
                                                  // Built only after the growth, when the scale is 1:
                                                  // the button goes to 0.9 and back to 1, 1.5 s each
                                                  // way.
                                                  auto pulse = RepeatForever::create(Sequence::create(
                                                      {ScaleTo::create(kPulseHalf, 0.9f * up->getScaleX()),
                                                       ScaleTo::create(kPulseHalf, up->getScaleY())}));
                                                  pulse->setTag(kPulseTag);
                                                  up->runAction(pulse);
                                              })}));
                                          })}));
    } else {
        Node* dots = pageDots;
        // The background is back after 0.2 s; the tools wait 0.5 s, arrive at 1 s, and only then
        // do the dots show and the up button shrink.
        tool->runAction(Sequence::create({Wait::create(kToolReturnDelay), MoveTo::create(kSlide, Vec2(pageX(), 0.0f)),
                                          CallFunc::create([up, dots] {
                                              if (dots) dots->setVisible(true);
                                              if (up) up->runAction(ScaleTo::create(kSlide, 0.0f));
                                          })}));
    }
}

/*
 * Builds the makeup tray, answers taps on it and makes tools hop as hints. onToolClick sorts a tap
 * by the tool's name: it asks the parent MakeUpView for a swatch strip, plays a hint for a colour
 * or pencil box, or stores a lens colour and has the eyes redrawn. onJumpTool serves the way back,
 * reading the current choice from MivoData through the tool table to colour the tip. The open
 * category is kept in MakeUpView, so a page change resets it there.
 */
#include "stages/makeup/MakeUpToolView.h"

#include "core/Action.h"
#include "framework/MivoReaderManager.h"
#include "framework/ScreenFit.h"
#include "painting/MivoDrawManager.h"
#include "render/Sprite.h"
#include "stages/makeup/MakeUpCatalogue.h"
#include "stages/makeup/MakeUpListView.h"
#include "stages/makeup/MakeUpToolTable.h"
#include "stages/makeup/MakeUpView.h"
#include "state/MivoData.h"

using namespace petal;

namespace {

// Action tags: the hint hop of a tool, the return of shadows hidden by a tap hint.
constexpr int kHopTag = 0x4a4d;
constexpr int kShadowReturnTag = 0x4a4e;

// The colour tips the tray starts with.
struct StartTip {
    const char* page;
    const char* tool;
    const char* picture;
};
// Fixed pictures, not worked out from MivoData. The first onJumpTool for a tool replaces its
// picture with the one for the current choice.
const StartTip kStartTips[] = {
    {"tool2", "kouhong1", "4/A_0000_1.png"},
    {"tool1", "bi1", "4/B_0005_1.png"},
    {"tool1", "bi2", "4/B_0010_1.png"},
    {"tool1", "bi3", "4/B_0000_1.png"},
};

// The colour boxes, shown closed when the tray starts and on every page change.
const char* const kBoxes[] = {"yanjinghe", "yanyinghe", "saihonghe"};

// Tools whose tap opens (or closes) a swatch strip. The eyeliner opens its own strip too: without it
// the eyeliner's twelve colours could never be chosen and it would paint with its default, which
// is the clean picture itself.
struct StripTool {
    const char* tool;
    MAKE_UP_LIST list;
};
// Names are compared whole, so "yanyingshua" opens a strip while its box "yanyinghe" falls through
// to the box hints.
const StripTool kStripTools[] = {
    {"bi1", MAKEUP_MEIMAO1},       {"bi2", MAKEUP_MEIMAO2},       {"bi3", MAKEUP_MEIMAO3},
    {"jiemaogao1", MAKEUP_JIEMAO1}, {"jiemaogao2", MAKEUP_JIEMAO2}, {"jiemaogao3", MAKEUP_JIEMAO3},
    {"yanyingshua", MAKEUP_YANYING}, {"saihongshua", MAKEUP_SAIHONG}, {"kouhong1", MAKEUP_KOUHONG},
    {"yanxian", MAKEUP_YANXIAN},
};

// Colour boxes whose tap points at their brush (on page "tool2").
struct BoxBrush {
    const char* box;
    const char* brush;
};
const BoxBrush kBoxBrushes[] = {{"yanyinghe", "yanyingshua"}, {"saihonghe", "saihongshua"}};

const char* const kPencilBoxes[] = {"meibihe1", "meibihe2", "meibihe3"};
const char* const kLens = "meitong";
const char* const kNoHint = "yanjing";

// Returns a pointer to the first matching row inside the table itself, or null. For a table of
// plain names the result is a pointer to a pointer, which onToolClick uses only as a yes or no.
template <class T, size_t N, class F>
const T* findIn(const T (&table)[N], F&& matches) {
    for (const T& row : table)
        if (matches(row)) return &row;
    return nullptr;
}

}  // namespace

// Null while the tray has no parent or the parent is another kind of view, so each caller tests
// the result.
MakeUpView* MakeUpToolView::stageView() const { return dynamic_cast<MakeUpView*>(getParent()); }

Node* MakeUpToolView::stagePart(const char* name) const {
    MakeUpView* stage = stageView();
    return stage ? stage->facePart(name) : nullptr;
}

// Looks only among direct children, page first and then tool. A missing step gives null instead of
// a crash.
Node* MakeUpToolView::pagePath(const char* page, const char* tool) const {
    Node* pages = getToolNode();
    Node* p = pages ? pages->getChildByName(page) : nullptr;
    return p ? p->getChildByName(tool) : nullptr;
}

void MakeUpToolView::onRun() {
    if (auto ui = MivoReaderManager::getNodeFromLayvo("Scene4_tool.csb", ALIGN_CENTER_BOTTOM, SCALE_FULL_X, kStageDesignSize)) {
        setUINode(ui.get());
        addChild(ui.get());
    }
    setMaxPage(kPages);
    onInitPage(false);
    // A tip is skipped when its page, tool, "flag" or picture is missing, and the rest of the tray
    // still starts.
    for (const StartTip& tip : kStartTips) {
        Node* tool = pagePath(tip.page, tip.tool);
        Node* flag = tool ? tool->getChildByName("flag") : nullptr;
        auto picture = flag ? Sprite::create(tip.picture) : nullptr;
        if (picture) flag->addChild(picture.get());
    }
    for (const char* box : kBoxes) onToolState(box, true);
}

void MakeUpToolView::onExit() {
    // The eyeliner and palette painting lasts one visit; the other parts keep theirs.
    MivoDrawManager* painter = MivoDrawManager::getInstance();
    for (const char* picture : kMakeUpVisitPictures) painter->clearDrawImage(picture);
    MoveToolView::onExit();
}

// For "yanyinghe", closed shows "yanyinghe" and hides "yanyinghekai"; open does the reverse. Both
// are set in the same pass, so the two pictures of a box do not show together.
void MakeUpToolView::onToolState(const std::string& name, bool closed) {
    Node* pages = getToolNode();
    if (!pages) return;
    const std::string open = name + "kai";
    for (const auto& page : pages->getChildren())
        for (const auto& child : page->getChildren()) {
            if (child->getName() == name) child->setVisible(closed);
            if (child->getName() == open) child->setVisible(!closed);
        }
}

void MakeUpToolView::setTip(Node* tool, const std::string& file) {
    Node* flag = tool->getChildByName("flag");
    if (!flag) return;
    // The old picture goes before the new one is loaded, so a file that fails to load leaves the
    // flag empty.
    flag->removeAllChildren();
    if (auto picture = Sprite::create(file)) flag->addChild(picture.get());
}

void MakeUpToolView::hopOnce(Node* tool) {
    // The target is the tool's own position, so the jump rises and lands on the same spot.
    tool->runAction(JumpTo::create(kHopDuration, tool->getPosition(), kHopHeight, 1));
}

void MakeUpToolView::onJumpTool(const std::string& name) {
    // Returns before the hint stop below, so this name leaves a hop already running untouched.
    if (name == kNoHint) return;
    // The earlier hint ends before the new positions are read and the new hops start.
    onStopJumpTool();
    Node* pages = getToolNode();
    if (!pages) return;
    const MakeUpTool* row = makeUpTool(name);
    for (const auto& page : pages->getChildren())
        for (const auto& child : page->getChildren()) {
            Node* tool = child.get();
            if (tool->getName() != name) continue;
            // The choice must already be in MivoData, since the tip is worked out here. With
            // YanXian at 3 the eyeliner gets "4-2/B_0003_1.png". A tool without a row or a tip
            // function hops with its flag unchanged.
            if (row && row->tip) setTip(tool, row->tip(*MivoData::getInstance()));
            auto hop = RepeatForever::create(JumpTo::create(kHopDuration, tool->getPosition(), kHopHeight, 1));
            hop->setTag(kHopTag);
            tool->runAction(hop);
            // The shadow stays hidden while the hop repeats; nothing in this method shows it
            // again.
            setShadowsVisible(tool, false);
        }
}

// The delayed step keeps plain pointers, which hold no reference, so the shadows must still exist
// when kShadowReturnDelay is over. An empty list starts no action.
void MakeUpToolView::hideShadowsForAWhile(std::vector<Node*> shadows) {
    if (shadows.empty()) return;
    for (Node* shadow : shadows) shadow->setVisible(false);
    auto back = Sequence::create({Wait::create(kShadowReturnDelay), CallFunc::create([shadows] {
                                      for (Node* shadow : shadows) shadow->setVisible(true);
                                  })});
    back->setTag(kShadowReturnTag);
    runAction(back);
}

void MakeUpToolView::onBoxHint(Node* box, const char* brushName) {
    changeGRAYNodeToWhite(box);
    Node* brush = pagePath("tool2", brushName);
    if (!brush) return;
    hopOnce(brush);
    Node* page = brush->getParent();
    Node* last = nullptr;
    // A shadow belongs to a tool through its tag: all are named "yingzi", and the one with the
    // brush's tag is the brush's own.
    for (const auto& child : page->getChildren())
        if (child->getName() == "yingzi" && child->getTag() == brush->getTag()) {
            child->setVisible(false);
            last = child.get();
        }
    // Only the last shadow hidden comes back.
    if (last) hideShadowsForAWhile({last});
}

void MakeUpToolView::onPencilBoxHint(Node* box) {
    changeGRAYNodeToWhite(box);
    Node* parent = box->getParent();
    // A pencil is found by its tag, one above that of its box under the same parent: a box tagged
    // 7 points at the node tagged 8. Renumbering the layout breaks this link.
    Node* pencil = parent ? parent->getChildByTag(box->getTag() + 1) : nullptr;
    if (!pencil) return;
    hopOnce(pencil);
    std::vector<Node*> shadows;
    if (Node* pages = getToolNode())
        for (const auto& page : pages->getChildren())
            for (const auto& child : page->getChildren())
                if (child->getName() == "yingzi" && child->getTag() == pencil->getTag()) {
                    shadows.push_back(child.get());
                    // Leaves only the inner loop, so the search goes on with the next page.
                    break;  // the first on each page
                }
    hideShadowsForAWhile(std::move(shadows));
}

void MakeUpToolView::onLens(Node* lens) {
    changeGRAYNodeToWhite(lens);
    // The lens's tag is the eye-colour number. It is stored first because addYanJing reads it
    // back: tag 3 shows "4/3.png".
    MivoData::getInstance()->setYanJing(lens->getTag());
    if (MakeUpView* stage = stageView()) stage->addYanJing(true);
}

void MakeUpToolView::onToolClick(Touch*) {
    // Runs before the test for a tapped node, so a tap that hits no tool also ends the hint.
    onStopJumpTool();
    Node* tapped = getClickNode();
    if (!tapped) return;
    const std::string& name = tapped->getName();
    if (auto* strip = findIn(kStripTools, [&](const StripTool& s) { return name == s.tool; })) {
        // A second tap on the same tool closes the strip, because MakeUpView::onAddList compares
        // the category with the open one.
        if (MakeUpView* stage = stageView()) stage->onAddList(strip->list);
    } else if (auto* box = findIn(kBoxBrushes, [&](const BoxBrush& b) { return name == b.box; })) {
        onBoxHint(tapped, box->brush);
    } else if (name == kLens) {
        onLens(tapped);
    } else if (findIn(kPencilBoxes, [&](const char* b) { return name == b; })) {
        onPencilBoxHint(tapped);
    }
}

void MakeUpToolView::onDecodePage() {
    onStopJumpTool();
    for (const char* box : kBoxes) onToolState(box, true);
    MakeUpView* stage = stageView();
    if (stage && stage->getCurrentList() >= 1) {
        // Without this reset the next tap on the same tool would count as a request to close, and
        // the strip would stay hidden.
        stage->setCurrentList(-1);
        if (MakeUpListView* list = stage->getMakeUpListView()) list->onListVisible(false);
    }
}

// The face-care tray itself: its layout and start state, what picking each tool up does, the hints
// of a tap, the reset of the sponge puzzle on a page change and the stage completion.
#include "stages/facecare/MaskToolView.h"

#include <algorithm>

#include "core/Action.h"
#include "framework/MivoReaderManager.h"
#include "framework/ScreenFit.h"
#include "painting/MivoDrawManager.h"
#include "particles/ParticleSystem.h"
#include "stages/facecare/MaskView.h"
#include "state/MivoData.h"
#include "state/MivoSoundManager.h"

using namespace petal;

// Picking one tool up: the copy and whether the tray tool stays shown, the tool's own extra steps,
// its group, and the painting surface it arms (with DRAW_CLEAR).
struct MaskToolView::PickUp {
    const char* name;
    const char* copy;
    bool keepVisible;
    void (MaskToolView::*extra)(Sprite* copy);  // null: none
    int group;
    const char* surface;  // face layer painted on; null: the tool does not paint
    const char* draw;
    int32_t radius;
    bool isAuto;
    bool drawBegan;  // the stroke starts with a dab at the touch
};

namespace {
// The three painting surfaces of the face and the pictures they show unpainted.
struct Surface {
    const char* layer;
    const char* init;
};
const Surface kSurfaces[] = {
    {"mianmo", MaskToolView::kBareMask},
    {"mouth1", "3/_0089_1.png"},
    {"yanshuangtouming", MaskToolView::kBareEyeCream},
};
const char* initOf(const char* layer) {
    for (const Surface& s : kSurfaces)
        if (std::string(s.layer) == layer) return s.init;
    return nullptr;
}

// The retagging of onRun: each of these tools and its shadow share a small tag.
struct Retag {
    const char* page;
    const char* tool;
    int tag;
};
const Retag kRetags[] = {
    {"tool5", "mianmo3", 3}, {"tool5", "mianmo4", 4}, {"tool6", "shuiguo3", 3},
    {"tool6", "shuiguo4", 4}, {"tool8", "hufu3", 3},   {"tool8", "hufu4", 4},
};

// Taps on these point at another tool: the basin and the wet sponge at the dry sponge, the mask
// bowl at the mask applicator.
struct Pointer {
    const char* tapped;
    const char* page;    // where the tool pointed at lies
    const char* target;  // the tool pointed at
    bool unlessWet;      // no hint once the sponge is wet
};
const Pointer kPointers[] = {
    {"shuipen_kong", "tool4", "haimian", true},
    {"pen_3", "tool4", "haimian", true},
    {"haimian_0001_1_1", "tool4", "haimian", true},
    {"mianmo", "tool1", "mianmopu", false},
};

constexpr int kPages = 8;
constexpr uint8_t kFaint = 1;
constexpr uint8_t kShown = 255;
constexpr float kHintTime = 0.5f;
constexpr float kHintHeight = 50.0f;
constexpr float kBrushAngle = -45.0f;
constexpr float kSwabScale = 2.0f;
// The tray's delayed steps that show a node hidden by a hint.
constexpr int kHintShowTag = 0x517e;
constexpr const char* kWetSponge = "haimian_0001_1_1";
}  // namespace

const MaskToolView::PickUp* MaskToolView::pickUpOf(const std::string& name) {
    using T = MaskToolView;
    static const PickUp kPickUps[] = {
        {"mianmopu", "3/mianmopu.png", false, nullptr, 0, "mianmo", "3/A_0000_1.png", 50, true, true},
        {"pentou1", "3/_0066_1.png", false, &T::pickUpSprayer, 1, "mianmo", kBareMask, 50, false, true},
        {"maojin", "3/_0065_1.png", false, nullptr, 2, nullptr, nullptr, 0, false, false},
        {"yanshuang", "3/_0056_1.png", false, &T::pickUpEyeCream, 3, "yanshuangtouming", "3/yanshuang.png", 50, false,
         false},
        {"qudoubi", "3/_0061_1.png", false, nullptr, 4, nullptr, nullptr, 0, false, false},
        {"mianbang", "3/_0063_1.png", false, &T::pickUpSwab, 5, nullptr, nullptr, 0, false, false},
        {"haimian", "3/_0052_1.png", false, &T::pickUpDrySponge, 6, nullptr, nullptr, 0, false, false},
        {kWetSponge, "3/_0051_1.png", false, &T::pickUpWetSponge, 7, nullptr, nullptr, 0, false, false},
        {"chungao", "3/_0044_1.png", false, nullptr, 8, "mouth1", "3/_0090_1.png", 50, true, true},
        {"chuncai", "3/_0043_1.png", false, nullptr, 9, "mouth1", "3/chuncaitouming.png", 50, true, true},
        {"mianmo1", "3/mianmoshua1.png", true, &T::pickUpBrush, 10, "mianmo", "3/A_0007_1.png", 30, true, true},
        {"mianmo2", "3/mianmoshua2.png", true, &T::pickUpBrush, 10, "mianmo", "3/A_0004_1.png", 30, true, true},
        {"mianmo3", "3/mianmoshua3.png", true, &T::pickUpBrush, 10, "mianmo", "3/A_0005_1.png", 30, true, true},
        {"mianmo4", "3/mianmoshua4.png", true, &T::pickUpBrush, 10, "mianmo", "3/A_0006_1.png", 30, true, true},
        {"shuiguo1", "3/shuiguopian_4.png", true, nullptr, 11, nullptr, nullptr, 0, false, false},
        {"shuiguo2", "3/shuiguopian_3.png", true, nullptr, 11, nullptr, nullptr, 0, false, false},
        {"shuiguo3", "3/shuiguopian_2.png", true, nullptr, 11, nullptr, nullptr, 0, false, false},
        {"shuiguo4", "3/shuiguopian_1.png", true, nullptr, 11, nullptr, nullptr, 0, false, false},
        {"hufu1", "3/hufushua1.png", true, &T::pickUpBrush, 12, "mianmo", "3/A_0003_1.png", 30, true, true},
        {"hufu2", "3/hufushua2.png", true, &T::pickUpBrush, 12, "mianmo", "3/A_0002_1.png", 30, true, true},
        {"hufu3", "3/hufushua3.png", true, &T::pickUpBrush, 12, "mianmo", "3/A_0001_1.png", 30, true, true},
        {"hufu4", "3/hufushua4.png", true, &T::pickUpBrush, 12, "mianmo", "3/A_0000_1.png", 30, true, true},
        {"haimian2", "3/_0014_1.png", false, nullptr, 13, "mianmo", kBareMask, 50, false, true},
    };
    for (const PickUp& row : kPickUps)
        if (name == row.name) return &row;
    return nullptr;
}

Node* MaskToolView::face(const char* name) const {
    auto* view = dynamic_cast<MaskView*>(getParent());
    return view ? view->getFacePart(name) : nullptr;
}

Node* MaskToolView::trayPart(const char* page, const char* name) const {
    Node* tool = getToolNode();
    Node* p = tool ? tool->getChildByName(page) : nullptr;
    return p ? p->getChildByName(name) : nullptr;
}

void MaskToolView::onRun() {
    if (auto ui = MivoReaderManager::getNodeFromLayvo(kLayout, ALIGN_CENTER_BOTTOM, SCALE_FULL_X, kStageDesignSize)) {
        setUINode(ui.get());
        addChild(ui.get());
    }

    // Shadows first (found by the tool's tag from the file), then the tools themselves.
    Node* tool = getToolNode();
    for (const Retag& r : kRetags) {
        Node* page = tool ? tool->getChildByName(r.page) : nullptr;
        Node* item = page ? page->getChildByName(r.tool) : nullptr;
        if (!item) continue;
        for (const auto& child : page->getChildren())
            if (child->getTag() == item->getTag()) {
                child->setTag(r.tag);
                break;
            }
    }
    for (const Retag& r : kRetags)
        if (Node* item = trayPart(r.page, r.tool)) item->setTag(r.tag);

    setMaxPage(kPages);
    onInitPage(false);

    for (const char* name : {kWetSponge, "head"})
        if (Node* n = trayPart("tool4", name)) n->setOpacity(kFaint);
    stepDone.fill(false);
}

void MaskToolView::onExit() {
    // A drag cut short by leaving the stage must not leave the sprayer's loop sounding (the switch
    // has already cleared the copy off the effects layer by then).
    if (dropNode && dropNode->getName() == "pentou1")
        MivoSoundManager::getInstance()->onStopLoopEffect(kSprayerSound);
    MivoDrawManager::getInstance()->clearDrawImage(kBareMask);
    MoveToolView::onExit();
}

void MaskToolView::stopHints() {
    onStopJumpTool();
    // A flash from gray cut short by the stop would leave the tool gray.
    for (Node* node : flashed) {
        node->setColor(Color3B{255, 255, 255});
        for (const auto& child : node->getChildren()) {
            child->stopAllActions();
            child->setColor(Color3B{255, 255, 255});
        }
    }
    flashed.clear();
    // A hint's shadow comes back now rather than later, in the middle of the next drag.
    stopAllActionsByTag(kHintShowTag);
    for (Node* node : hintHidden) node->setVisible(true);
    hintHidden.clear();
}

bool MaskToolView::onToolDropBegan(Touch* touch) {
    Node* tool = getClickNode();
    const PickUp* row = tool ? pickUpOf(tool->getName()) : nullptr;
    if (!row) return false;
    if (row->name == std::string(kWetSponge) && !spongeWet) return false;  // not dipped yet

    stopHints();
    setDropNode(tool);
    onDropBegin(touch, row->copy, row->keepVisible);
    if (row->extra) (this->*row->extra)(getDropingView());
    stepDone[row->group] = true;
    if (row->surface) {
        // A missing layer still arms the engine (with nothing to paint on), so the previous
        // stroke's surface is not painted by this tool.
        MivoDrawManager* paint = MivoDrawManager::getInstance();
        paint->addDrawImage(dynamic_cast<Sprite*>(face(row->surface)), initOf(row->surface), row->draw, DRAW_CLEAR,
                            row->radius, row->isAuto);
        if (row->drawBegan) paint->onDrawBegan(touch->getLocation());
    }
    return true;
}

void MaskToolView::pickUpSprayer(Sprite* copy) {
    if (copy) {
        if (auto mist = ParticleSystem::create("pentou.plist")) {
            Size size = copy->getContentSize();
            mist->setPosition(0.2f * size.width, 0.65f * size.height);
            copy->addChild(mist.get(), 1);
        }
    }
    MivoSoundManager::getInstance()->onPlayLoopEffect(kSprayerSound);
}

void MaskToolView::pickUpEyeCream(Sprite* copy) {
    if (copy) copy->setAnchorPoint(Vec2(1.0f, 0.0f));
}

void MaskToolView::pickUpSwab(Sprite* copy) {
    if (!copy) return;
    copy->setAnchorPoint(Vec2(1.0f, 0.0f));
    copy->setScale(kSwabScale);
}

void MaskToolView::pickUpDrySponge(Sprite*) {
    Node* water = trayPart("tool4", "head");
    if (!water) return;
    water->setOpacity(kShown);
    water->runAction(RepeatForever::create(JumpTo::create(kHintTime, water->getPosition(), kHintHeight, 1)));
}

void MaskToolView::pickUpWetSponge(Sprite*) {
    if (Node* empty = trayPart("tool4", "shuipen_kong")) empty->setVisible(true);
    if (Node* sponge = trayPart("tool4", kWetSponge)) sponge->setOpacity(kFaint);
}

void MaskToolView::pickUpBrush(Sprite* copy) {
    if (copy) copy->setRotation(kBrushAngle);
}

void MaskToolView::hint(Node* node, Node* page, int tag) {
    node->runAction(JumpTo::create(kHintTime, node->getPosition(), kHintHeight, 1));
    if (!page) return;
    for (const auto& child : page->getChildren()) {
        if (child->getTag() != tag) continue;
        Node* hidden = child.get();
        hidden->setVisible(false);
        hintHidden.push_back(hidden);
        auto show = Sequence::create({Wait::create(kHintTime), CallFunc::create([this, hidden] {
                                          hidden->setVisible(true);
                                          hintHidden.erase(std::remove(hintHidden.begin(), hintHidden.end(), hidden),
                                                           hintHidden.end());
                                      })});
        show->setTag(kHintShowTag);
        runAction(show);
        return;
    }
}

void MaskToolView::onToolClick(Touch*) {
    stopHints();
    Node* tapped = getClickNode();
    if (!tapped) return;
    Node* page = tapped->getParent();
    int tag = tapped->getTag();
    for (const Pointer& p : kPointers) {
        if (tapped->getName() != p.tapped) continue;
        changeGRAYNodeToWhite(tapped);
        if (std::find(flashed.begin(), flashed.end(), tapped) == flashed.end()) flashed.push_back(tapped);
        if (p.unlessWet && spongeWet) return;
        Node* targetPage = getToolNode() ? getToolNode()->getChildByName(p.page) : nullptr;
        if (!targetPage) return;
        for (const auto& child : targetPage->getChildren())
            if (child->getName() == p.target) hint(child.get(), page, tag + 2);
        return;
    }
    hint(tapped, page, tag);  // any other tool jumps itself, its shadow hidden meanwhile
}

void MaskToolView::onDropEndCallBack(Touch*) { onDropEndViewFlyEffect(true); }

void MaskToolView::onDecodePage() {
    stopHints();
    if (Node* sponge = trayPart("tool4", kWetSponge)) sponge->setOpacity(kFaint);
    for (const char* name : {"haimian", "yingzi"})
        if (Node* n = trayPart("tool4", name)) n->setVisible(true);
    spongeWet = false;
}

void MaskToolView::finishIfComplete() {
    if (!std::all_of(stepDone.begin(), stepDone.end(), [](bool done) { return done; })) return;
    MivoData* data = MivoData::getInstance();
    if (!data->getMapMask()) data->finishFaceCare();
}

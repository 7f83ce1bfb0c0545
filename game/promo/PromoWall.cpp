/*
 * Free functions with no state of their own: pools, counters and current positions belong to the
 * calling wall and come in by reference. Filling a slot runs from nextIconSlot, which draws a list
 * position, through requestIcon while the app has no picture, to setSlotApp and addIconSprite.
 * setSlotApp leaves the app name on the slot node, and openApp later turns that name back into a
 * link. enterWall and exitWall rely on node names as well, so renaming a wall takes it out of the
 * banner check.
 */
#include "promo/PromoWall.h"

#include <algorithm>
#include <cstdlib>

#include "core/Action.h"
#include "core/Director.h"
#include "host/MivoSDKManager.h"
#include "layers/MivoUiLayer.h"
#include "promo/AppManager.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "text/Label.h"

using namespace petal;

namespace PromoWall {

const std::vector<APP_TYPE>& appList(AppList list) {
    AppManager* apps = AppManager::getInstance();
    switch (list) {
        case AppList::TuiChu: return apps->getTuiChuList();
        case AppList::Xin: return apps->getXinList();
        case AppList::HuoBao: break;
    }
    return apps->getHuoBaoList();
}

const APP_TYPE* appAt(AppList list, int index) {
    const auto& apps = appList(list);
    if (index < 0 || static_cast<size_t>(index) >= apps.size()) return nullptr;
    return &apps[static_cast<size_t>(index)];
}

void requestIcon(AppList list, int index) {
    AppManager* apps = AppManager::getInstance();
    switch (list) {
        case AppList::TuiChu: apps->addPngHttp2(index); break;
        case AppList::Xin: apps->addPngHttp(index); break;
        case AppList::HuoBao: apps->addPngHttp3(index); break;
    }
}

RefPtr<Sprite> createLoading() {
    auto spinner = Sprite::create(kLoadingPicture);
    if (!spinner) return nullptr;
    spinner->setName(kLoadingName);
    spinner->setScale(0.5f);
    // Each repeat is one full turn, so it ends at the angle it began with and the loop shows no
    // jump.
    spinner->runAction(RepeatForever::create(RotateBy::create(8.0f, 360.0f)));
    return spinner;
}

Node* nameText(Node* slot) { return slot ? slot->getChildByName(kNameText) : nullptr; }

// Two lines of a slot hold far fewer bytes than this; a longer name from the service is never laid
// out whole (a megabyte name took seconds to wrap).
constexpr size_t kMaxNameBytes = 256;

void setNameText(Node* slot, const std::string& text) { fitNameLabel(dynamic_cast<Label*>(nameText(slot)), text); }

// The label itself does the measuring: each trial sets a string and asks for the line count. The
// whole text is tried first, and only when it needs too many lines does a bisection look for the
// longest cut that fits.
void fitNameLabel(Label* label, const std::string& text, bool marked) {
    if (!label) return;
    // The longest start of the name, cut between characters, that fits the lines with an ellipsis.
    auto shortened = [&text](size_t bytes) {
        std::string cut = text.substr(0, utf8Boundary(text, bytes));
        while (!cut.empty() && (cut.back() == ' ' || cut.back() == '-')) cut.pop_back();
        return cut + kEllipsis;
    };
    const bool tooLong = text.size() > kMaxNameBytes;
    label->setString(tooLong ? shortened(kMaxNameBytes) : marked ? shortened(text.size()) : text);
    // A label with no width keeps this first string, as does one whose text already fits.
    if (label->getWidth() <= 0 || label->getLineCount() <= kNameLines) return;
    // lo is the largest byte count taken to fit (0 leaves just the ellipsis) and hi the largest
    // still possible. mid rounds up so that the range shrinks each time: with lo = 4 and hi = 5 it
    // is 5, while rounding down would give 4 again and never end.
    size_t lo = 0, hi = std::min(text.size(), kMaxNameBytes);
    while (lo < hi) {
        size_t mid = (lo + hi + 1) / 2;
        label->setString(shortened(mid));
        if (label->getLineCount() <= kNameLines) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    // The last trial may have been a cut that was too long, so the one found is set again.
    label->setString(shortened(lo));
}

void setSlotApp(Node* slot, const APP_TYPE& app) {
    if (!slot) return;
    slot->setVisible(true);
    slot->setColor(Color3B{255, 255, 255});
    setNameText(slot, app.app_name);
    // openApp compares this name with app_name in full, so the node must not get the fitted text.
    slot->setName(app.app_name);
}

RefPtr<Sprite> createIconSprite(const APP_TYPE& app) {
    // An icon that did not decode is an empty picture: no texture, and no size to fit by.
    if (!app.icon || app.icon->getWidth() <= 0 || app.icon->getHeight() <= 0) return nullptr;
    // The texture is kept on the app's record, so later sprites of the same app reuse it.
    if (!app.iconTexture) app.iconTexture = Texture::create(*app.icon);  // an app's icon is set once
    return Sprite::createWithTexture(app.iconTexture);
}

Sprite* addIconSprite(Node* slot, const APP_TYPE& app, float pad) {
    if (!slot) return nullptr;
    RefPtr<Sprite> icon = createIconSprite(app);
    if (!icon) return nullptr;
    Size box = slot->getContentSize();
    Size pic = icon->getContentSize();
    icon->setAnchorPoint(Vec2(0.5f, 0.5f));
    icon->setPosition(box.width * 0.5f, box.height * 0.5f);
    // Width and height are scaled separately, so a picture of another shape is stretched to the
    // slot. A 96 x 96 picture with pad 4 in a 120 x 150 slot gets the scales 1.2 and 1.5.
    icon->setScale(box.width / (pic.width + pad), box.height / (pic.height + pad));
    slot->addChild(icon.get(), -1);
    return icon.get();
}

// Moving the element from one vector to the other is what rules out repeats: from the pool {0, 1,
// 2} with j = 1 it returns 1 and leaves {0, 2}. The test for an empty pool also keeps the modulo
// from dividing by zero.
int getSuiJiShu(std::vector<int>& pool, std::vector<int>& used) {
    if (pool.empty()) return -1;
    size_t j = static_cast<size_t>(std::rand()) % pool.size();
    int picked = pool[j];
    pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(j));
    used.push_back(picked);
    return picked;
}

std::vector<int> positions(size_t n) {
    std::vector<int> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<int>(i);
    return out;
}

bool openApp(const std::string& slotName, AppList list) {
    for (const APP_TYPE& app : appList(list)) {
        if (app.app_name == slotName) {
            MivoSDKManager::onApp(app.app_link);
            return true;
        }
    }
    return false;
}

bool holdsChild(Node* parent, std::initializer_list<const char*> names) {
    if (!parent) return false;
    for (const char* name : names)
        if (parent->getChildByName(name)) return true;
    return false;
}

void enterWall(Node* wall, const char* name) {
    wall->setName(name);
    MivoSDKManager::hideBanner();
}

void exitWall(Node* wall, Node* parent, const char* removedName) {
    // The rename comes before the search, because a wall still attached to `parent` would
    // otherwise be found under its open name and keep the banner hidden.
    if (removedName) wall->setName(removedName);
    if (holdsChild(parent, {kAppViewName, kTuiChuViewName, kCaiViewName})) return;
    if (holdsChild(MivoUiLayer::getInstance(), {kCaiViewName})) return;
    MivoSDKManager::showBanner();
}

void slideIn(Node* wall, std::function<void()> arrived) {
    float width = Director::getInstance()->getWinSize().width;
    wall->setPositionX(-width);
    RefPtr<FiniteTimeAction> move = EaseBackOut::create(MoveTo::create(0.5f, Vec2(0.0f, 0.0f)));
    if (arrived) move = Sequence::create({move, CallFunc::create(std::move(arrived))});
    wall->runAction(move);
}

// The first call comes one interval after the start, not at once, so a wall whose list is already
// there fills its slots directly.
void waitForLists(Node* wall, int tag, std::function<void()> getHttp) {
    auto poll = RepeatForever::create(Sequence::create({Wait::create(kPollInterval), CallFunc::create(std::move(getHttp))}));
    poll->setTag(tag);
    wall->runAction(poll);
}

Vec2 positionIn(Node* target, Node* node) {
    if (!target || !node) return Vec2(0, 0);
    Node* parent = node->getParent();
    Vec2 world = parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
    return target->convertToNodeSpace(world);
}

void after(Node* owner, float seconds, std::function<void()> fn) {
    owner->runAction(Sequence::create({Wait::create(seconds), CallFunc::create(std::move(fn))}));
}

// The slot is counted before the pick, so the count has moved on even when `pick` returns -1. With
// three slots and a list of two apps the third call stops at i = 2 and changes neither counter.
Node* nextIconSlot(Node* slots, AppList list, int& iconCount, int& curIndex, const std::function<int()>& pick) {
    size_t i = static_cast<size_t>(iconCount);
    if (!slots || i >= slots->getChildrenCount() || i >= appList(list).size()) return nullptr;
    iconCount += 1;
    curIndex = pick();
    if (curIndex == -1) return nullptr;
    return slots->getChildren()[i].get();
}

size_t utf8Boundary(const std::string& text, size_t bytes) {
    if (bytes >= text.size()) return text.size();
    // text[n] is the first byte left out, and n is below the size here. In a text that starts with
    // the bytes C3 A9, a cut at 1 meets A9, a continuation byte, and falls back to 0.
    size_t n = bytes;
    // A continuation byte (10xxxxxx) at the cut means the cut falls inside a character.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return n;
}

std::string shortenLabel(const std::string& name) {
    if (name.size() < 37) return name;
    size_t dashes = static_cast<size_t>(std::count(name.begin(), name.end(), '-'));
    // 40 bytes with two dashes are cut to 35. 37 bytes with six dashes would give 39, so the
    // minimum leaves the name whole.
    size_t bytes = dashes > 0 ? std::min(name.size(), 33 + dashes) : 36;
    return name.substr(0, utf8Boundary(name, bytes));
}

}  // namespace PromoWall

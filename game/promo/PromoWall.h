// The operations the promotion walls share (the app wall, the exit wall, the guess-you-like wall and
// the add-more panel): the loading spinner, placing an app into a slot, the random pick without
// repetition, resolving a tap on a slot, the banner rule when a wall opens and closes, the slide-in,
// and the poll that waits for the app lists.
//
// Slots are nodes of the walls' layouts; a slot that shows an app takes the app's name as its node
// name, and a tap is resolved through that name against the list the wall shows. Apps are named by
// list and position, never by pointer, so a wall outlives nothing it reads.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/Node.h"
#include "promo/APP_TYPE.h"

namespace petal {
class Label;
class Sprite;
}

namespace PromoWall {

// Node names of open walls, and of walls that are closing (they no longer count as open).
constexpr const char* kAppViewName = "app_view";
constexpr const char* kTuiChuViewName = "tuichu_view";
constexpr const char* kCaiViewName = "cai_view";
constexpr const char* kRemovedAppViewName = "removed_app_view";
constexpr const char* kRemovedTuiChuViewName = "removed_tuichu_view";

// The list polls of the four walls.
constexpr int kAppViewPollTag = 1200;
constexpr int kTuiChuPollTag = 1201;
constexpr int kCaiPollTag = 1202;
constexpr int kAddMorePollTag = 1203;
constexpr float kPollInterval = 0.1f;

constexpr const char* kLoadingName = "app_loading";
constexpr const char* kLoadingPicture = "yinsizhengcekuang/video_loading.png";
constexpr const char* kNameText = "name";
constexpr const char* kClickSound = "apps/click_btn.mp3";

// The three lists of the app-list service.
enum class AppList { TuiChu, Xin, HuoBao };
const std::vector<APP_TYPE>& appList(AppList list);
// The app at `index`, or null when the index lies outside the list.
const APP_TYPE* appAt(AppList list, int index);
// Asks the service for the icon of the app at `index` (it ignores a request in flight).
void requestIcon(AppList list, int index);

// C1: a spinner sprite named "app_loading" at scale 0.5, turning by 360 degrees every 8 s
// (null when its picture is missing).
petal::RefPtr<petal::Sprite> createLoading();

// C2, the parts every wall does alike. setSlotApp shows the slot in white with the app's name in its
// "name" text and as its node name. createIconSprite makes the sprite of a downloaded icon, or null
// when there is none or the picture is empty (a body that did not decode): such a slot shows the
// name only. addIconSprite adds it to the slot behind the frame (z -1), centred, scaled by
// (slot size / (sprite size + pad)), and returns it.
void setSlotApp(petal::Node* slot, const APP_TYPE& app);
petal::RefPtr<petal::Sprite> createIconSprite(const APP_TYPE& app);
petal::Sprite* addIconSprite(petal::Node* slot, const APP_TYPE& app, float pad = 0.0f);
// The slot's "name" text, or null. setNameText shows the text; a name that would need more than
// kNameLines lines of the text's width ends after the last whole character that fits, with an
// ellipsis (the slot's node name keeps the full name).
petal::Node* nameText(petal::Node* slot);
void setNameText(petal::Node* slot, const std::string& text);
// The same fitting for any label (the add-more panel's names). `marked`: the text is already a cut
// of a longer name, so it ends with the ellipsis whether or not it fits.
void fitNameLabel(petal::Label* label, const std::string& text, bool marked = false);
constexpr size_t kNameLines = 2;
constexpr const char* kEllipsis = "\u2026";

// C3: takes a random element out of `pool`, appends it to `used` and returns it; -1 for an empty pool.
int getSuiJiShu(std::vector<int>& pool, std::vector<int>& used);
// 0 ... n - 1.
std::vector<int> positions(size_t n);

// C4: hands the link of the first app of `list` named `slotName` to the host; false if none matches.
bool openApp(const std::string& slotName, AppList list);

// C5: a wall that enters names itself and hides the banner. One that leaves renames itself (when
// `removedName` is given) and shows the banner again only if `parent` holds no open wall and the
// pop-up layer holds no guess-you-like wall.
void enterWall(petal::Node* wall, const char* name);
void exitWall(petal::Node* wall, petal::Node* parent, const char* removedName);
// Whether `parent` holds a child with one of these names.
bool holdsChild(petal::Node* parent, std::initializer_list<const char*> names);

// C6: the wall starts one window width to the left and moves to (0, 0) in 0.5 s, easing back out;
// `arrived` (if any) runs when it is there.
void slideIn(petal::Node* wall, std::function<void()> arrived = nullptr);

// C7: runs `getHttp` on the wall every 0.1 s, forever, under `tag` (getHttp stops it by the tag).
void waitForLists(petal::Node* wall, int tag, std::function<void()> getHttp);

// Where `node` sits in the space of `target` (both in the same tree).
petal::Vec2 positionIn(petal::Node* target, petal::Node* node);
// Runs `fn` on `owner` after `seconds` of its time (stopped with the owner).
void after(petal::Node* owner, float seconds, std::function<void()> fn);

// The next slot of `slots` to fill, in order, with a random app of `list` not shown yet (`pick`, the
// wall's getSuiJiShu): the slot is counted in `iconCount` and the app's position kept in `curIndex`.
// Null when the slots or the list are used up, or no app is left to pick.
petal::Node* nextIconSlot(petal::Node* slots, AppList list, int& iconCount, int& curIndex,
                          const std::function<int()>& pick);

// The add-more panel's label: a name of 37 bytes or more is cut to 33 + (number of "-") bytes when it
// holds a "-" (never longer than itself), else to 36 bytes; a cut never splits a UTF-8 character (it
// falls back to the last whole character at or below the byte count).
std::string shortenLabel(const std::string& name);
// The largest length <= `bytes` that ends on a UTF-8 character boundary of `text`.
size_t utf8Boundary(const std::string& text, size_t bytes);

}  // namespace PromoWall

// The app wall: a full-screen, vertically scrolling shelf of the publisher's apps. Its top section
// ("xin") fills the layout's fixed slots from the new-apps list; below it the "more" section is built
// row by row, four apps a row, from the whole popular list. Some apps carry a "new" badge. A tap (a
// touch that moved less than 20 units) hands the app's link to the host.
//
// Every opening creates a new wall on the running scene (from the exit wall, the guess-you-like wall
// and the more-games buttons); several can be open at once. The first wall of the process fills with
// fades, one icon every 0.01 s; later ones are filled at once. The wall takes touches through its own
// listener with a fixed priority: -11 over another wall, -9 alone.
#pragma once

#include <array>

#include "framework/MivoBaseView.h"
#include "promo/APP_TYPE.h"

namespace petal {
class ScrollView;
class Sprite;
}

class AppView : public SUIView {
public:
    MIVO_CREATE_FUNC(AppView)

    static constexpr int kPriorityOverWall = -11;
    static constexpr int kPriorityAlone = -9;
    static constexpr float kRowPitch = 220.0f;   // design units between two "more" rows
    static constexpr int kRowApps = 4;           // apps in a "more" row
    static constexpr float kTapSlop = 20.0f;     // finger travel that still counts as a tap
    static constexpr float kFirstWallDelay = 0.5f;
    static constexpr float kIconStep = 0.01f;    // icon after icon on the first wall; icon retries
    static constexpr float kMoreDelayLater = 0.33f;
    static constexpr float kRowStep = 0.08f;

    void onRun() override;
    void onEnter() override;
    void onExit() override;

    void getHttp();
    void addXin();
    void addIcon(petal::Node* slot, const APP_TYPE& app, bool first);
    void addGengDuoCeng(int row);
    void addGengDuoIcon();

    bool onTouchBegan(petal::Touch* touch, petal::Event* event) override;
    void onTouchMoved(petal::Touch* touch, petal::Event* event) override;
    void onTouchEnded(petal::Touch* touch, petal::Event* event) override;

    bool getIsTouch() const { return isTouch; }
    bool getIsScroll() const { return isScroll; }
    bool getIsXinDone() const { return isXinDone; }
    int getGengDuoRows() const { return gengduoRows; }
    petal::ScrollView* getScrollView() const { return scrollView; }
    petal::Node* getCloseNode() const { return closeNode; }
    // The fixed priority the wall's listener was registered with (0 before it entered).
    int getTouchPriority() const { return touchPriority; }

    AppView();

private:
    petal::Node* xinNode() const;      // "gundong"/"xin"
    petal::Node* gengduoNode() const;  // "gundong"/"gengduo"
    void showLoadingAt(petal::Node* slot);
    bool tapSlots(petal::Node* container, const petal::Vec2& at, bool popular);

    bool needMoreLayout = true;
    int xinCount = 0;
    int gengduoCol = 0;
    int gengduoRows = 0;
    int gengduoRow = 0;
    bool isXinDone = false;
    std::array<std::array<int, 4>, 6> newTable{{{1, 4, 6, 11}, {2, 5, 8, 12}, {3, 6, 8, 11},
                                                 {1, 3, 5, 10}, {2, 4, 10, 12}, {3, 5, 7, 10}}};
    petal::Vec2 touchBegin;
    petal::Vec2 touchNow;
    bool isScroll = false;
    petal::Node* closeNode = nullptr;
    petal::ScrollView* scrollView = nullptr;
    petal::Sprite* loading = nullptr;
    int touchPriority = 0;
    petal::Node* enteredParent = nullptr;  // where the banner rule looks when the wall leaves
};

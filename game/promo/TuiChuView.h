// The exit wall the back key opens: up to three apps picked at random from the exit list over a
// dimming backdrop, a button that ends the app ("tuichu"), a close button and "more_apps", which
// opens the app wall over it. Its own listener has the fixed priority -10 and takes every touch, so
// nothing below it is touched while it is open; the back key does nothing meanwhile (it looks for
// "tuichu_view").
#pragma once

#include <vector>

#include "framework/MivoBaseView.h"
#include "promo/APP_TYPE.h"

class TuiChuView : public SUIView {
public:
    MIVO_CREATE_FUNC(TuiChuView)

    static constexpr int kTouchPriority = -10;
    static constexpr int kMaxApps = 3;
    static constexpr float kIconRetry = 0.1f;

    void onRun() override;
    void onEnter() override;
    void onExit() override;

    void getHttp();
    void addIcon();
    void addIcon(petal::Node* slot, const APP_TYPE& app);
    int getSuiJiShu();

    bool onTouchBegan(petal::Touch* touch, petal::Event* event) override;
    void onTouchEnded(petal::Touch* touch, petal::Event* event) override;

    bool getIsTouch() const { return isTouch; }
    const std::vector<int>& getIndexUsed() const { return indexUsed; }
    int getIconCount() const { return iconCount; }

    TuiChuView();

private:
    petal::Node* slots() const { return part("gengduo"); }
    void startFilling();

    std::vector<int> indexPool;
    std::vector<int> indexUsed;
    int curIndex = -1;
    int iconCount = 0;
    petal::Node* loadingNode = nullptr;
    petal::Node* enteredParent = nullptr;
};

// The guess-you-like wall the show stage opens on the pop-up layer: a dimmed panel with as many apps
// from the popular list as its layout has slots, picked at random, a button that opens the app wall
// over it ("btn_more") and a close button. While it is open the stage view and everything under it
// is paused; closing resumes exactly that tree.
#pragma once

#include <vector>

#include "framework/MivoBaseView.h"
#include "promo/APP_TYPE.h"

namespace petal {
class Sprite;
}

class CaiNiXiHuanView : public MivoBaseView {
public:
    MIVO_CREATE_FUNC(CaiNiXiHuanView)

    static constexpr float kIconRetry = 0.01f;

    void onRun() override;
    void onEnter() override;
    void onExit() override;

    void getHttp();
    void addIcon();
    void addIcon(petal::Node* slot, const APP_TYPE& app);
    int getSuiJiShu();
    // Pause / resume the node's actions, timers and listeners and those of all its descendants.
    static void game_pause(petal::Node* node);
    static void game_resume(petal::Node* node);

    bool onTouchBegan(petal::Touch* touch, petal::Event* event) override;
    void onTouchEnded(petal::Touch* touch, petal::Event* event) override;

    bool getIsTouch() const { return isTouch; }
    void setIsTouch(bool touch) { isTouch = touch; }
    const std::vector<int>& getIndexUsed() const { return indexUsed; }
    int getIconCount() const { return iconCount; }
    // The stage view the wall paused (null when there was none).
    petal::Node* getPausedNode() const { return pausedNode.get(); }

    CaiNiXiHuanView();

private:
    petal::Node* slots() const;  // "bg"/"kuang_root"

    std::vector<int> indexPool;
    std::vector<int> indexUsed;
    int iconCount = 0;
    int curIndex = -1;
    petal::Sprite* loading = nullptr;
    // Held so the very tree that was paused is resumed, even if the stage was replaced meanwhile.
    petal::RefPtr<petal::Node> pausedNode;
    petal::Node* enteredParent = nullptr;
};

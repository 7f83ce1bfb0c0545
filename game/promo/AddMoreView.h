// The add-more panel inside the home screen's more-games button: three promoted apps (the first from
// the new-apps list, the others picked at random from the popular list) that wobble in turn once the
// third icon is in. It stays hidden until the button has slid in and calls play_anim, which plays the
// layout's own timeline. A touch is taken only within 75 units of a slot's position; any other
// passes on to the button and the views below. A name is cut by bytes (PromoWall::shortenLabel),
// then fitted to two lines of its label's width; a name that was cut, or needs more, ends with "…".
#pragma once

#include <string>
#include <vector>

#include "framework/MivoBaseView.h"
#include "promo/APP_TYPE.h"

class AddMoreView : public MivoBaseView {
public:
    MIVO_CREATE_FUNC(AddMoreView)

    static constexpr float kIconRetry = 0.1f;
    static constexpr float kTapDiameter = 150.0f;
    static constexpr int kSlots = 3;

    void onRun() override;

    void getHttp();
    void addIcon();
    void addIcon(petal::Node* slot, const APP_TYPE& app);
    int getSuiJiShu();
    // Whether `point` (world) lies within size / 2 of the node's position; false for a missing,
    // hidden or transparent node or one with a hidden ancestor.
    bool getIsClickNodeCircle(petal::Node* node, const petal::Vec2& point, float size) const;
    void play_anim();

    bool onTouchBegan(petal::Touch* touch, petal::Event* event) override;
    void onTouchEnded(petal::Touch* touch, petal::Event* event) override;

    bool getIsTouch() const { return isTouch; }
    void setIsTouch(bool touch) { isTouch = touch; }
    int getIconCount() const { return iconCount; }
    int getCurIndex() const { return curIndex; }
    // The label of a slot ("name_root" child with the slot's tag), or null.
    petal::Node* labelFor(petal::Node* slot) const;

    AddMoreView();

private:
    void startFilling();
    void startWobble();

    std::vector<int> indexPool;
    std::vector<int> indexUsed;
    int iconCount = 0;
    int curIndex = -1;
};

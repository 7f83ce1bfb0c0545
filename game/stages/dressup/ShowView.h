// The final show: the dressed girl with the captured face on the dress-up background, particle
// bursts at random places every 3 s, the guess-you-like wall one second in. The player drags the
// girl around one to one and turns her the other way with a tap.
#pragma once

#include "photo/SaveFaceView.h"

class ShowView : public SaveFaceView {
public:
    MIVO_CREATE_FUNC(ShowView)

    // A touch that ends within this many whole units of where it began, on both axes, is a tap.
    static constexpr int kTapSlop = 10;
    static constexpr float kBurstInterval = 3.0f;
    static constexpr float kWallDelay = 1.0f;
    static constexpr int kBurstTag = 7201;
    static constexpr int kWallTag = 7202;

    void onRun() override;
    bool onTouchBegan(petal::Touch* touch, petal::Event* event) override;
    void onTouchMoved(petal::Touch* touch, petal::Event* event) override;
    void onTouchEnded(petal::Touch* touch, petal::Event* event) override;

    // The dressing operations: the stored item of each category on the girl, without particles.
    void addXieZi();
    void addTouShi();
    void addErHuan();
    void addLianYiQun();
    void addXiangLian();
    void addTouFa();
    void addShouChi();

private:
    void addBurst();

    petal::Vec2 beginLocation;
    petal::Vec2 lastLocation;
};

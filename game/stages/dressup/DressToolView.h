// The dress-up tray: two pages of category buttons. A tap fills the item strip with the category;
// for the dress and the shoes, worn low on the body, the tray slides away so the girl's legs are
// free, and a pulsing up button brings it back. Nothing in this tray can be dragged.
#pragma once

#include "tools/MoveToolView.h"

class DressToolView : public MoveToolView {
public:
    MIVO_CREATE_FUNC(DressToolView)

    static constexpr float kAwayY = -1000.0f;
    // Where the tray background rests while the tray is shown (its place in the layout).
    static constexpr float kBgX = 384.0f;
    static constexpr float kBgY = 114.86f;
    static constexpr int kPulseTag = 7101;

    void onRun() override;
    void onToolClick(petal::Touch* touch) override;
    // A tap that sends the tray away or brings it back ends with the tray's page snap, which would
    // pull "tool" to y 0 at once: the slide is restarted after it.
    void onTouchEnded(petal::Touch* touch, petal::Event* event) override;

    // Whether the tray has been sent away (until the up button brings it back).
    bool getIsAway() const { return isAway; }

private:
    void onSlideAway();
    void onComeBack();
    // Moves "tool" away (or back), replacing whatever moves it.
    void runToolSlide();
    // x of "tool" that shows the current page.
    float pageX() const;

    bool isAway = false;
    int slides = 0;  // slides started, to see whether a tap started one
};

// The first-launch consent dialog: the player agrees (and the game starts), declines (and the app
// ends) or opens the privacy policy.
#pragma once

#include "framework/MivoBaseView.h"

class YinSiView : public MivoBaseView {
public:
    MIVO_CREATE_FUNC(YinSiView)

    void onRun() override;
    // Takes every touch; acts on the buttons only once the dialog has popped in.
    bool onTouchBegan(petal::Touch* touch, petal::Event* event) override;

    bool getIsReady() const { return isReady; }

private:
    bool isReady = false;
};

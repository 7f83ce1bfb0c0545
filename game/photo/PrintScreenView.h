// The screenshot pop-up opened by the button bar's save button: a camera sound, a dimmed backdrop,
// the picture of the screen in a frame, and buttons to save it to the gallery, e-mail it or close.
// The banner is hidden while it is open and comes back on close only if it was wanted before.
#pragma once

#include "framework/MivoBaseView.h"

class PrintScreenView : public MivoBaseView {
public:
    MIVO_CREATE_FUNC(PrintScreenView)

    void onRun() override;
    bool onTouchBegan(petal::Touch* touch, petal::Event* event) override;
    void onTouchEnded(petal::Touch* touch, petal::Event* event) override;
    // The picture's window-sized texture is let go with the pop-up.
    void onExit() override;

    bool getBannerWasVisible() const { return bannerWasVisible; }

private:
    bool bannerWasVisible = false;
};

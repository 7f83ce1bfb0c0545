// The stage map: face care, makeup, dress-up and the show. Face care is always open; each later
// stage opens when the one before it has been reached. A closed stage lies under a gray overlay;
// the first visit after a stage has opened shrinks its overlay away with a burst and a chime.
#pragma once

#include "framework/MivoBaseView.h"

class MapView : public MivoBaseView {
public:
    MIVO_CREATE_FUNC(MapView)

    void onRun() override;
    bool onTouchBegan(petal::Touch* touch, petal::Event* event) override;
    void onTouchEnded(petal::Touch* touch, petal::Event* event) override;

    // Updates the gray overlays from the stage flags.
    void onShowHui();
    // Acts on the chosen stage button.
    void onSeleteScene();
};

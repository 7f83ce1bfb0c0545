// The title screen: the title, the girl and a pulsing start button that leads to the stage map. It
// hosts the customer-service, more-games, privacy-policy and rating buttons and a notice at the
// bottom edge. Music, screen stars and the banner of the home screen are set by the scene switch.
#pragma once

#include "framework/MivoBaseView.h"

class HomeView : public MivoBaseView {
public:
    MIVO_CREATE_FUNC(HomeView)

    void onRun() override;
    bool onTouchBegan(petal::Touch* touch, petal::Event* event) override;
    void onTouchEnded(petal::Touch* touch, petal::Event* event) override;

    // The entrance of the title and the start button.
    void onTitleStart();
    // The start button was pressed: a bounce, then the map.
    void onStart();

    float getStartScale() const { return startScale; }

private:
    float startScale = 1.0f;
};

// The rate-us button on the home screen: it opens the store page.
#pragma once

#include "framework/MivoBaseView.h"

class RateUsView : public MivoBaseView {
public:
    MIVO_CREATE_FUNC(RateUsView)

    void onRun() override;
    bool onTouchBegan(petal::Touch* touch, petal::Event* event) override;
    void onTouchEnded(petal::Touch* touch, petal::Event* event) override;
};

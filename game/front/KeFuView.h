// The customer-service panel: pops in over the current view, takes every touch until it has
// popped out again, and closes on its close button.
#pragma once

#include "framework/MivoBaseView.h"

class KeFuView : public MivoUIView {
public:
    MIVO_CREATE_FUNC(KeFuView)

    void onRun() override;
    bool onTouchBegan(petal::Touch* touch, petal::Event* event) override;
    void onTouchEnded(petal::Touch* touch, petal::Event* event) override;
};

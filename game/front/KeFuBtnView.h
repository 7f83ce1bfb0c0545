// The customer-service button on the home screen: it opens the service panel.
#pragma once

#include "framework/MivoBaseView.h"

class KeFuBtnView : public MivoBaseView {
public:
    MIVO_CREATE_FUNC(KeFuBtnView)

    void onRun() override;
    bool onTouchBegan(petal::Touch* touch, petal::Event* event) override;
    void onTouchEnded(petal::Touch* touch, petal::Event* event) override;
};

// The rating prompt over the map: confirm opens the store page and never asks again; cancel and
// close only close it. It takes every touch while it is open.
#pragma once

#include "framework/MivoBaseView.h"

class PingFenView : public MivoUIView {
public:
    MIVO_CREATE_FUNC(PingFenView)

    void onRun() override;
    bool onTouchBegan(petal::Touch* touch, petal::Event* event) override;
    void onTouchEnded(petal::Touch* touch, petal::Event* event) override;
};

// The privacy-policy button on the home screen: of the children of "yinsizhengce" the first one
// tagged 1 is shown (the others are hidden); tapping it opens the policy page.
#pragma once

#include "framework/MivoBaseView.h"

class YinSiZhengCeShuPingView : public MivoBaseView {
public:
    MIVO_CREATE_FUNC(YinSiZhengCeShuPingView)

    void onRun() override;
    void addAction();
    bool onTouchBegan(petal::Touch* touch, petal::Event* event) override;
    void onTouchEnded(petal::Touch* touch, petal::Event* event) override;

private:
    petal::Node* group() const;
};

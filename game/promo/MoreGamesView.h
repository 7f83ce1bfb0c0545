// The animated more-games button of the home screen: its face with an icon inside that changes every
// 0.75 s (one counter shared by every more-games button), a sparkle running round its edge, and the
// add-more panel it carries. It slides in from the left after 1 s and then starts the panel's
// animation. Every touch that begins on the face opens a new app wall when it ends.
#pragma once

#include "framework/MivoBaseView.h"

class AddMoreView;

class MoreGamesView : public MivoBaseView {
public:
    MIVO_CREATE_FUNC(MoreGamesView)

    static constexpr int kIconCount = 7;
    static constexpr float kIconStep = 0.75f;
    static constexpr float kSlideDelay = 1.0f;
    static constexpr int kIconTag = 0;

    void onRun() override;
    // The button animation on the "moregames" node (the add-more panel too, for the home button).
    void addAction();

    bool onTouchBegan(petal::Touch* touch, petal::Event* event) override;
    void onTouchEnded(petal::Touch* touch, petal::Event* event) override;

    // The icon shown by every more-games button: 1 ... 7 (process-wide).
    static int getMoreIconIndex();
    static void setMoreIconIndex(int index);
    // The next icon: the counter advances, 7 is followed by 1.
    static int advanceMoreIcon();

    petal::Node* getButton() const { return part("moregames"); }
    AddMoreView* getAddMoreView() const { return addMoreView; }

protected:
    // Whether this button carries the add-more panel and slides in (the home button does).
    virtual bool carriesAddMore() const { return true; }

private:
    AddMoreView* addMoreView = nullptr;
};

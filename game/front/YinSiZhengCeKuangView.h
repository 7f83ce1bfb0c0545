// The privacy-policy page: a modal full-screen page over everything, with a close bar at the top,
// a black band over the unsafe top strip and the policy text in a vertical scroll view. While the
// text has not arrived it shows a spinner and asks the service again every 0.5 s; after 5 s without
// it, a line under the spinner ("offline_hint") says there is no connection and that the policy
// appears once the game is online.
//
// The page's listener runs before all others and swallows every touch; the scroll view gets its
// touches only through the page's handlers.
#pragma once

#include "framework/MivoBaseView.h"

namespace petal { class ScrollView; }

class YinSiZhengCeKuangView : public SUIView {
public:
    MIVO_CREATE_FUNC(YinSiZhengCeKuangView)

    void onEnter() override;
    void onExit() override;
    void onRun() override;
    // The close bar moved below the unsafe top strip, and the black band over that strip.
    void addBuJu();
    // Fills in the text, or asks for it and tries again in 0.5 s.
    void addNeiRong();
    // The line under the spinner saying the page waits for a connection (if the spinner still turns).
    void addOfflineHint();

    bool onTouchBegan(petal::Touch* touch, petal::Event* event) override;
    void onTouchMoved(petal::Touch* touch, petal::Event* event) override;
    void onTouchEnded(petal::Touch* touch, petal::Event* event) override;

    petal::Node* getUINode() const override { return uiNode; }
    void setUINode(petal::Node* node) override { uiNode = node; }
    petal::Node* getCloseNode() const { return closeNode; }

private:
    petal::ScrollView* scrollView() const;
    float topInset() const;
    // Sizes the scroll content to the text laid out so far (called again as a long text grows).
    void fitText();

    petal::Node* uiNode = nullptr;     // the text layout
    // The copy loaded at build time is not shown (the filled-in copy is); this keeps it alive while
    // uiNode points at it.
    petal::RefPtr<petal::Node> unshownText;
    petal::Node* closeNode = nullptr;  // the close bar layout
    float textTop = 0;                 // the text layout's place before it is hung from the content's top
    float contentHeight = 0;           // the scroll content's height so far
};

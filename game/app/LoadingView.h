// The cover shown during a scene switch: it takes every touch while it exists and fades away in
// tiles when the new view is ready.
#pragma once

#include "core/EventDispatcher.h"
#include "render/GridNode.h"

class LoadingView : public petal::GridNode {
public:
    static petal::RefPtr<LoadingView> create();

    void onEnter() override;
    // When the old view goes the cover is still fading in: what shows through it is the old screen's
    // background, moved here from `layer` (its children), over the cover's own picture for a screen
    // without one, rather than the window's clear colour.
    void holdBackground(petal::Node* layer);
    // The cover has faded in: the held background is let go.
    void dropBackground();
    // Fades the cover away in 8 x 8 tiles from the top-right corner over 1.5 s, then removes it.
    void onClear();

    bool onTouchBegan(petal::Touch* touch, petal::Event* event);
    void onTouchMoved(petal::Touch* touch, petal::Event* event);
    void onTouchEnded(petal::Touch* touch, petal::Event* event);
    void onTouchCancelled(petal::Touch* touch, petal::Event* event);

private:
    petal::Node* held = nullptr;  // child: what shows through while the cover fades in
};

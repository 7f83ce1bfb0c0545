// The cover shown during a scene switch: it takes every touch while it exists and fades away in
// tiles when the new view is ready.
#pragma once

#include "core/EventDispatcher.h"
#include "render/GridNode.h"

class LoadingView : public petal::GridNode {
public:
    static petal::RefPtr<LoadingView> create();

    void onEnter() override;
    // Fades the cover away in 8 x 8 tiles from the top-right corner over 1.5 s, then removes it.
    void onClear();

    bool onTouchBegan(petal::Touch* touch, petal::Event* event);
    void onTouchMoved(petal::Touch* touch, petal::Event* event);
    void onTouchEnded(petal::Touch* touch, petal::Event* event);
    void onTouchCancelled(petal::Touch* touch, petal::Event* event);
};

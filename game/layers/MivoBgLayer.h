// The background layer: holds the background of the current stage and answers the back key by
// opening the exit wall, which app/ hands over at start-up (setExitWallFactory).
#pragma once

#include "core/EventDispatcher.h"
#include "core/Node.h"
#include "framework/ViewFactory.h"

class MivoBgLayer : public petal::Layer {
public:
    static MivoBgLayer* getInstance();
    static void resetInstance();  // tests only

    void onEnter() override;
    void onExit() override;

    void setBgNode(petal::Node* node);
    void setBgPngUrl(const char* path);

    virtual void onKeyReleased(petal::KeyCode key, petal::Event* event);

    // Makes the exit wall the back key opens; kept across resets of the layer.
    static void setExitWallFactory(ViewFactory factory);

private:
    static ViewFactory exitWallFactory;
    petal::RefPtr<petal::KeyboardListener> keyListener;
};

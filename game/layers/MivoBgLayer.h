// The background layer: holds the background of the current stage and answers the back key by
// opening the exit wall.
#pragma once

#include "core/EventDispatcher.h"
#include "core/Node.h"

class MivoBgLayer : public petal::Layer {
public:
    static MivoBgLayer* getInstance();
    static void resetInstance();  // tests only

    void onEnter() override;
    void onExit() override;

    void setBgNode(petal::Node* node);
    void setBgPngUrl(const char* path);

    virtual void onKeyReleased(petal::KeyCode key, petal::Event* event);

private:
    petal::RefPtr<petal::KeyboardListener> keyListener;
};

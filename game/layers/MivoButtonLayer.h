// The button bar above the stage views. It hides itself on the logo and home screens.
#pragma once

#include "core/Node.h"

class MivoButtonLayer : public petal::Layer {
public:
    // Creates the bar on first use and builds it at once.
    static MivoButtonLayer* getInstance();
    static void resetInstance();  // tests only

    void onRun();
    // Adapts the bar to the current scene; called after every scene switch.
    void changeScene();
};

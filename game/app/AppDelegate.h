// The game module's entry points for hosts: the start-up hook that registers the application
// delegate, and the name of the current scene (for scenario checks).
#pragma once

#include "app/Application.h"

// Registers a new AppDelegate (destroying any earlier one).
void mivoAppInit();

// The current scene as "SCENE_NONE", "SCENE_LOGO", "SCENE_HOME", ... "SCENE_SHOW".
const char* mivoCurrentSceneName();
// Builds the current scene's view again from the art pack as it is now, the game state kept (for
// a host that watches the pack change).
void mivoRebuildScene();

class AppDelegate : public petal::Application {
public:
    void initGLContextAttrs(petal::GLContextAttrs& attrs) override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

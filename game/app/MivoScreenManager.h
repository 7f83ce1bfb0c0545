// The current scene, the only way between screens (changeScene with its loading cover) and building
// the view of a scene. The screen-scale members forward to framework/ScreenFit.h.
#pragma once

#include <cstdint>

#include "core/Node.h"
#include "framework/ScreenFit.h"

enum CURRENTSCENE : int32_t {
    SCENE_NONE = 0,
    SCENE_LOGO = 1,
    SCENE_HOME = 2,
    SCENE_MAP = 3,
    SCENE_MASK = 4,
    SCENE_MAKEUP = 5,
    SCENE_DRESS = 6,
    SCENE_SHOW = 7,
};

// "SCENE_HOME" and so on; "SCENE_NONE" for values outside the enumeration.
const char* sceneName(CURRENTSCENE scene);

class MivoScreenManager {
public:
    static MivoScreenManager* getInstance();
    // Tests only: forget the singleton.
    static void resetInstance();

    void changeScene(CURRENTSCENE scene);
    void loadingCallBack();
    // Builds the current scene's view again from the files as they are now (the art pack
    // changed), without what entering the scene does (banner, interstitial, rating count, music);
    // the game state stays. Nothing happens during a switch, which builds from the new files anyway.
    void rebuildView();

    CURRENTSCENE getCurrentScene() const { return currentScene; }

    // The screen-scale functions live in framework/ScreenFit.h; these forward to them.
    float getScreenBigScale(float w, float h) const { return ScreenFit::getScreenBigScale(w, h); }
    float getScreenSmallScale(float w, float h) const { return ScreenFit::getScreenSmallScale(w, h); }
    float getScreenFullScaleX(float w) const { return ScreenFit::getScreenFullScaleX(w); }
    float getScreenFullScaleY(float h) const { return ScreenFit::getScreenFullScaleY(h); }
    float getScreenNodeScaleX(petal::Node* node) const { return ScreenFit::getScreenNodeScaleX(node); }
    float getScreenNodeScaleY(petal::Node* node) const { return ScreenFit::getScreenNodeScaleY(node); }
    bool getScreenNodeVisible(petal::Node* node) const { return ScreenFit::getScreenNodeVisible(node); }

private:
    void addView();  // the current scene's view into the stage layer
    CURRENTSCENE currentScene = SCENE_NONE;
    bool switching = false;  // between a switch's request and its view being built
};

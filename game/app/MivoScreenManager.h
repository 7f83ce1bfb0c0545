// The current scene, the only way between screens (changeScene with its loading cover), building
// the view of a scene, and the functions that fit art drawn for a design size onto the window.
#pragma once

#include <cstdint>

#include "core/Node.h"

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

    CURRENTSCENE getCurrentScene() const { return currentScene; }

    float getScreenBigScale(float w, float h) const;
    float getScreenSmallScale(float w, float h) const;
    float getScreenFullScaleX(float w) const;
    float getScreenFullScaleY(float h) const;
    float getScreenNodeScaleX(petal::Node* node) const;
    float getScreenNodeScaleY(petal::Node* node) const;
    // False when any ancestor is invisible; the node's own visibility is not examined.
    bool getScreenNodeVisible(petal::Node* node) const;

private:
    CURRENTSCENE currentScene = SCENE_NONE;
};

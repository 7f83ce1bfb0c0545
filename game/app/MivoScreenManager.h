// The current scene, the only way between screens (changeScene with its loading cover) and the
// table of screens: the view loadingCallBack builds for each scene. While it exists it is the switch
// behind framework/SceneSwitch.h, through which the folders below app/ read and request scenes.
// The screen-scale members forward to framework/ScreenFit.h.
#pragma once

#include <functional>

#include "core/Node.h"
#include "framework/SceneSwitch.h"
#include "framework/ScreenFit.h"

class MivoScreenManager {
public:
    static MivoScreenManager* getInstance();
    // Tests only: forget the singleton.
    static void resetInstance();

    MivoScreenManager();  // connects SceneSwitch to this switch
    ~MivoScreenManager();
    MivoScreenManager(const MivoScreenManager&) = delete;
    MivoScreenManager& operator=(const MivoScreenManager&) = delete;

    void changeScene(CURRENTSCENE scene);
    void loadingCallBack();
    // Builds the current scene's view again from the files as they are now (the art pack
    // changed), without what entering the scene does (banner, interstitial, rating count, music);
    // the game state stays. Nothing happens during a switch, which builds from the new files anyway.
    void rebuildView();

    CURRENTSCENE getCurrentScene() const { return currentScene; }

    // A host whose files arrive after start-up (the web page's later art packages) answers here
    // whether a scene's files are there: a switch to a scene that is not ready waits on its loading
    // cover, fully shown, until it is. Without a gate (the native hosts) a switch is never held.
    using ViewGate = std::function<bool(CURRENTSCENE)>;
    static void setViewGate(ViewGate gate);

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
    // The switch's last steps once the gate lets the scene through: the view, then the cover clears.
    void buildWhenReady(class LoadingView* cover);
    CURRENTSCENE currentScene = SCENE_NONE;
    bool switching = false;  // between a switch's request and its view being built
};

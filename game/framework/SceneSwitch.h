// The scene switch as every folder of the game sees it: the current scene and the request to go
// to another one. The switch itself (MivoScreenManager in app/: the loading cover and the table of
// screens) connects here while it exists, so the views, layers and the host bridge below app/ read
// and request scenes without knowing which screens there are. Nothing connected: the current scene
// is SCENE_NONE and a request does nothing.
#pragma once

#include <cstdint>
#include <functional>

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

class SceneSwitch {
public:
    // The scene most recently requested (already the new one while a switch is under way).
    static CURRENTSCENE getCurrentScene();
    // Asks the switch to go to `scene`, with everything a switch does.
    static void changeScene(CURRENTSCENE scene);

    // The switch's side: how to read its current scene and how to switch. The same `owner` passed
    // to disconnect undoes it; a newer connection replaces an older one.
    static void connect(const void* owner, std::function<CURRENTSCENE()> current,
                        std::function<void(CURRENTSCENE)> change);
    static void disconnect(const void* owner);
};

/*
 * Keeps one process-wide record of an owner and two callbacks, and forwards scene reads and
 * requests to it. connect overwrites the whole record; disconnect empties it, after which reads
 * and requests fall back to their defaults.
 */
#include "framework/SceneSwitch.h"

#include <utility>

namespace {
struct Connection {
    const void* owner = nullptr;
    std::function<CURRENTSCENE()> current;
    std::function<void(CURRENTSCENE)> change;
};

Connection& connection() {
    static Connection value;
    return value;
}
}  // namespace

const char* sceneName(CURRENTSCENE scene) {
    switch (scene) {
        case SCENE_LOGO: return "SCENE_LOGO";
        case SCENE_HOME: return "SCENE_HOME";
        case SCENE_MAP: return "SCENE_MAP";
        case SCENE_MASK: return "SCENE_MASK";
        case SCENE_MAKEUP: return "SCENE_MAKEUP";
        case SCENE_DRESS: return "SCENE_DRESS";
        case SCENE_SHOW: return "SCENE_SHOW";
        default: return "SCENE_NONE";
    }
}

CURRENTSCENE SceneSwitch::getCurrentScene() {
    const Connection& c = connection();
    return c.current ? c.current() : SCENE_NONE;
}

void SceneSwitch::changeScene(CURRENTSCENE scene) {
    // A copy: the switch may be replaced while it runs (a test resetting the module from a callback).
    auto change = connection().change;
    if (change) change(scene);
}

void SceneSwitch::connect(const void* owner, std::function<CURRENTSCENE()> current,
                          std::function<void(CURRENTSCENE)> change) {
    connection() = Connection{owner, std::move(current), std::move(change)};
}

void SceneSwitch::disconnect(const void* owner) {
    // If a newer switch connects before the older one disconnects, the late call finds a different
    // owner here and leaves the newer callbacks in place.
    if (connection().owner == owner) connection() = Connection{};
}

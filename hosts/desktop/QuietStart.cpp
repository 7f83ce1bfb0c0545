#include "QuietStart.h"

#include <SDL.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdarg>
#include <cstdlib>
#include <string>

namespace mivo {

namespace {

void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

bool isDirectory(const char* path) {
    struct stat st {};
    return path && path[0] == '/' && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void silenceAlsaMessages() {
    // ALSA is loaded by SDL at run time; the handle stays open so that SDL's later load of the
    // same library shares this setting.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(ignoreAlsaMessage);
}

void skipUnreachableWayland() {
    if (const char* driver = std::getenv("SDL_VIDEODRIVER"); driver && *driver) return;
    if (const char* socket = std::getenv("WAYLAND_SOCKET"); socket && *socket) return;
    const char* display = std::getenv("WAYLAND_DISPLAY");
    if (display && display[0] == '/') return;  // an absolute socket path needs no runtime folder
    if (isDirectory(std::getenv("XDG_RUNTIME_DIR"))) return;
    std::string others;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        if (!name || std::string(name) == "wayland") continue;
        if (!others.empty()) others += ",";
        others += name;
    }
    if (!others.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, others.c_str());
}

}  // namespace mivo

// Any bytes as a sound file of the art pack: the SDL2_mixer audio engine (on SDL's silent "dummy"
// device) loads it as an effect and as music, plays and stops both, and a file it cannot load is
// reported once for each use and then skipped, without a crash or a sanitizer report.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "audio/sdl/SdlAudioEngine.h"
#include "core/FileUtils.h"
#include "core/Log.h"

namespace {

int unloadable = 0;  // "cannot load" lines of the current input

std::string makeFolder() {
    std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string tmpl = base + "/sound-fuzz-XXXXXX";
    if (!mkdtemp(tmpl.data())) std::abort();
    return tmpl;
}

}  // namespace

// SDL2 leaks a small block each time its audio subsystem starts (inside the library, out of our
// reach); the same line as in tests/lsan.supp, so the leak checker still watches our code.
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::string dir = [] {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        petal::setLogSink([](petal::LogLevel, const std::string&, const std::string& line) {
            if (line.find("cannot load") != std::string::npos) ++unloadable;
        });
        static std::string folder = makeFolder();
        std::atexit([] { std::filesystem::remove_all(folder); });
        petal::FileUtils::getInstance()->setResourceRoot(folder);
        return folder;
    }();
    {
        std::ofstream out(dir + "/sound.mp3", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    unloadable = 0;
    auto engine = petal::SdlAudioEngine::create();
    // The silent device always opens: a silent engine instead would test nothing.
    if (!dynamic_cast<petal::SdlAudioEngine*>(engine.get())) std::abort();
    for (int round = 0; round < 2; ++round) {
        engine->preloadEffect("sound.mp3");
        petal::AudioId id = engine->playEffect("sound.mp3", round == 1);
        engine->stopEffect(id);
        engine->playMusic("sound.mp3", round == 1);
        engine->stopMusic();
    }
    if (unloadable > 2) std::abort();  // once as an effect, once as music at most
    engine.reset();
    return 0;
}

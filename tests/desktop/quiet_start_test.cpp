// The libraries' own start-up diagnostics stay out of the program's output.
#include "QuietStart.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

// What `body` writes to the standard error stream, run in a child process so that SDL starts
// fresh with the child's environment.
std::string stderrOf(const std::function<void()>& body) {
    char path[] = "/tmp/mivo-quiet-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return "mkstemp failed";
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fd, 2);
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(fd);
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    unlink(path);
    return text.str();
}

}  // namespace

TEST(QuietStart, AlsaPrintsNothingWhenThereIsNoSoundCard) {
    std::string err = stderrOf([] {
        mivo::silenceAlsaMessages();
        setenv("SDL_AUDIODRIVER", "alsa", 1);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;  // no ALSA at all: nothing to say either
        SDL_AudioSpec want{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (dev) SDL_CloseAudioDevice(dev);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    });
    EXPECT_EQ(err.find("ALSA lib"), std::string::npos) << err;
}

TEST(QuietStart, NoWaylandComplaintWithoutALoginSession) {
    std::string err = stderrOf([] {
        for (const char* v : {"XDG_RUNTIME_DIR", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "DISPLAY", "SDL_VIDEODRIVER"})
            unsetenv(v);
        mivo::skipUnreachableWayland();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    });
    EXPECT_EQ(err.find("XDG_RUNTIME_DIR"), std::string::npos) << err;
}

// Any bytes as the user's ~/.config/user-dirs.dirs: the pictures folder the host picks is always an
// absolute path that the system can take (no NUL byte inside).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "DesktopHost.h"
#include "core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::string file = [] {
        petal::setLogSink([](petal::LogLevel, const std::string&, const std::string&) {});
        char tmpl[] = "/tmp/user-dirs-fuzz-XXXXXX";
        if (!mkdtemp(tmpl)) std::abort();
        static std::string dir = tmpl;
        std::atexit([] { std::filesystem::remove_all(dir); });
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        setenv("HOME", "/home/player", 1);
        return dir + "/user-dirs.dirs";
    }();
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::string dir = mivo::DesktopHost::defaultPicturesDir();
    if (dir.empty() || dir[0] != '/' || dir.find('\0') != std::string::npos) std::abort();
    return 0;
}

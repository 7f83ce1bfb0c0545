// Any bytes as the settings file: reading never crashes, and after one write the store reads back
// what it holds, whatever the file held before (a corrupt file is replaced, its copy kept aside).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/Log.h"
#include "core/Settings.h"

namespace {

std::string makeFolder() {
    std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string tmpl = base + "/settings-fuzz-XXXXXX";
    if (!mkdtemp(tmpl.data())) std::abort();
    return tmpl;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static petal::Settings* settings = [] {
        petal::setLogSink([](petal::LogLevel, const std::string&, const std::string&) {});
        static std::string dir = makeFolder();
        std::atexit([] { std::system(("rm -rf '" + dir + "'").c_str()); });
        petal::Settings* s = petal::Settings::getInstance();
        s->setDataDir(dir);
        return s;
    }();
    {
        std::ofstream out(settings->getFilePath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    settings->reload();
    // The keys the game reads, and types that differ from what a key holds.
    for (const char* key : {"yinsi_agree", "has_pingfen", "", "a"}) {
        (void)settings->getBool(key, false);
        (void)settings->getInt(key, 3);
        (void)settings->getString(key, "d");
        (void)settings->hasKey(key);
    }
    bool agreed = settings->getBool("yinsi_agree", false);
    std::string name = settings->getString("a", "");
    settings->setInt("fuzz_counter", static_cast<int>(size));
    if (!settings->lastWriteSucceeded()) std::abort();
    settings->reload();
    if (settings->getInt("fuzz_counter", -1) != static_cast<int>(size)) std::abort();
    if (settings->getBool("yinsi_agree", false) != agreed || settings->getString("a", "") != name) std::abort();
    return 0;
}

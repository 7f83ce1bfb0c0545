// Any bytes as a particle file: the reader refuses or gives a config within its limits (a picture
// name that stays inside the pack), and an emitter made from that config runs without crashing and
// within its particle limit.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/Log.h"
#include "core/PackName.h"
#include "particles/ParticleFile.h"
#include "particles/ParticleSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        petal::setLogSink([](petal::LogLevel, const std::string&, const std::string&) {});
        return true;
    }();
    (void)quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    auto config = petal::parseParticleConfig(text, "fuzz.plist");
    if (!config) return 0;
    if (config->maxParticles < 0 || config->maxParticles > petal::kMaxParticlesLimit) std::abort();
    if (petal::packNameProblem(config->textureFile)) std::abort();
    config->textureFile.clear();  // no files are read in a run
    auto system = petal::ParticleSystem::createWithConfig(*config);
    if (!system) return 0;
    for (int i = 0; i < 20; ++i) {
        system->update(1.0f / 15.0f);
        if (system->getParticleCount() > static_cast<size_t>(config->maxParticles)) std::abort();
    }
    return 0;
}

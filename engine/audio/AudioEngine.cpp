/*
 * Keeps the process-wide engine in one owning slot; get() refills an empty slot with a silent
 * engine, and set() destroys the previous one.
 */
#include "audio/AudioEngine.h"

#include "audio/null/NullAudioEngine.h"

namespace petal {
namespace {
std::unique_ptr<AudioEngine>& slot() {
    static std::unique_ptr<AudioEngine> engine;
    return engine;
}
}  // namespace

AudioEngine* AudioEngine::get() {
    auto& s = slot();
    if (!s) s = std::make_unique<NullAudioEngine>();
    return s.get();
}

void AudioEngine::set(std::unique_ptr<AudioEngine> engine) { slot() = std::move(engine); }

}  // namespace petal

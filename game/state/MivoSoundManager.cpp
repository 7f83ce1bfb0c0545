#include "state/MivoSoundManager.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "audio/AudioEngine.h"

using petal::AudioEngine;

namespace {
std::unique_ptr<MivoSoundManager>& slot() {
    static std::unique_ptr<MivoSoundManager> instance;
    return instance;
}
}  // namespace

MivoSoundManager* MivoSoundManager::getInstance() {
    auto& s = slot();
    if (!s) s = std::make_unique<MivoSoundManager>();
    return s.get();
}

void MivoSoundManager::resetInstance() { slot().reset(); }

void MivoSoundManager::onPlayBgSound(const char* file) {
    AudioEngine* audio = AudioEngine::get();
    audio->playMusic(file, true);
    if (!isSound) audio->stopMusic();
}

void MivoSoundManager::onPreloaderBgSound(const char* file) { AudioEngine::get()->preloadMusic(file); }

void MivoSoundManager::onStopSound() {
    isSound = false;
    AudioEngine* audio = AudioEngine::get();
    audio->stopAllEffects();
    loopEffects.clear();
    audio->pauseMusic();
}

void MivoSoundManager::onPlaySound() {
    isSound = true;
    AudioEngine::get()->resumeMusic();
}

void MivoSoundManager::onPlayEffect(const char* file) {
    if (!isSound) return;
    AudioEngine::get()->playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

void MivoSoundManager::onPreloadEffect(const char* file) { AudioEngine::get()->preloadEffect(file); }

void MivoSoundManager::onPlayLoopEffect(const char* file) {
    if (!isSound) return;
    uint32_t id = AudioEngine::get()->playEffect(file, true, 1.0f, 0.0f, 1.0f);
    loopEffects.push_back(LOOPEFFECT{file, id});
}

void MivoSoundManager::onStopLoopEffect(const char* file) {
    if (!isSound || !file) return;
    for (auto it = loopEffects.begin(); it != loopEffects.end(); ++it) {
        if (it->name && std::strcmp(it->name, file) == 0) {
            AudioEngine::get()->stopEffect(it->id);
            loopEffects.erase(it);
            return;
        }
    }
}

void MivoSoundManager::onRandomEffect() {
    int r = std::rand() % 3;
    if (r == 0 || r == 1) return;
    int k = std::rand() % 4 + 1;
    std::string name = "tool" + std::to_string(k) + ".mp3";
    if (isSound) AudioEngine::get()->playEffect(name.c_str(), false, 1.0f, 0.0f, 1.0f);
}

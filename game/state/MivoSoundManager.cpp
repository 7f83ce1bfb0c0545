/*
 * Passes music and effects to the audio engine according to one sound switch, isSound. Looping
 * effects are also recorded with their engine ids, so that a file name is enough to stop one
 * later.
 */
#include "state/MivoSoundManager.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "audio/AudioEngine.h"
#include "framework/MivoSingleton.h"

using petal::AudioEngine;

MivoSoundManager* MivoSoundManager::getInstance() { return MivoSingleton<MivoSoundManager>::get(); }

void MivoSoundManager::resetInstance() { MivoSingleton<MivoSoundManager>::reset(); }

void MivoSoundManager::onPlayBgSound(const std::string& file) {
    AudioEngine* audio = AudioEngine::get();
    audio->playMusic(file, true);
    // With the switch off the track is started and stopped at once.
    if (!isSound) audio->stopMusic();
}

void MivoSoundManager::onPreloaderBgSound(const std::string& file) { AudioEngine::get()->preloadMusic(file); }

void MivoSoundManager::onStopSound() {
    isSound = false;
    AudioEngine* audio = AudioEngine::get();
    audio->stopAllEffects();
    // The recorded ids belong to effects that have just been stopped, so they are dropped with
    // them. The music is only paused, which lets onPlaySound resume it.
    loopEffects.clear();
    audio->pauseMusic();
}

void MivoSoundManager::onPlaySound() {
    isSound = true;
    AudioEngine::get()->resumeMusic();
}

void MivoSoundManager::onPlayEffect(const std::string& file) {
    if (!isSound) return;
    AudioEngine::get()->playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

void MivoSoundManager::onPreloadEffect(const std::string& file) { AudioEngine::get()->preloadEffect(file); }

void MivoSoundManager::onPlayLoopEffect(const std::string& file) {
    // A loop asked for while sound is off is not remembered, so onPlaySound does not start it
    // later.
    if (!isSound) return;
    uint32_t id = AudioEngine::get()->playEffect(file, true, 1.0f, 0.0f, 1.0f);
    loopEffects.push_back(LOOPEFFECT{file, id});
}

void MivoSoundManager::onStopLoopEffect(const std::string& file) {
    if (!isSound) return;
    for (auto it = loopEffects.begin(); it != loopEffects.end(); ++it) {
        // Starting one file twice makes two entries, and each call stops the older one. Returning
        // at once matters, since erase makes the iterator unusable.
        if (it->name == file) {
            AudioEngine::get()->stopEffect(it->id);
            loopEffects.erase(it);
            return;
        }
    }
}

void MivoSoundManager::onRandomEffect() {
    int r = std::rand() % 3;
    // Only a remainder of 2 goes on. A next random value of 7 gives 7 % 4 + 1 = 4, so "tool4.mp3".
    if (r == 0 || r == 1) return;
    int k = std::rand() % 4 + 1;
    std::string name = "tool" + std::to_string(k) + ".mp3";
    if (isSound) AudioEngine::get()->playEffect(name, false, 1.0f, 0.0f, 1.0f);
}

// A silent audio engine: accepts every call and hands out unique ids. Used when there is no
// audio device and as the default process-wide engine.
#pragma once

#include "audio/AudioEngine.h"

namespace petal {

class NullAudioEngine : public AudioEngine {
public:
    void preloadMusic(const std::string&) override {}
    void playMusic(const std::string&, bool) override {}
    void pauseMusic() override {}
    void resumeMusic() override {}
    void stopMusic() override {}
    bool isMusicPlaying() const override { return false; }

    void preloadEffect(const std::string&) override {}
    AudioId playEffect(const std::string&, bool, float, float, float) override { return ++lastId_; }
    void stopEffect(AudioId) override {}
    void stopAllEffects() override {}

private:
    AudioId lastId_ = kInvalidAudioId;
};

}  // namespace petal

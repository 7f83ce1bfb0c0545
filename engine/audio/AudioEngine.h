// The audio facility: background music (one stream: play, pause, resume, stop, preload) and sound
// effects (play once or looping, each returning an id that stops it). Backends: SDL2_mixer
// (audio/sdl/), silent (audio/null/) and recording for tests (audio/recording/). The game reaches
// the process-wide engine through AudioEngine::get(); sound problems never stop the game.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace petal {

// Ids are unique for the life of an engine; 0 is never a valid id.
using AudioId = uint32_t;
constexpr AudioId kInvalidAudioId = 0;

class AudioEngine {
public:
    virtual ~AudioEngine() = default;

    // Files are names resolved through FileUtils (search paths, resource root).
    virtual void preloadMusic(const std::string& file) = 0;
    virtual void playMusic(const std::string& file, bool loop = true) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;   // only resumes paused music
    virtual void stopMusic() = 0;
    virtual bool isMusicPlaying() const = 0;

    virtual void preloadEffect(const std::string& file) = 0;
    // pitch 1.0 plays at the recorded speed; pan -1 (left) … 1 (right); gain 0 … 1.
    // Returns kInvalidAudioId when the effect could not be played.
    virtual AudioId playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                               float gain = 1.0f) = 0;
    // Stopping an id that has finished or was never given is harmless.
    virtual void stopEffect(AudioId id) = 0;
    virtual void stopAllEffects() = 0;

    // The process-wide engine; a silent one until set() gives another. Never null.
    static AudioEngine* get();
    // Replaces the process-wide engine (null: back to a silent one). Main thread only.
    static void set(std::unique_ptr<AudioEngine> engine);
};

}  // namespace petal

// The SDL2_mixer audio engine (MP3 and whatever else SDL2_mixer decodes). Effects play on mixer
// channels; every play gets a fresh id, so an old id never stops a newer sound that reuses its
// channel. Pitch other than 1.0 is not supported and plays at the recorded speed.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audio/AudioEngine.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace petal {

class SdlAudioEngine : public AudioEngine {
public:
    // Opens the audio device. With no device: logs one line and returns a silent engine instead.
    static std::unique_ptr<AudioEngine> create();
    ~SdlAudioEngine() override;

    void preloadMusic(const std::string& file) override;
    void playMusic(const std::string& file, bool loop = true) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic() override;
    bool isMusicPlaying() const override;

    void preloadEffect(const std::string& file) override;
    AudioId playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                       float gain = 1.0f) override;
    void stopEffect(AudioId id) override;
    void stopAllEffects() override;

    // True while the effect with this id still sounds.
    bool isEffectPlaying(AudioId id) const;

private:
    SdlAudioEngine() = default;
    Mix_Chunk* chunkFor(const std::string& file);
    Mix_Music* musicFor(const std::string& file);
    int channelOf(AudioId id) const;

    std::map<std::string, Mix_Chunk*> chunks_;
    std::map<std::string, Mix_Music*> music_;
    std::set<std::string> failed_;        // "effect:NAME" / "music:NAME" already reported as unloadable
    std::vector<AudioId> channelOwner_;   // id of the last effect started on each channel
    AudioId lastId_ = kInvalidAudioId;
    bool pitchWarned_ = false;
    bool channelsWarned_ = false;
};

}  // namespace petal

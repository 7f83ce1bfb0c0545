// An audio engine for tests: plays nothing, records every call in order and keeps the state a real
// engine would have (which music is playing or paused, which looping effects still sound).
#pragma once

#include <string>
#include <vector>

#include "audio/AudioEngine.h"

namespace petal {

class RecordingAudioEngine : public AudioEngine {
public:
    enum class Call {
        PreloadMusic, PlayMusic, PauseMusic, ResumeMusic, StopMusic,
        PreloadEffect, PlayEffect, StopEffect, StopAllEffects
    };
    struct Record {
        Call call;
        std::string file;   // empty for calls without a file
        bool loop = false;
        float pitch = 1.0f, pan = 0.0f, gain = 1.0f;
        AudioId id = kInvalidAudioId;   // the id returned (PlayEffect) or asked for (StopEffect)
    };
    enum class MusicState { Stopped, Playing, Paused };

    void preloadMusic(const std::string& file) override;
    void playMusic(const std::string& file, bool loop = true) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic() override;
    bool isMusicPlaying() const override { return musicState_ == MusicState::Playing; }

    void preloadEffect(const std::string& file) override;
    AudioId playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                       float gain = 1.0f) override;
    void stopEffect(AudioId id) override;
    void stopAllEffects() override;

    const std::vector<Record>& records() const { return records_; }
    // Records of one kind, in order.
    std::vector<Record> recordsOf(Call call) const;
    // Files of every PlayEffect, in order.
    std::vector<std::string> effectsPlayed() const;
    size_t countEffect(const std::string& file) const;

    MusicState musicState() const { return musicState_; }
    const std::string& musicFile() const { return musicFile_; }
    bool musicLoops() const { return musicLoop_; }
    // Looping effects started and not stopped yet (one-shot effects count as finished at once).
    const std::vector<Record>& soundingLoops() const { return sounding_; }
    bool isSounding(AudioId id) const;

    // Forgets the records; the music and looping-effect state stay.
    void clearRecords() { records_.clear(); }

private:
    std::vector<Record> records_;
    std::vector<Record> sounding_;
    MusicState musicState_ = MusicState::Stopped;
    std::string musicFile_;
    bool musicLoop_ = false;
    AudioId lastId_ = kInvalidAudioId;
};

}  // namespace petal

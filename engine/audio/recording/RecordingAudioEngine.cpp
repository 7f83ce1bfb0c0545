/*
 * Appends a record of each call to one log, in call order, and the queries at the end filter that
 * log. Beside it, the music fields and the list of sounding loops follow the calls as a small
 * state machine, so clearing the log leaves them intact. File names are not checked, so a missing
 * file is recorded like a playable one.
 */
#include "audio/recording/RecordingAudioEngine.h"

#include <algorithm>

namespace petal {

void RecordingAudioEngine::preloadMusic(const std::string& file) {
    records_.push_back({Call::PreloadMusic, file});
}

void RecordingAudioEngine::playMusic(const std::string& file, bool loop) {
    Record r{Call::PlayMusic, file};
    r.loop = loop;
    records_.push_back(r);
    musicState_ = MusicState::Playing;
    musicFile_ = file;
    musicLoop_ = loop;
}

void RecordingAudioEngine::pauseMusic() {
    records_.push_back({Call::PauseMusic, {}});
    // The call is logged either way, but only playing music becomes paused; pausing stopped music
    // leaves it stopped, so a later resume cannot start it.
    if (musicState_ == MusicState::Playing) musicState_ = MusicState::Paused;
}

void RecordingAudioEngine::resumeMusic() {
    records_.push_back({Call::ResumeMusic, {}});
    if (musicState_ == MusicState::Paused) musicState_ = MusicState::Playing;
}

void RecordingAudioEngine::stopMusic() {
    records_.push_back({Call::StopMusic, {}});
    // The file name and loop flag keep the values of the last playMusic.
    musicState_ = MusicState::Stopped;
}

void RecordingAudioEngine::preloadEffect(const std::string& file) {
    records_.push_back({Call::PreloadEffect, file});
}

AudioId RecordingAudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    // The counter is raised before use, so the first id is 1 and the invalid id 0 is not handed
    // out at the start.
    Record r{Call::PlayEffect, file, loop, pitch, pan, gain, ++lastId_};
    records_.push_back(r);
    if (loop) sounding_.push_back(r);
    return r.id;
}

void RecordingAudioEngine::stopEffect(AudioId id) {
    Record r{Call::StopEffect, {}};
    r.id = id;
    records_.push_back(r);
    // An id that is unknown, or belongs to a one-shot, matches nothing here; the request is still
    // in the log.
    sounding_.erase(std::remove_if(sounding_.begin(), sounding_.end(), [id](const Record& s) { return s.id == id; }),
                    sounding_.end());
}

void RecordingAudioEngine::stopAllEffects() {
    records_.push_back({Call::StopAllEffects, {}});
    sounding_.clear();
}

std::vector<RecordingAudioEngine::Record> RecordingAudioEngine::recordsOf(Call call) const {
    std::vector<Record> out;
    for (const auto& r : records_)
        if (r.call == call) out.push_back(r);
    return out;
}

std::vector<std::string> RecordingAudioEngine::effectsPlayed() const {
    std::vector<std::string> out;
    for (const auto& r : records_)
        if (r.call == Call::PlayEffect) out.push_back(r.file);
    return out;
}

size_t RecordingAudioEngine::countEffect(const std::string& file) const {
    return std::count_if(records_.begin(), records_.end(),
                         [&](const Record& r) { return r.call == Call::PlayEffect && r.file == file; });
}

bool RecordingAudioEngine::isSounding(AudioId id) const {
    return std::any_of(sounding_.begin(), sounding_.end(), [id](const Record& r) { return r.id == id; });
}

}  // namespace petal

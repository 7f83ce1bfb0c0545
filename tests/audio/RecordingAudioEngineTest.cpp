// The recording backend sees what was played and keeps the state a real engine would have.
#include <gtest/gtest.h>

#include "audio/AudioEngine.h"
#include "audio/recording/RecordingAudioEngine.h"

using petal::AudioEngine;
using petal::RecordingAudioEngine;
using Call = RecordingAudioEngine::Call;
using Music = RecordingAudioEngine::MusicState;

namespace {

// The ids are compared with the invalid id and with each other, because a caller stops an effect
// by its id alone. The first call leaves the loop flag out, so its record also pins the default to
// false.
TEST(RecordingAudio, RecordsEffectsWithTheirParametersAndIds) {
    RecordingAudioEngine audio;
    auto a = audio.playEffect("click_btn.mp3");
    auto b = audio.playEffect("spray.mp3", true, 1.0f, -0.5f, 0.25f);
    EXPECT_NE(a, petal::kInvalidAudioId);
    EXPECT_NE(a, b);
    auto plays = audio.recordsOf(Call::PlayEffect);
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].file, "click_btn.mp3");
    EXPECT_FALSE(plays[0].loop);
    EXPECT_EQ(plays[1].file, "spray.mp3");
    EXPECT_TRUE(plays[1].loop);
    EXPECT_EQ(plays[1].pan, -0.5f);
    EXPECT_EQ(plays[1].gain, 0.25f);
    EXPECT_EQ(plays[1].id, b);
    EXPECT_EQ(audio.effectsPlayed(), (std::vector<std::string>{"click_btn.mp3", "spray.mp3"}));
}

// Both loops play the same file, so only the id can tell them apart. The third effect does not
// loop and stays out of soundingLoops(), which gives 2 and not 3.
TEST(RecordingAudio, LoopingEffectStoppedByIdStopsAndOthersKeepSounding) {
    RecordingAudioEngine audio;
    auto first = audio.playEffect("brush.mp3", true);
    auto second = audio.playEffect("brush.mp3", true);
    audio.playEffect("once.mp3");
    EXPECT_EQ(audio.soundingLoops().size(), 2u);
    audio.stopEffect(first);
    EXPECT_FALSE(audio.isSounding(first));
    EXPECT_TRUE(audio.isSounding(second));
    audio.stopEffect(first);   // again: harmless
    audio.stopEffect(12345);
    EXPECT_TRUE(audio.isSounding(second));
    audio.stopAllEffects();
    EXPECT_TRUE(audio.soundingLoops().empty());
    // Calls are recorded whether or not they stop anything: the repeated stop and the unknown id
    // count too, which makes 3. stopAllEffects() adds nothing to these records.
    EXPECT_EQ(audio.recordsOf(Call::StopEffect).size(), 3u);
}

TEST(RecordingAudio, MusicStateFollowsPlayPauseResumeStop) {
    RecordingAudioEngine audio;
    struct Step {
        std::function<void()> act;
        Music state;
    };
    const Step steps[] = {
        {[&] { audio.resumeMusic(); }, Music::Stopped},   // nothing paused yet
        {[&] { audio.playMusic("bg.mp3"); }, Music::Playing},
        {[&] { audio.pauseMusic(); }, Music::Paused},
        {[&] { audio.resumeMusic(); }, Music::Playing},
        {[&] { audio.stopMusic(); }, Music::Stopped},
        {[&] { audio.pauseMusic(); }, Music::Stopped},
        {[&] { audio.resumeMusic(); }, Music::Stopped},   // a stop is not a pause
    };
    // The steps share one engine and each starts from the state the last one left, so the rows
    // must keep their order. The trace names the failing row, for example 5 for a pause after the
    // stop.
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        steps[i].act();
        EXPECT_EQ(audio.musicState(), steps[i].state);
    }
    // The file name and the loop flag outlive the stop.
    EXPECT_EQ(audio.musicFile(), "bg.mp3");
    EXPECT_TRUE(audio.musicLoops());
    EXPECT_EQ(audio.records().size(), std::size(steps));
}

TEST(RecordingAudio, ProcessWideEngineIsNeverNull) {
    AudioEngine::set(nullptr);
    ASSERT_NE(AudioEngine::get(), nullptr);
    EXPECT_NE(AudioEngine::get()->playEffect("x.mp3"), petal::kInvalidAudioId);
    auto recording = std::make_unique<RecordingAudioEngine>();
    // Taken before the move, since set() takes over ownership; it is for reading only while this
    // engine is installed.
    auto* raw = recording.get();
    AudioEngine::set(std::move(recording));
    AudioEngine::get()->playEffect("tool1.mp3");
    EXPECT_EQ(raw->countEffect("tool1.mp3"), 1u);
    AudioEngine::set(nullptr);
    EXPECT_NE(AudioEngine::get(), nullptr);
}

}  // namespace

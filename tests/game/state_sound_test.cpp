// The sound gate: the switch, looping effects by name and the random cheer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>

#include "audio/recording/RecordingAudioEngine.h"
#include "state/MivoSoundManager.h"

using petal::RecordingAudioEngine;
using Call = RecordingAudioEngine::Call;

namespace {

// Drives the sound manager against a recording engine, which notes each call and tracks what is
// sounding, so the tests can check both what was asked for and what is still playing. They cover
// the on/off switch, loops stopped by name, music started or paused around the switch, and the
// random cheer. Each test gets a new engine first and then a reset manager; TearDown undoes this
// in reverse order.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto engine = std::make_unique<RecordingAudioEngine>();
        // Taken before the move, because the engine slot owns the object afterwards; the pointer
        // is good only until TearDown clears that slot.
        audio = engine.get();
        petal::AudioEngine::set(std::move(engine));
        MivoSoundManager::resetInstance();
    }
    void TearDown() override {
        MivoSoundManager::resetInstance();
        petal::AudioEngine::set(nullptr);
    }
    MivoSoundManager* sound() { return MivoSoundManager::getInstance(); }
    RecordingAudioEngine* audio = nullptr;
};

TEST_F(SoundTest, EffectsPlayOnceWithUnitPitchAndGain) {
    sound()->onPlayEffect("click_btn.mp3");
    auto plays = audio->recordsOf(Call::PlayEffect);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].file, "click_btn.mp3");
    EXPECT_FALSE(plays[0].loop);
    EXPECT_EQ(plays[0].pitch, 1.0f);
    EXPECT_EQ(plays[0].pan, 0.0f);
    EXPECT_EQ(plays[0].gain, 1.0f);
}

TEST_F(SoundTest, SwitchOffSilencesEverything) {
    sound()->onStopSound();
    sound()->onPlayEffect("a.mp3");
    sound()->onPlayLoopEffect("b.mp3");
    // A cheer plays on about one call in three, so one silent call would prove nothing. Thirty
    // silent calls by luck have a chance of (2/3)^30, about 5 in a million.
    for (int i = 0; i < 30; ++i) sound()->onRandomEffect();
    EXPECT_TRUE(audio->recordsOf(Call::PlayEffect).empty());
    EXPECT_TRUE(sound()->getLoopEffects().empty());
}

TEST_F(SoundTest, LoopsWithTheSameNameStopOldestFirst) {
    sound()->onPlayLoopEffect("spray.mp3");
    sound()->onPlayLoopEffect("brush.mp3");
    sound()->onPlayLoopEffect("spray.mp3");
    auto plays = audio->recordsOf(Call::PlayEffect);
    ASSERT_EQ(plays.size(), 3u);
    for (const auto& p : plays) EXPECT_TRUE(p.loop);

    std::string name = "spray.mp3";  // compared as text, not by pointer
    sound()->onStopLoopEffect(name.c_str());
    // Records 0 and 2 are the two sprays and 1 is the brush. One stop ends just the first match,
    // and the list keeps its start order: spray, brush, spray becomes brush, spray.
    EXPECT_FALSE(audio->isSounding(plays[0].id));
    EXPECT_TRUE(audio->isSounding(plays[2].id));
    ASSERT_EQ(sound()->getLoopEffects().size(), 2u);
    EXPECT_EQ(sound()->getLoopEffects()[0].name, "brush.mp3");
    EXPECT_EQ(sound()->getLoopEffects()[1].name, "spray.mp3");

    sound()->onStopLoopEffect("spray.mp3");
    EXPECT_FALSE(audio->isSounding(plays[2].id));
    EXPECT_TRUE(audio->isSounding(plays[1].id));
}

TEST_F(SoundTest, StoppingAnUnknownLoopChangesNothing) {
    sound()->onPlayLoopEffect("spray.mp3");
    // Drops the record of the loop's own start, so an empty log below means the unknown name sent
    // nothing at all to the engine.
    audio->clearRecords();
    sound()->onStopLoopEffect("other.mp3");
    EXPECT_TRUE(audio->records().empty());
    EXPECT_EQ(sound()->getLoopEffects().size(), 1u);
}

TEST_F(SoundTest, SwitchOffDropsLoopsAndSwitchOnDoesNotRestartThem) {
    sound()->onPlayBgSound("bg.mp3");
    sound()->onPlayLoopEffect("spray.mp3");
    // The id is copied now because switching off empties the list it comes from.
    petal::AudioId id = sound()->getLoopEffects()[0].id;
    sound()->onStopSound();
    EXPECT_FALSE(audio->isSounding(id));
    EXPECT_TRUE(sound()->getLoopEffects().empty());
    // Music is paused, not stopped, which is what lets onPlaySound() bring it back while the loops
    // stay gone.
    EXPECT_EQ(audio->musicState(), RecordingAudioEngine::MusicState::Paused);

    sound()->onPlaySound();
    EXPECT_TRUE(audio->soundingLoops().empty());
    EXPECT_EQ(audio->musicState(), RecordingAudioEngine::MusicState::Playing);
    // With the switch on again, stopping the forgotten loop does nothing.
    audio->clearRecords();
    sound()->onStopLoopEffect("spray.mp3");
    EXPECT_TRUE(audio->records().empty());
}

TEST_F(SoundTest, MusicStartedWhileOffIsStoppedAtOnce) {
    sound()->onStopSound();
    sound()->onPlayBgSound("bg.mp3");
    EXPECT_EQ(audio->musicState(), RecordingAudioEngine::MusicState::Stopped);
    // Unlike effects, music does reach the engine with the switch off: it is started as a loop and
    // then stopped.
    ASSERT_FALSE(audio->recordsOf(Call::PlayMusic).empty());
    EXPECT_TRUE(audio->recordsOf(Call::PlayMusic)[0].loop);
    // Turning sound on later only resumes paused music: the stopped tune stays silent.
    sound()->onPlaySound();
    EXPECT_FALSE(audio->isMusicPlaying());
}

TEST_F(SoundTest, RandomCheerPlaysAboutOneCallInThreeAndOnlyToolNames) {
    // A fixed seed makes std::rand() repeat from run to run, but its sequence differs between C
    // libraries, so the checks below use ranges instead of exact counts.
    std::srand(12345);
    const int calls = 3000;
    for (int i = 0; i < calls; ++i) sound()->onRandomEffect();
    std::map<std::string, int> byName;
    for (const auto& f : audio->effectsPlayed()) ++byName[f];
    int total = 0;
    for (const auto& [name, n] : byName) {
        EXPECT_TRUE(name == "tool1.mp3" || name == "tool2.mp3" || name == "tool3.mp3" || name == "tool4.mp3") << name;
        // 3000 calls give about 1000 cheers, or 250 for each name; the bound is half of that, 125.
        EXPECT_GT(n, calls / 3 / 4 / 2) << name;  // each of the four names turns up
        total += n;
    }
    EXPECT_EQ(byName.size(), 4u);
    // The bounds are 840 and 1170 around the expected 1000, wide enough for chance but too narrow
    // for a rate of one in four (750) or one in two (1500).
    EXPECT_GT(total, calls * 28 / 100);
    EXPECT_LT(total, calls * 39 / 100);
}

TEST_F(SoundTest, PreloadsGoToTheEngine) {
    sound()->onPreloaderBgSound("bg.mp3");
    sound()->onPreloadEffect("click_btn.mp3");
    // The two kinds are counted apart, so music preloaded through the effect call would fail here.
    EXPECT_EQ(audio->recordsOf(Call::PreloadMusic).size(), 1u);
    EXPECT_EQ(audio->recordsOf(Call::PreloadEffect).size(), 1u);
}

}  // namespace

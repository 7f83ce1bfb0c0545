// The SDL2_mixer backend on SDL's dummy audio driver, and with no usable device at all.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "audio/sdl/SdlAudioEngine.h"

namespace fs = std::filesystem;
using petal::AudioEngine;
using petal::SdlAudioEngine;

namespace {

// A short mono 16-bit sine tone.
void writeWav(const fs::path& path, int samples) {
    // Integers are written in the machine's own byte order, and WAV wants little-endian, so the
    // helper relies on a little-endian host.
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out the first 8 bytes: 36 more header bytes plus 2 per sample, so 2205
    // samples give 36 + 4410 = 4446.
    u32(36 + samples * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(22050);
    // Bytes per second: 22050 samples of one channel at 2 bytes. A change of rate, channels or
    // sample width has to be carried through this field and the next two.
    u32(44100);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(samples * 2);
    // The cast through int16_t keeps negative samples defined; converting a negative double
    // straight to an unsigned type is not.
    for (int i = 0; i < samples; ++i) u16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 0.1))));
}

class SdlAudioTest : public ::testing::Test {
protected:
    // The driver has to be in the environment before create() opens the device.
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir = fs::temp_directory_path() / ("audio-test-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        tone = (dir / "tone.wav").string();
        // 2205 samples at 22050 Hz last a tenth of a second, so tests that ask whether something
        // still sounds play it looped.
        writeWav(tone, 2205);
        engine = SdlAudioEngine::create();
        sdl = dynamic_cast<SdlAudioEngine*>(engine.get());
        ASSERT_NE(sdl, nullptr) << "the dummy driver should open";
    }
    void TearDown() override {
        // The engine goes before the folder its sounds were loaded from. The error code keeps a
        // failed removal from throwing.
        engine.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
    std::string tone;
    std::unique_ptr<AudioEngine> engine;
    SdlAudioEngine* sdl = nullptr;
};

TEST_F(SdlAudioTest, IdsStayUniqueWhenChannelsAreReused) {
    std::set<petal::AudioId> ids;
    auto looping = sdl->playEffect(tone, true);
    ASSERT_NE(looping, petal::kInvalidAudioId);
    EXPECT_TRUE(sdl->isEffectPlaying(looping));
    sdl->stopEffect(looping);
    EXPECT_FALSE(sdl->isEffectPlaying(looping));
    ids.insert(looping);

    // The next effect takes the freed channel; the old id must not reach it.
    auto next = sdl->playEffect(tone, true);
    ASSERT_NE(next, petal::kInvalidAudioId);
    sdl->stopEffect(looping);
    EXPECT_TRUE(sdl->isEffectPlaying(next));
    ids.insert(next);

    for (int i = 0; i < 40; ++i) {
        // Pan runs through -1, 0 and 1. The set refuses an id it already holds, so a repeat among
        // these effects or the two loops above fails the test.
        auto id = sdl->playEffect(tone, false, 1.0f, (i % 3) - 1.0f, 0.5f);
        ASSERT_NE(id, petal::kInvalidAudioId);
        EXPECT_TRUE(ids.insert(id).second);
    }
    sdl->stopAllEffects();
    EXPECT_FALSE(sdl->isEffectPlaying(next));
}

TEST_F(SdlAudioTest, RunningOutOfChannelsOrFilesNeverCrashes) {
    int played = 0;
    // Looping effects do not end by themselves, so the channels fill up and later calls return the
    // invalid id. The bounds below ask for at least 16 channels but also for a limit under 200.
    for (int i = 0; i < 200; ++i) played += sdl->playEffect(tone, true) != petal::kInvalidAudioId;
    EXPECT_GE(played, 16);
    EXPECT_LT(played, 200);
    sdl->stopAllEffects();
    EXPECT_NE(sdl->playEffect(tone, true), petal::kInvalidAudioId);

    std::string missing = (dir / "missing.mp3").string();
    std::ofstream(dir / "garbage.mp3") << "not a sound";
    // A missing file and one that is no sound must fail alike; for music and preloading it is
    // enough that the calls return.
    for (const auto& bad : {missing, (dir / "garbage.mp3").string()}) {
        EXPECT_EQ(sdl->playEffect(bad), petal::kInvalidAudioId);
        sdl->playMusic(bad);
        sdl->preloadEffect(bad);
    }
    sdl->stopEffect(petal::kInvalidAudioId);
}

// The music loops, so the short tone cannot run out between calls and only the pause or the stop
// can end it.
TEST_F(SdlAudioTest, MusicPausesResumesAndStops) {
    sdl->preloadMusic(tone);
    sdl->playMusic(tone, true);
    EXPECT_TRUE(sdl->isMusicPlaying());
    sdl->pauseMusic();
    EXPECT_FALSE(sdl->isMusicPlaying());
    sdl->resumeMusic();
    EXPECT_TRUE(sdl->isMusicPlaying());
    sdl->stopMusic();
    EXPECT_FALSE(sdl->isMusicPlaying());
}

#ifdef MIVO_LAME_PROGRAM
TEST_F(SdlAudioTest, PlaysMp3Files) {
    std::string mp3 = (dir / "tone.mp3").string();
    std::string command = std::string(MIVO_LAME_PROGRAM) + " --quiet " + tone + " " + mp3;
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto id = sdl->playEffect(mp3, true);
    ASSERT_NE(id, petal::kInvalidAudioId);
    EXPECT_TRUE(sdl->isEffectPlaying(id));
    sdl->playMusic(mp3);
    EXPECT_TRUE(sdl->isMusicPlaying());
}
#endif

TEST(SdlAudioNoDevice, FallsBackToASilentEngine) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    auto engine = SdlAudioEngine::create();
    ASSERT_NE(engine, nullptr);
    // The null cast shows that create() fell back to another class, and the calls below must work
    // on it without a device.
    EXPECT_EQ(dynamic_cast<SdlAudioEngine*>(engine.get()), nullptr);
    auto id = engine->playEffect("bg.mp3", true);
    engine->stopEffect(id);
    engine->playMusic("bg.mp3");
    engine->pauseMusic();
    engine->resumeMusic();
    EXPECT_FALSE(engine->isMusicPlaying());
}

}  // namespace

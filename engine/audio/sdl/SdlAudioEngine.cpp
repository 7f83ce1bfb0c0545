/*
 * Plays music and effects through SDL_mixer, falling back to a silent engine when no audio device
 * opens. File names are resolved and loaded on first use, then kept in caches until the engine is
 * destroyed. Effects run on mixer channels, and a table indexed by channel holds the id of the
 * last effect started on each. Callers only see ids, so stopping an effect means searching that
 * table for its channel.
 */
#include "audio/sdl/SdlAudioEngine.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include <SDL.h>
#include <SDL_mixer.h>

#include "audio/null/NullAudioEngine.h"

#include "core/FileUtils.h"
#include "core/Log.h"
#define AUDIO_WARN(...) ::petal::logPrint(::petal::LogLevel::Warn, "audio", __VA_ARGS__)

namespace petal {
namespace {

constexpr int kFirstChannels = 16;
constexpr int kMaxChannels = 128;

std::string resolve(const std::string& file) {
    return FileUtils::getInstance()->fullPathFor(file);   // logs a missing name once
}

}  // namespace

std::unique_ptr<AudioEngine> SdlAudioEngine::create() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        AUDIO_WARN("no audio device (%s); the game runs silently", SDL_GetError());
        return std::make_unique<NullAudioEngine>();
    }
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        AUDIO_WARN("no audio device (%s); the game runs silently", Mix_GetError());
        Mix_Quit();
        // Undoes the subsystem start above, because no engine exists whose destructor would do it.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return std::make_unique<NullAudioEngine>();
    }
    std::unique_ptr<SdlAudioEngine> engine(new SdlAudioEngine());
    // The table takes its size from what the mixer really allocated, so each channel number it
    // returns is a valid index.
    engine->channelOwner_.assign(Mix_AllocateChannels(kFirstChannels), kInvalidAudioId);
    return engine;
}

SdlAudioEngine::~SdlAudioEngine() {
    // Playback stops before the sounds are freed, and they are freed while the mixer is still
    // open; the last three calls then undo create() in reverse order.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [name, chunk] : chunks_) Mix_FreeChunk(chunk);
    for (auto& [name, music] : music_) Mix_FreeMusic(music);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

namespace {
// The cached sound of `file`, loaded on first use; a file that cannot be loaded is reported once
// (under "KIND:NAME" in `failed`) and then skipped.
template <class T, class Load>
T* loadOnce(std::map<std::string, T*>& cache, std::set<std::string>& failed, const char* kind,
            const std::string& file, Load load) {
    auto it = cache.find(file);
    if (it != cache.end()) return it->second;
    std::string key = std::string(kind) + ":" + file;
    // A failed name is not tried again, so a missing effect played every frame costs a lookup
    // instead of a disk access and a log line.
    if (failed.count(key)) return nullptr;
    std::string path = resolve(file);
    T* sound = path.empty() ? nullptr : load(path.c_str());
    if (!sound) {
        failed.insert(key);
        // An empty path was already logged by the resolving step, so only a real loading failure
        // is reported here.
        if (!path.empty()) AUDIO_WARN("cannot load %s %s: %s", kind, path.c_str(), Mix_GetError());
        return nullptr;
    }
    cache[file] = sound;
    return sound;
}
}  // namespace

Mix_Chunk* SdlAudioEngine::chunkFor(const std::string& file) {
    return loadOnce(chunks_, failed_, "effect", file, [](const char* path) { return Mix_LoadWAV(path); });
}

Mix_Music* SdlAudioEngine::musicFor(const std::string& file) { return loadOnce(music_, failed_, "music", file, Mix_LoadMUS); }

void SdlAudioEngine::preloadMusic(const std::string& file) { musicFor(file); }

void SdlAudioEngine::playMusic(const std::string& file, bool loop) {
    Mix_Music* music = musicFor(file);
    if (!music) return;
    // For music the count is the number of plays, so 1 plays it once; for channels below it is the
    // number of repeats, so 0 does. In both, -1 loops forever.
    if (Mix_PlayMusic(music, loop ? -1 : 1) != 0) AUDIO_WARN("cannot play music %s: %s", file.c_str(), Mix_GetError());
}

void SdlAudioEngine::pauseMusic() { Mix_PauseMusic(); }

void SdlAudioEngine::resumeMusic() { Mix_ResumeMusic(); }

void SdlAudioEngine::stopMusic() { Mix_HaltMusic(); }

bool SdlAudioEngine::isMusicPlaying() const { return Mix_PlayingMusic() && !Mix_PausedMusic(); }

void SdlAudioEngine::preloadEffect(const std::string& file) { chunkFor(file); }

AudioId SdlAudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    Mix_Chunk* chunk = chunkFor(file);
    if (!chunk) return kInvalidAudioId;
    if (pitch != 1.0f && !pitchWarned_) {
        pitchWarned_ = true;
        AUDIO_WARN("pitch is not supported; effects play at their recorded speed");
    }
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    // With no free channel the pool doubles, from 16 to 32, 64 and at most 128, and the effect is
    // tried once more. New table entries start without an owner.
    if (channel < 0 && static_cast<int>(channelOwner_.size()) < kMaxChannels) {
        int more = std::min(kMaxChannels, static_cast<int>(channelOwner_.size()) * 2);
        channelOwner_.resize(Mix_AllocateChannels(more), kInvalidAudioId);
        channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    }
    if (channel < 0 || channel >= static_cast<int>(channelOwner_.size())) {
        if (!channelsWarned_) {
            channelsWarned_ = true;   // once until a channel frees up again
            AUDIO_WARN("all %d channels busy; effect %s dropped", static_cast<int>(channelOwner_.size()), file.c_str());
        }
        return kInvalidAudioId;
    }
    pan = std::clamp(pan, -1.0f, 1.0f);
    // Panning only lowers the opposite side: pan 0.5 gives left 127 and right 255, and pan 0
    // leaves both at 255.
    auto left = static_cast<Uint8>(pan > 0 ? 255.0f * (1.0f - pan) : 255.0f);
    auto right = static_cast<Uint8>(pan < 0 ? 255.0f * (1.0f + pan) : 255.0f);
    Mix_SetPanning(channel, left, right);
    // Adding 0.5 rounds to the nearest step of the mixer's 0 to 128 scale, so gain 0.3 (38.4)
    // becomes 38.
    Mix_Volume(channel, static_cast<int>(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
    channelsWarned_ = false;
    AudioId id = ++lastId_;
    if (id == kInvalidAudioId) id = ++lastId_;   // after wrap-around
    // Overwrites the id of the effect that used this channel before, so that old id can no longer
    // stop the new sound.
    channelOwner_[channel] = id;
    return id;
}

int SdlAudioEngine::channelOf(AudioId id) const {
    // Unowned channels hold the invalid id, so without this check a search for it would match one
    // of them.
    if (id == kInvalidAudioId) return -1;
    for (size_t ch = 0; ch < channelOwner_.size(); ++ch)
        if (channelOwner_[ch] == id) return static_cast<int>(ch);
    return -1;
}

void SdlAudioEngine::stopEffect(AudioId id) {
    int channel = channelOf(id);
    if (channel < 0) return;
    // The id stays in the table after an effect ends by itself, so this may halt an idle channel,
    // which does nothing.
    Mix_HaltChannel(channel);
    channelOwner_[channel] = kInvalidAudioId;
}

void SdlAudioEngine::stopAllEffects() {
    Mix_HaltChannel(-1);
    std::fill(channelOwner_.begin(), channelOwner_.end(), kInvalidAudioId);
}

bool SdlAudioEngine::isEffectPlaying(AudioId id) const {
    int channel = channelOf(id);
    // Finding the id is not enough, since a finished effect keeps its entry until the channel is
    // reused or stopped; the mixer is asked too.
    return channel >= 0 && Mix_Playing(channel);
}

}  // namespace petal

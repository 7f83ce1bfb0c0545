// The single gate for music and effects: the player's sound switch and the looping effects that
// are sounding, so they can be stopped by file name.
#pragma once

#include <cstdint>
#include <vector>

struct LOOPEFFECT {
    const char* name;  // not owning: callers pass string literals
    uint32_t id;
};

class MivoSoundManager {
public:
    static MivoSoundManager* getInstance();
    static void resetInstance();  // tests only

    void onPlayBgSound(const char* file);
    void onPreloaderBgSound(const char* file);
    void onStopSound();
    void onPlaySound();
    void onPlayEffect(const char* file);
    void onPreloadEffect(const char* file);
    void onPlayLoopEffect(const char* file);
    void onStopLoopEffect(const char* file);
    // About one call in three plays one of "tool1.mp3" ... "tool4.mp3".
    void onRandomEffect();

    bool getIsSound() const { return isSound; }
    const std::vector<LOOPEFFECT>& getLoopEffects() const { return loopEffects; }

private:
    bool isSound = true;
    std::vector<LOOPEFFECT> loopEffects;
};

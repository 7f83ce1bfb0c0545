// The single gate for music and effects: the player's sound switch and the looping effects that
// are sounding, so they can be stopped by file name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LOOPEFFECT {
    // A copy of the file name the effect was started with: the caller's text need not outlive it.
    std::string name;
    uint32_t id;
};

class MivoSoundManager {
public:
    static MivoSoundManager* getInstance();
    static void resetInstance();  // tests only

    void onPlayBgSound(const std::string& file);
    void onPreloaderBgSound(const std::string& file);
    void onStopSound();
    void onPlaySound();
    void onPlayEffect(const std::string& file);
    void onPreloadEffect(const std::string& file);
    void onPlayLoopEffect(const std::string& file);
    void onStopLoopEffect(const std::string& file);
    // About one call in three plays one of "tool1.mp3" ... "tool4.mp3".
    void onRandomEffect();

    bool getIsSound() const { return isSound; }
    const std::vector<LOOPEFFECT>& getLoopEffects() const { return loopEffects; }

private:
    bool isSound = true;
    std::vector<LOOPEFFECT> loopEffects;
};

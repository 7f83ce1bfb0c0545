// Synthesises the game's sounds and encodes them as MP3 with lame.
#pragma once

#include <string>
#include <vector>

namespace mivo::artgen {

struct SoundJob {
    std::string name;            // pack path, e.g. "sound/click_btn.mp3"
    std::vector<float> samples;  // mono, 44100 Hz, -1 .. 1
};

std::vector<SoundJob> makeSounds();

// Writes a 16-bit WAV next to `mp3Path` and runs `lame` on it; false (with a log line) on failure.
bool encodeMp3(const SoundJob& job, const std::string& mp3Path, const std::string& lame);

}  // namespace mivo::artgen

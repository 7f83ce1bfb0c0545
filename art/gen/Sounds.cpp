/*
 * Builds game sounds from sine partials, triangle tones, pitch sweeps and filtered noise, then
 * turns them into MP3 files. A sound starts as a silent buffer, the generators mix into it at a
 * start time in seconds, and the buffer is scaled to a chosen peak before it joins the returned
 * list. Encoding is a separate step that takes one finished sound, writes it to a temporary WAV,
 * runs the encoder on it and deletes the WAV. Both halves use the same sample rate constant, which
 * keeps pitch and file header in step.
 */
#include "Sounds.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>

extern char** environ;

namespace mivo::artgen {
namespace {

constexpr int kRate = 44100;
constexpr double kTau = 6.283185307179586;

struct Buf {
    std::vector<float> s;
    explicit Buf(double seconds) : s((size_t)(seconds * kRate), 0.0f) {}
    // Samples past the end are dropped, so a note may run beyond its buffer without growing it.
    void add(size_t i, double v) {
        if (i < s.size()) s[i] += (float)v;
    }
};

// A soft bell-like note: a few partials with an exponential decay.
void bell(Buf& b, double at, double freq, double dur, double amp) {
    size_t start = (size_t)(at * kRate), n = (size_t)(dur * kRate);
    for (size_t i = 0; i < n; ++i) {
        double t = (double)i / kRate;
        // The decay reaches exp(-5), about 0.7 percent, at the end of any duration, and the fmin
        // factor ramps up over 2.5 ms so the note starts without a click.
        double env = std::exp(-t * 5.0 / dur) * std::fmin(1.0, t * 400);
        double v = std::sin(kTau * freq * t) + 0.35 * std::sin(kTau * freq * 2.01 * t) +
                   0.15 * std::sin(kTau * freq * 3.02 * t);
        // The partial weights sum to 1 + 0.35 + 0.15 = 1.5, so dividing by 1.5 keeps the note
        // within amp.
        b.add(start + i, amp * env * v / 1.5);
    }
}

// A round tone with a gentle attack and release (triangle-ish).
void tone(Buf& b, double at, double freq, double dur, double amp) {
    size_t start = (size_t)(at * kRate), n = (size_t)(dur * kRate);
    for (size_t i = 0; i < n; ++i) {
        double t = (double)i / kRate;
        double env = std::fmin(1.0, t * 60) * std::fmin(1.0, (dur - t) * 20) * std::exp(-t * 1.5);
        double ph = std::fmod(freq * t, 1.0);
        double tri = 4 * std::fabs(ph - 0.5) - 1;
        b.add(start + i, amp * env * (0.6 * tri + 0.4 * std::sin(kTau * freq * t)));
    }
}

void sweep(Buf& b, double at, double f0, double f1, double dur, double amp) {
    size_t start = (size_t)(at * kRate), n = (size_t)(dur * kRate);
    double ph = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = (double)i / kRate, f = f0 + (f1 - f0) * t / dur;
        // Phase is summed per sample because the frequency moves; sin(f * t) with this changing f
        // would glide twice as fast and overshoot f1.
        ph += f / kRate;
        double env = std::sin(M_PI * t / dur);
        b.add(start + i, amp * env * std::sin(kTau * ph));
    }
}

// Filtered noise with an envelope function of t in 0..1.
template <class Env>
void noise(Buf& b, double at, double dur, double amp, double lowpass, double highpass, Env env) {
    size_t start = (size_t)(at * kRate), n = (size_t)(dur * kRate);
    // The seed comes only from start and length, so every run gives the same noise.
    uint32_t seed = 0x12345u + (uint32_t)(at * 1000) + (uint32_t)(dur * 7919);
    double lp = 0, hpState = 0, prev = 0;
    double a = 1 - std::exp(-kTau * lowpass / kRate), h = std::exp(-kTau * highpass / kRate);
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits of the seed, 0 to 16777215, map to -1 up to just under 1.
        double w = ((seed >> 8) / 8388608.0) - 1.0;
        lp += a * (w - lp);
        hpState = h * (hpState + lp - prev);
        prev = lp;
        b.add(start + i, amp * env((double)i / n) * hpState);
    }
}

void fadeEdges(Buf& b, double seconds) {
    // Capping at half the buffer keeps the two fades from overlapping, and an empty buffer gives n
    // = 0.
    size_t n = std::min(b.s.size() / 2, (size_t)(seconds * kRate));
    for (size_t i = 0; i < n; ++i) {
        float g = (float)i / n;
        b.s[i] *= g;
        b.s[b.s.size() - 1 - i] *= g;
    }
}

double note(int semitone) { return 440.0 * std::pow(2.0, (semitone - 9) / 12.0); }  // 0 = middle C

// Scales quiet buffers up as well as loud ones down, so amplitudes passed to the generators matter
// only relative to each other within a buffer. Silence is left alone to avoid dividing by zero.
void normalise(Buf& b, double peak) {
    float m = 0;
    for (float v : b.s) m = std::fmax(m, std::fabs(v));
    if (m > 0)
        for (float& v : b.s) v = (float)(v * peak / m);
}

}  // namespace

std::vector<SoundJob> makeSounds() {
    std::vector<SoundJob> out;
    auto push = [&](const std::string& name, Buf& b, double peak = 0.7) {
        normalise(b, peak);
        out.push_back({name, b.s});
    };
    {
        Buf b(0.09);
        sweep(b, 0, 1400, 900, 0.08, 0.6);
        push("sound/click_btn.mp3", b, 0.6);
        push("apps/click_btn.mp3", b, 0.6);
    }
    {
        Buf b(1.2);
        bell(b, 0, note(24 + 7), 0.9, 0.6);
        bell(b, 0.12, note(24 + 12), 1.0, 0.5);
        push("sound/lingling.mp3", b);
    }
    // Semitones for note(); a -1 ends a row early, so the first two cheers have four notes.
    const int cheers[4][5] = {{12, 16, 19, 24, -1}, {19, 23, 26, 31, -1}, {12, 19, 16, 24, 28}, {24, 21, 19, 24, 31}};
    for (int c = 0; c < 4; ++c) {
        Buf b(1.0);
        for (int i = 0; i < 5 && cheers[c][i] >= 0; ++i) bell(b, i * 0.09, note(cheers[c][i]), 0.5, 0.5);
        tone(b, 0.42, note(cheers[c][0] + 12), 0.45, 0.25);
        push("sound/tool" + std::to_string(c + 1) + ".mp3", b);
    }
    {
        Buf b(1.0);
        noise(b, 0, 1.0, 1.0, 5000, 900, [](double) { return 1.0; });
        fadeEdges(b, 0.004);
        push("sound/pentou.mp3", b, 0.35);
    }
    {
        Buf b(0.3);
        noise(b, 0, 0.3, 1.0, 2500, 300, [](double t) { return std::sin(M_PI * t) * std::sin(M_PI * t); });
        push("sound/shua.mp3", b, 0.4);
    }
    {
        Buf b(0.14);
        sweep(b, 0, 520, 160, 0.13, 0.8);
        push("sound/doudou.mp3", b, 0.6);
    }
    {
        Buf b(0.35);
        noise(b, 0, 0.03, 1.0, 7000, 600, [](double t) { return 1 - t; });
        noise(b, 0.1, 0.05, 1.0, 5000, 400, [](double t) { return 1 - t; });
        sweep(b, 0.1, 300, 120, 0.06, 0.3);
        push("sound/xiangji.mp3", b, 0.6);
    }
    {
        Buf b(0.3);
        sweep(b, 0, 320, 900, 0.25, 0.6);
        push("yinsizhengce_res/tanchukuang.mp3", b, 0.5);
    }
    {
        Buf b(0.4);
        bell(b, 0, note(16), 0.3, 0.5);
        bell(b, 0.1, note(23), 0.3, 0.5);
        push("yinsizhengce_res/tanjinkuang.mp3", b, 0.5);
    }
    {  // The background tune: 8 bars at 96 beats a minute, exactly 20 s, loops cleanly.
        Buf b(20.0);
        const double beat = 0.625;
        const int roots[4] = {0, -3, 5, 7};  // C Am F G
        const int mel[32] = {16, 19, 21, 19, 16, 14, 12, 14, 16, 12, 9,  12, 14, 16, 19, 21,
                             21, 19, 17, 16, 17, 19, 21, 24, 19, 16, 14, 12, 14, 16, 14, 12};
        for (int bar = 0; bar < 8; ++bar) {
            int r = roots[bar % 4];
            double t0 = bar * 4 * beat;
            for (int k = 0; k < 4; ++k) tone(b, t0 + k * beat, note(r - 12), beat * 0.9, 0.22);
            for (int k = 0; k < 4; ++k) {
                // The chord's third is 4 semitones above the root, but 3 for the minor chord: -3 +
                // 4 - 1 + 12 = 12, a C over the A root.
                bell(b, t0 + k * beat + beat * 0.5, note(r + 4 - (r == -3 ? 1 : 0) + 12), 0.3, 0.08);
                bell(b, t0 + k * beat + beat * 0.5, note(r + 7 + 12), 0.3, 0.08);
            }
            for (int k = 0; k < 4; ++k) {
                int m = mel[(bar * 4 + k) % 32];
                tone(b, t0 + k * beat, note(m + 12), beat * 0.85, 0.2);
            }
        }
        fadeEdges(b, 0.01);
        push("sound/bg.mp3", b, 0.6);
    }
    return out;
}

bool encodeMp3(const SoundJob& job, const std::string& mp3Path, const std::string& lame) {
    std::string wav = mp3Path + ".wav";
    {
        // The enclosing block closes the stream, flushing the WAV to disk before the encoder opens
        // it.
        std::ofstream f(wav, std::ios::binary);
        auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
        uint32_t bytes = (uint32_t)job.samples.size() * 2;
        f.write("RIFF", 4);
        // The RIFF size excludes its own 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the
        // data header make 36.
        u32(36 + bytes);
        f.write("WAVEfmt ", 8);
        u32(16);
        u16(1);
        u16(1);
        u32(kRate);
        u32(kRate * 2);
        u16(2);
        u16(16);
        f.write("data", 4);
        u32(bytes);
        for (float v : job.samples) {
            // Clamping first keeps the product within -32767 to 32767, so the int16_t cast cannot
            // wrap.
            double c = std::fmax(-1.0, std::fmin(1.0, v));
            u16((uint16_t)(int16_t)std::lrint(c * 32767));
        }
        if (!f) {
            std::fprintf(stderr, "mivo-artgen: cannot write %s\n", wav.c_str());
            return false;
        }
    }
    std::vector<std::string> args{lame, "--quiet", "-m", "m", "-b", "64", "--noreplaygain", wav, mp3Path};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must stay alive and unchanged until the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, lame.c_str(), nullptr, nullptr, argv.data(), environ);
    int status = 0;
    // Waiting makes sure the encoder has finished with the WAV before it is removed.
    if (rc == 0) waitpid(pid, &status, 0);
    std::remove(wav.c_str());
    if (rc != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "mivo-artgen: %s failed for %s\n", lame.c_str(), mp3Path.c_str());
        return false;
    }
    return true;
}

}  // namespace mivo::artgen

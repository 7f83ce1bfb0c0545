// The particle files (docs/particle-format.md): short bursts that end by themselves, the sprayer's
// endless mist, and the more-games button's endless sparkle.
#include "Particles.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace mivo::artgen {
namespace {

// Ints and reals sit in separate maps because the map decides the tag a value gets. Both iterate
// in key order, so the same settings give the same file text.
struct Emitter {
    std::map<std::string, double> reals;
    std::map<std::string, int> ints;
    std::string texture;
    bool additive = false;
};

// Keys and the texture path go into the XML as they are, so they must hold no markup characters.
// The target folder has to exist already, since ofstream creates none.
void writePlist(const std::string& path, const Emitter& e) {
    std::ostringstream o;
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [k, v] : e.ints) o << "  <key>" << k << "</key><integer>" << v << "</integer>\n";
    for (const auto& [k, v] : e.reals) {
        char buf[64];
        // Four significant digits trim floating-point tails; a value of 10000 or more would come
        // out in exponent form.
        std::snprintf(buf, sizeof buf, "%.4g", v);
        o << "  <key>" << k << "</key><real>" << buf << "</real>\n";
    }
    o << "  <key>blendAdditive</key>" << (e.additive ? "<true/>" : "<false/>") << "\n";
    o << "  <key>textureFileName</key><string>" << e.texture << "</string>\n";
    o << "</dict>\n</plist>\n";
    std::ofstream(path) << o.str();
}

// Fills in the shared defaults; callers then overwrite single keys before writing. A duration of
// -1 marks an endless emitter.
Emitter burst(int count, double duration, double life, double speed, double size, double endSize,
              std::initializer_list<double> start, std::initializer_list<double> finish, const char* tex) {
    Emitter e;
    e.ints["emitterType"] = 0;
    e.ints["maxParticles"] = count;
    e.reals["duration"] = duration;
    // A timed burst releases its whole count within the duration: 30 over 0.1 s gives 300 per
    // second. An endless one divides by lifespan instead, which also avoids a negative rate.
    e.reals["emissionRate"] = duration > 0 ? count / duration : count / life;
    e.reals["particleLifespan"] = life;
    e.reals["particleLifespanVariance"] = life * 0.3;
    e.reals["angle"] = 90;
    // 180 either way around 90 covers the full circle.
    e.reals["angleVariance"] = 180;
    e.reals["speed"] = speed;
    e.reals["speedVariance"] = speed * 0.4;
    e.reals["startParticleSize"] = size;
    e.reals["startParticleSizeVariance"] = size * 0.3;
    e.reals["finishParticleSize"] = endSize;
    e.reals["rotationStart"] = 0;
    e.reals["rotationStartVariance"] = 180;
    e.reals["rotationEnd"] = 360;
    e.reals["rotationEndVariance"] = 180;
    const char* ch[4] = {"Red", "Green", "Blue", "Alpha"};
    int i = 0;
    // Values are matched to channels by position, so each list may hold at most four.
    for (double v : start) e.reals[std::string("startColor") + ch[i++]] = v;
    i = 0;
    for (double v : finish) e.reals[std::string("finishColor") + ch[i++]] = v;
    e.reals["startColorVarianceRed"] = 0.2;
    e.reals["startColorVarianceGreen"] = 0.2;
    e.reals["startColorVarianceBlue"] = 0.2;
    e.texture = tex;
    return e;
}

}  // namespace

void writeParticles(const std::string& dir) {
    Emitter small = burst(30, 0.1, 0.6, 220, 28, 4, {1, 0.85, 0.4, 1}, {1, 0.6, 0.8, 0}, "particle/star.png");
    small.additive = true;
    writePlist(dir + "/particle/xiaoxing.plist", small);

    Emitter ring = burst(90, 0.15, 0.9, 380, 40, 6, {1, 0.7, 0.85, 1}, {0.8, 0.6, 1, 0}, "particle/star.png");
    ring.reals["gravityy"] = -200;
    ring.additive = true;
    writePlist(dir + "/particle/daquan.plist", ring);

    Emitter big = burst(50, 0.15, 0.8, 260, 52, 10, {1, 0.95, 0.6, 1}, {1, 0.5, 0.8, 0}, "particle/heart.png");
    big.reals["gravityy"] = -120;
    writePlist(dir + "/particle/daxing.plist", big);

    // Mist from the nozzle, pointing left, for as long as the sprayer is held.
    Emitter mist = burst(60, -1, 0.5, 240, 18, 64, {0.85, 0.95, 1, 0.7}, {1, 1, 1, 0}, "particle/mist.png");
    // Narrows the full circle from burst() to 168 to 192 degrees.
    mist.reals["angle"] = 180;
    mist.reals["angleVariance"] = 12;
    // Replaces the computed 120; at 0.5 s of life about 55 are alive on average, below the cap of
    // 60.
    mist.reals["emissionRate"] = 110;
    mist.reals["sourcePositionVariancey"] = 4;
    writePlist(dir + "/particle/pentou.plist", mist);

    Emitter sparkle = burst(24, -1, 0.8, 24, 26, 0, {1, 0.95, 0.6, 1}, {1, 0.8, 1, 0}, "particle/star.png");
    // About 19 alive on average (24 × 0.8), where the computed 30 would sit right at the cap of
    // 24.
    sparkle.reals["emissionRate"] = 24;
    sparkle.reals["sourcePositionVariancex"] = 10;
    sparkle.reals["sourcePositionVariancey"] = 10;
    sparkle.additive = true;
    writePlist(dir + "/moregames/anniu_gen.plist", sparkle);
}

}  // namespace mivo::artgen

// Particle files: one emitter described as an XML property list (docs/particle-format.md).
#pragma once

#include <optional>
#include <string>

#include "core/Math.h"

namespace petal {

struct ParticleConfig {
    enum class Mode { Gravity = 0, Radial = 1 };
    Mode mode = Mode::Gravity;
    int maxParticles = 50;
    float duration = -1;  // -1: for ever
    float emissionRate = 50;
    float life = 1, lifeVar = 0;
    float angle = 90, angleVar = 0;
    float speed = 0, speedVar = 0;
    Vec2 gravity{0, 0};
    float radialAccel = 0, radialAccelVar = 0;
    float tangentialAccel = 0, tangentialAccelVar = 0;
    float maxRadius = 0, maxRadiusVar = 0, minRadius = 0;
    float rotatePerSecond = 0, rotatePerSecondVar = 0;
    Vec2 posVar{0, 0};
    float startSize = 16, startSizeVar = 0;
    float endSize = -1, endSizeVar = 0;  // -1: keeps the start size
    float startSpin = 0, startSpinVar = 0;
    float endSpin = 0, endSpinVar = 0;
    Color4F startColor{1, 1, 1, 1}, startColorVar{0, 0, 0, 0};
    Color4F endColor{1, 1, 1, 0}, endColorVar{0, 0, 0, 0};
    bool additive = false;
    std::string textureFile;  // empty: none given
};

// Largest maxParticles a file may ask for.
constexpr int kMaxParticlesLimit = 10000;

// Parses a particle file's text; `name` is used in the log line. Nullopt (and one log line naming
// the file and, where it applies, the key) when the text is not a valid particle file.
std::optional<ParticleConfig> parseParticleConfig(const std::string& text, const std::string& name);

// Reads and parses a particle file found through FileUtils.
std::optional<ParticleConfig> loadParticleConfig(const std::string& path);

}  // namespace petal

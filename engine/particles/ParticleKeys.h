// The keys a particle file may hold, with the type and the range of each (docs/particle-format.md).
// The reader refuses a value outside its key's range: one log line naming the file and the key, the
// key's default kept. The ranges hold everything the art generator writes, with room. Header only:
// mivo-asset-lint applies the same table.
#pragma once

#include <string_view>

#include "core/NumberRange.h"

namespace petal {

enum class ParticleValue { Real, Integer, String, Bool };

struct ParticleKey {
    const char* name;
    ParticleValue type;
    NumberRange range;  // numbers only
};

namespace particle_range {
inline constexpr NumberRange kLength{-100000, 100000};  // lengths, speeds, accelerations (layout units, seconds)
inline constexpr NumberRange kSize{0, 100000};          // particle diameters and their variances
inline constexpr NumberRange kAngle{-36000, 36000};     // degrees, degrees per second
inline constexpr NumberRange kTime{0, 3600};            // seconds
inline constexpr NumberRange kColor{0, 1};              // colour components and their variances
}  // namespace particle_range

inline constexpr ParticleKey kParticleKeys[] = {
    {"emitterType", ParticleValue::Integer, {0, 1}},
    {"maxParticles", ParticleValue::Integer, {0, 10000}},
    {"duration", ParticleValue::Real, {0, 3600, false, true}},
    {"emissionRate", ParticleValue::Real, {0, 100000}},
    {"particleLifespan", ParticleValue::Real, particle_range::kTime},
    {"particleLifespanVariance", ParticleValue::Real, particle_range::kTime},
    {"angle", ParticleValue::Real, particle_range::kAngle},
    {"angleVariance", ParticleValue::Real, particle_range::kAngle},
    {"speed", ParticleValue::Real, particle_range::kLength},
    {"speedVariance", ParticleValue::Real, particle_range::kLength},
    {"gravityx", ParticleValue::Real, particle_range::kLength},
    {"gravityy", ParticleValue::Real, particle_range::kLength},
    {"radialAcceleration", ParticleValue::Real, particle_range::kLength},
    {"radialAccelVariance", ParticleValue::Real, particle_range::kLength},
    {"tangentialAcceleration", ParticleValue::Real, particle_range::kLength},
    {"tangentialAccelVariance", ParticleValue::Real, particle_range::kLength},
    {"maxRadius", ParticleValue::Real, particle_range::kLength},
    {"maxRadiusVariance", ParticleValue::Real, particle_range::kLength},
    {"minRadius", ParticleValue::Real, particle_range::kLength},
    {"rotatePerSecond", ParticleValue::Real, particle_range::kAngle},
    {"rotatePerSecondVariance", ParticleValue::Real, particle_range::kAngle},
    {"sourcePositionVariancex", ParticleValue::Real, particle_range::kLength},
    {"sourcePositionVariancey", ParticleValue::Real, particle_range::kLength},
    {"startParticleSize", ParticleValue::Real, particle_range::kSize},
    {"startParticleSizeVariance", ParticleValue::Real, particle_range::kSize},
    {"finishParticleSize", ParticleValue::Real, {0, 100000, false, true}},
    {"finishParticleSizeVariance", ParticleValue::Real, particle_range::kSize},
    {"rotationStart", ParticleValue::Real, particle_range::kAngle},
    {"rotationStartVariance", ParticleValue::Real, particle_range::kAngle},
    {"rotationEnd", ParticleValue::Real, particle_range::kAngle},
    {"rotationEndVariance", ParticleValue::Real, particle_range::kAngle},
    {"startColorRed", ParticleValue::Real, particle_range::kColor},
    {"startColorGreen", ParticleValue::Real, particle_range::kColor},
    {"startColorBlue", ParticleValue::Real, particle_range::kColor},
    {"startColorAlpha", ParticleValue::Real, particle_range::kColor},
    {"startColorVarianceRed", ParticleValue::Real, particle_range::kColor},
    {"startColorVarianceGreen", ParticleValue::Real, particle_range::kColor},
    {"startColorVarianceBlue", ParticleValue::Real, particle_range::kColor},
    {"startColorVarianceAlpha", ParticleValue::Real, particle_range::kColor},
    {"finishColorRed", ParticleValue::Real, particle_range::kColor},
    {"finishColorGreen", ParticleValue::Real, particle_range::kColor},
    {"finishColorBlue", ParticleValue::Real, particle_range::kColor},
    {"finishColorAlpha", ParticleValue::Real, particle_range::kColor},
    {"finishColorVarianceRed", ParticleValue::Real, particle_range::kColor},
    {"finishColorVarianceGreen", ParticleValue::Real, particle_range::kColor},
    {"finishColorVarianceBlue", ParticleValue::Real, particle_range::kColor},
    {"finishColorVarianceAlpha", ParticleValue::Real, particle_range::kColor},
    {"blendAdditive", ParticleValue::Bool, {}},
    {"textureFileName", ParticleValue::String, {}},
};

// The key of that name, or null (unknown keys are ignored by the reader).
constexpr const ParticleKey* findParticleKey(std::string_view name) {
    for (const ParticleKey& k : kParticleKeys)
        if (name == k.name) return &k;
    return nullptr;
}

}  // namespace petal

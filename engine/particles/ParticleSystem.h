// Particle systems read from particle files (docs/particle-format.md). Particles live in the
// space of the emitter's parent: an emitter that moves leaves its particles where they were born.
// When the emitter's duration has passed and its last particle has died it is finished, and
// (unless turned off) removes itself from its parent.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "core/Node.h"
#include "particles/ParticleFile.h"
#include "render/Renderer.h"
#include "render/Texture.h"

namespace petal {

class ParticleSystem : public Node {
public:
    // Null and one log line for a missing or malformed file.
    static RefPtr<ParticleSystem> create(const std::string& plistFile);
    static RefPtr<ParticleSystem> createWithConfig(const ParticleConfig& config);

    bool init() override;
    bool initWithConfig(const ParticleConfig& config);

    const ParticleConfig& getConfig() const { return config_; }
    // Still emitting (its duration has not passed and it was not stopped).
    bool isActive() const { return active_; }
    // Emission over and every particle dead.
    bool isFinished() const { return !active_ && particles_.empty(); }
    size_t getParticleCount() const { return particles_.size(); }
    // Ends emission; living particles finish their lives.
    void stopSystem();
    // Starts emitting again from the beginning, dropping living particles.
    void resetSystem();

    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }

    Texture* getTexture() const { return texture_.get(); }
    void setTexture(RefPtr<Texture> texture) { texture_ = std::move(texture); }

    // Advances the simulation (called every frame while the system is in a running scene).
    void update(float dt) override;
    void onEnter() override;
    void draw(Renderer& r, const AffineTransform& nodeToWorld) override;

    struct Particle {
        Vec2 pos;         // parent space
        Vec2 origin;      // parent-space point it was emitted from
        Vec2 velocity;    // parent space, per second
        Vec2 gravity;     // parent space, per second squared
        float radialAccel, tangentialAccel;
        float angle, degreesPerSecond, radius, deltaRadius;  // radial mode, radius in parent units
        float size, deltaSize;
        float spin, deltaSpin;
        Color4F color, deltaColor;
        float timeToLive;
    };
    const std::vector<Particle>& getParticles() const { return particles_; }

private:
    void emitOne();
    float random11();  // uniform in [-1, 1]

    ParticleConfig config_;
    RefPtr<Texture> texture_;
    std::vector<Particle> particles_;
    std::vector<Quad> quads_;
    bool active_ = true;
    bool autoRemove_ = true;
    double elapsed_ = 0;
    float emitCounter_ = 0;
    std::minstd_rand rng_;
};

}  // namespace petal

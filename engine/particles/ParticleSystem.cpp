/*
 * Simulates a particle emitter and draws its living particles as one batch of textured quads.
 * Initialisation copies the configuration, seeds the generator and loads the texture, and entering
 * the scene schedules the per-frame update. An update emits, checks the duration, then ages and
 * moves the particles, so a newborn is already advanced by that frame's dt. Random choices and the
 * emitter's transform are settled at birth as start values and rates, which later updates only
 * integrate. Emission state is shared by active_, elapsed_ and emitCounter_, which are set
 * together on start, stop and reset.
 */
#include "particles/ParticleSystem.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/Log.h"
#include "render/TextureCache.h"

namespace petal {

namespace {
// Every system gets its own deterministic random sequence, so runs are reproducible.
std::atomic<unsigned> nextSeed{1};

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
}  // namespace

RefPtr<ParticleSystem> ParticleSystem::create(const std::string& plistFile) {
    std::optional<ParticleConfig> cfg = loadParticleConfig(plistFile);
    if (!cfg) return nullptr;
    return createWithConfig(*cfg);
}

RefPtr<ParticleSystem> ParticleSystem::createWithConfig(const ParticleConfig& config) {
    auto ps = makeRef<ParticleSystem>();
    return ps->initWithConfig(config) ? ps : nullptr;
}

bool ParticleSystem::init() { return initWithConfig(ParticleConfig{}); }

bool ParticleSystem::initWithConfig(const ParticleConfig& config) {
    if (!Node::init()) return false;
    config_ = config;
    // The sequence depends on the order in which systems are initialised, and initialising the
    // same system again gives it a new one.
    rng_.seed(nextSeed.fetch_add(1));
    // The max matters: a negative count cast to size_t would become a huge reservation.
    particles_.reserve(size_t(std::max(0, config_.maxParticles)));
    if (!config_.textureFile.empty()) texture_ = TextureCache::getInstance()->addImage(config_.textureFile);
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    return true;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

// With particles still alive the system is not finished yet; update goes on ageing them until the
// vector is empty.
void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = config_.duration;
    emitCounter_ = 0;
}

// The generator is not reseeded, so the new run continues the random sequence instead of repeating
// the first run.
void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
}

// Maps the generator's lowest value to -1 and its highest to 1. Each call consumes one number, so
// adding or removing a call changes every later draw of this system.
float ParticleSystem::random11() {
    return float(rng_() - rng_.min()) / float(rng_.max() - rng_.min()) * 2.0f - 1.0f;
}

void ParticleSystem::emitOne() {
    const ParticleConfig& c = config_;
    // The emitter's current placement in its parent: particles take it at birth only.
    AffineTransform toParent = getNodeToParentTransform();
    Vec2 anchorInNode = Vec2(getContentSize().width * getAnchorPoint().x, getContentSize().height * getAnchorPoint().y);
    // Square root of the determinant's size: one length factor for sizes, radii and accelerations.
    // Scales of 2 and 8 give sqrt(16) = 4; fabs keeps a mirrored emitter from producing the root
    // of a negative number.
    float scale = std::sqrt(std::fabs(toParent.a * toParent.d - toParent.b * toParent.c));

    Particle p{};
    Vec2 offset(c.posVar.x * random11(), c.posVar.y * random11());
    // The origin leaves out the random offset, because radial and tangential directions and the
    // radial-mode circle are measured from the emitter's anchor.
    p.origin = toParent.apply(anchorInNode);
    p.pos = toParent.apply(anchorInNode + offset);
    p.timeToLive = std::max(0.0f, c.life + c.lifeVar * random11());

    Color4F start{clamp01(c.startColor.r + c.startColorVar.r * random11()),
                  clamp01(c.startColor.g + c.startColorVar.g * random11()),
                  clamp01(c.startColor.b + c.startColorVar.b * random11()),
                  clamp01(c.startColor.a + c.startColorVar.a * random11())};
    Color4F end{clamp01(c.endColor.r + c.endColorVar.r * random11()), clamp01(c.endColor.g + c.endColorVar.g * random11()),
                clamp01(c.endColor.b + c.endColorVar.b * random11()),
                clamp01(c.endColor.a + c.endColorVar.a * random11())};
    p.color = start;
    // A zero lifetime would divide by zero in the rates below. Such a particle is still added, but
    // the ageing loop of the same update removes it.
    float life = p.timeToLive > 0 ? p.timeToLive : 1.0f;
    // Change per second: alpha going from 1 to 0 over a 2 second life gives -0.5.
    p.deltaColor = Color4F{(end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life,
                           (end.a - start.a) / life};

    float startSize = std::max(0.0f, c.startSize + c.startSizeVar * random11());
    p.size = startSize * scale;
    if (c.endSize == -1) {
        p.deltaSize = 0;
    } else {
        float endSize = std::max(0.0f, c.endSize + c.endSizeVar * random11());
        // Both sizes are in node units, so the scale is applied to their difference. From 16 to 4
        // over 2 seconds at scale 1 gives -6 per second.
        p.deltaSize = (endSize - startSize) * scale / life;
    }
    float startSpin = c.startSpin + c.startSpinVar * random11();
    float endSpin = c.endSpin + c.endSpinVar * random11();
    p.spin = startSpin;
    p.deltaSpin = (endSpin - startSpin) / life;

    float angle = degreesToRadians(c.angle + c.angleVar * random11());
    if (c.mode == ParticleConfig::Mode::Gravity) {
        float speed = c.speed + c.speedVar * random11();
        Vec2 v(std::cos(angle) * speed, std::sin(angle) * speed);
        p.velocity = toParent.applyVector(v);
        p.gravity = toParent.applyVector(c.gravity);
        p.radialAccel = (c.radialAccel + c.radialAccelVar * random11()) * scale;
        p.tangentialAccel = (c.tangentialAccel + c.tangentialAccelVar * random11()) * scale;
    } else {
        float startRadius = c.maxRadius + c.maxRadiusVar * random11();
        float endRadius = c.minRadius;
        p.radius = startRadius * scale;
        // The radius runs from the varied maximum to the minimum over the life: 100 to 20 in 4
        // seconds is -20 per second.
        p.deltaRadius = (endRadius - startRadius) * scale / life;
        p.angle = angle;
        // Holds radians per second, whatever the field's name says, because update adds it
        // straight to the angle, which is in radians.
        p.degreesPerSecond = degreesToRadians(c.rotatePerSecond + c.rotatePerSecondVar * random11());
        // Replaces the position set above, so posVar has no effect in radial mode.
        p.pos = p.origin + Vec2(std::cos(angle), std::sin(angle)) * p.radius;
    }
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (dt < 0) dt = 0;
    const ParticleConfig& c = config_;
    if (active_ && c.emissionRate > 0) {
        float rate = 1.0f / c.emissionRate;
        // Time is not saved up while the system is full; otherwise a long full spell would be
        // followed by a burst as soon as particles died.
        if (int(particles_.size()) < c.maxParticles) emitCounter_ += dt;
        // The remainder carries over to the next frame. At 50 per second the interval is 0.02, so
        // a counter of 0.05 emits two and keeps about 0.01.
        while (int(particles_.size()) < c.maxParticles && emitCounter_ > rate) {
            emitOne();
            emitCounter_ -= rate;
        }
    }
    if (active_) {
        elapsed_ += dt;
        // Checked after emission, so the frame that crosses the duration still emits for its whole
        // dt.
        if (c.duration != -1 && elapsed_ >= c.duration) stopSystem();
    }

    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // The last particle fills the gap, which makes removal cheap but changes the drawing
            // order. The index stays put so that the moved particle is processed too.
            particles_[i] = particles_.back();
            particles_.pop_back();
            continue;
        }
        if (c.mode == ParticleConfig::Mode::Gravity) {
            Vec2 radial = (p.pos - p.origin).normalized();
            // The outward direction turned a quarter counter-clockwise: (1, 0) becomes (0, 1).
            Vec2 tangential(-radial.y, radial.x);
            Vec2 accel = p.gravity + radial * p.radialAccel + tangential * p.tangentialAccel;
            p.velocity += accel * dt;
            p.pos += p.velocity * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            // Stops at the origin; a negative radius would put the particle on the opposite side.
            p.radius = std::max(0.0f, p.radius + p.deltaRadius * dt);
            p.pos = p.origin + Vec2(std::cos(p.angle), std::sin(p.angle)) * p.radius;
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.spin += p.deltaSpin * dt;
        ++i;
    }

    if (isFinished() && autoRemove_ && getParent()) {
        // Removal from the parent may drop the last reference, so this one keeps the object alive
        // until the block ends.
        RefPtr<ParticleSystem> keep(this);
        removeFromParent();
    }
}

void ParticleSystem::draw(Renderer& r, const AffineTransform& nodeToWorld) {
    if (!texture_ || particles_.empty()) return;
    // Particles are stored in parent space.
    AffineTransform parentToWorld = nodeToWorld * getNodeToParentTransform().invert();
    float opacity = getDisplayedOpacity() / 255.0f;
    Color3B tint = getDisplayedColor();
    // The buffer is a member so that its capacity is reused from frame to frame.
    quads_.clear();
    quads_.reserve(particles_.size());
    for (const Particle& p : particles_) {
        if (p.size <= 0) continue;
        float half = p.size * 0.5f;
        // Spin is clockwise in degrees, like node rotation.
        float rad = -degreesToRadians(p.spin);
        float cs = std::cos(rad), sn = std::sin(rad);
        const Vec2 local[4] = {Vec2(-half, -half), Vec2(half, -half), Vec2(half, half), Vec2(-half, half)};
        const Vec2 uvs[4] = {Vec2(0, 1), Vec2(1, 1), Vec2(1, 0), Vec2(0, 0)};
        Quad q;
        for (int k = 0; k < 4; ++k) {
            Vec2 rotated(local[k].x * cs - local[k].y * sn, local[k].x * sn + local[k].y * cs);
            // The corners are turned by the particle's spin in parent space, so later rotation of
            // the emitter does not turn particles already born.
            q.v[k].pos = parentToWorld.apply(p.pos + rotated);
            q.v[k].uv = uvs[k];
        }
        // Colours are integrated without limits in update and clamped only here. Opacity affects
        // alpha alone.
        q.color = Color4F{clamp01(p.color.r) * tint.r / 255.0f, clamp01(p.color.g) * tint.g / 255.0f,
                          clamp01(p.color.b) * tint.b / 255.0f, clamp01(p.color.a) * opacity};
        quads_.push_back(q);
    }
    r.drawQuads(texture_.get(), quads_.data(), quads_.size(), config_.additive ? BlendMode::Additive : BlendMode::Normal);
}

}  // namespace petal

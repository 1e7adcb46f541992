/*
 * Keeps a list of world-space particles, moves it on in steps and adds new ones over time. Update
 * hands the frame's time to Simulate, which moves the living and drops the dead before it emits,
 * so a new particle first moves in the next step. Both the burst of Play and the steady flow pass
 * through Emit, which holds the list to maxParticles. Spawn takes its random numbers from one
 * shared generator, so a draw added, removed or reordered changes every later particle.
 */
#include "platform/render/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "platform/render/RenderLists.h"
#include "platform/scene/ComponentList.h"
#include "platform/scene/Engine.h"
#include "platform/scene/TypeBuilder.h"

VELMO_REGISTER_COMPONENT(ParticleEmitter);

namespace {
constexpr EnumName kStyleNames[] = {
    {"Soft", static_cast<int>(ParticleStyle::Soft)},
    {"Flake", static_cast<int>(ParticleStyle::Flake)},
};
// A stalled frame must not pour a second of water at once.
constexpr float kMaxStep = 0.1f;
}  // namespace

std::span<const EnumName> EnumNames(ParticleStyle) {
    return kStyleNames;
}

// Gives a number from 0 up to, but not including, 1: the top 24 bits of the product fit a float
// exactly, so the largest is 16777215 / 16777216. The seed is read only while the state is 0,
// before the first draw; changing it later has no effect.
float ParticleEmitter::Random01() {
    // xorshift64*: small, fast and the same on every machine.
    if (rng == 0) rng = 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(static_cast<uint32_t>(seed));
    // These shifts would turn a state of 0 into 0 for ever. Seeding can't give 0, as the 32-bit
    // seed leaves the constant's upper half alone.
    rng ^= rng >> 12;
    rng ^= rng << 25;
    rng ^= rng >> 27;
    const uint64_t r = rng * 2685821657736338717ull;
    return static_cast<float>(r >> 40) / static_cast<float>(1ull << 24);
}

const std::vector<ParticleEmitter*>& ParticleEmitter::AllEnabled(const Engine& engine) {
    return ComponentList<ParticleEmitter>::Of(engine);
}

void ParticleEmitter::OnEnable() {
    ComponentList<ParticleEmitter>::In(GetEngine()).Join(*this);
    RenderLists::Changed();
}

void ParticleEmitter::OnDisable() {
    ComponentList<ParticleEmitter>::In(GetEngine()).Leave(*this);
    RenderLists::Changed();
}

void ParticleEmitter::Awake() {
    if (playOnAwake) Play();
}

void ParticleEmitter::Update() {
    Simulate(Time::DeltaTime());
}

// Restarts the cycle but keeps the living particles and the generator's state, so a second Play
// continues the random sequence instead of repeating it.
void ParticleEmitter::Play() {
    // Room for the most there can be, once: growing the list a particle at a
    // time reallocated it a dozen times in a burst.
    particles.reserve(static_cast<size_t>(std::max(maxParticles, 0)));
    playing = true;
    cycleTime = 0.0f;
    emitDebt = 0.0f;
    Emit(burst);
}

void ParticleEmitter::Stop() {
    playing = false;
}

// Emission goes on if the emitter is playing; only the living particles go.
void ParticleEmitter::Clear() {
    particles.clear();
}

void ParticleEmitter::Emit(int count) {
    for (int i = 0; i < count && static_cast<int>(particles.size()) < maxParticles; ++i) Spawn();
}

void ParticleEmitter::Spawn() {
    Particle p;
    const Transform& t = GetTransform();
    // Braces evaluate their values left to right, which fixes the draws as x, y, z.
    const Vector3 local{(Random01() - 0.5f) * emitBox.x, (Random01() - 0.5f) * emitBox.y,
                        (Random01() - 0.5f) * emitBox.z};
    p.position = t.TransformPoint(local);
    // A direction inside the cone around +Z, evenly over the cap.
    const float spread = Mathf::Clamp(spreadAngle, 0.0f, 180.0f) * Mathf::Deg2Rad;
    const float cosMax = std::cos(spread);
    // Equal steps of the cosine cover equal areas of a sphere; drawing the angle itself would
    // crowd particles round the axis. A spread of 90 gives cosines from 1 down to 0, half a
    // sphere.
    const float cosTheta = 1.0f - Random01() * (1.0f - cosMax);
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = Random01() * 2.0f * Mathf::PI;
    const Vector3 dir{sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta};
    const float s = speed * (1.0f + speedVariation * (Random01() * 2.0f - 1.0f));
    p.velocity = (t.Rotation() * dir) * s;
    // Variation only shortens a life: 2 seconds with 0.5 gives between 1 and 2. The floor keeps
    // the divisions by lifetime in SizeOf and ColorOf away from zero.
    p.lifetime = std::max(0.01f, lifetime * (1.0f - lifetimeVariation * Random01()));
    p.angle = Random01() * 360.0f;
    p.spin = (Random01() * 2.0f - 1.0f) * maxSpin;
    // An empty list takes no draw. With four colours a draw of 0.6 gives 2.4, hence entry 2.
    p.color =
        colors.empty()
            ? Color::White()
            : colors[std::min(colors.size() - 1,
                              static_cast<size_t>(Random01() * static_cast<float>(colors.size())))];
    p.size = startSize;
    particles.push_back(p);
}

void ParticleEmitter::Simulate(float seconds) {
    // Written this way round, the test turns away NaN as well as zero and negative steps.
    if (!(seconds > 0.0f)) return;
    seconds = std::min(seconds, kMaxStep);
    for (Particle& p : particles) {
        p.age += seconds;
        p.velocity += gravity * seconds;
        // A drag of 2 over 0.1 seconds keeps 0.8 of the velocity. The floor stops a strong drag
        // from reversing it.
        if (drag > 0.0f) p.velocity = p.velocity * std::max(0.0f, 1.0f - drag * seconds);
        p.position += p.velocity * seconds;
        p.angle += p.spin * seconds;
    }
    // Must come before Emit, so that the dead make room under maxParticles.
    std::erase_if(particles, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!playing) return;
    const float cycle = std::max(duration, 0.01f);
    float emitting = seconds;
    cycleTime += seconds;
    if (cycleTime >= cycle) {
        if (looping) {
            // Keeps the overrun, so cycles don't drift: 1.05 in a cycle of 1 goes on from 0.05.
            cycleTime = std::fmod(cycleTime, cycle);
        } else {
            // Only the part of the step before the cycle's end emits: from 0.95 to 1.05 in a cycle
            // of 1, that is 0.05 seconds.
            emitting = std::max(0.0f, seconds - (cycleTime - cycle));
            playing = false;
        }
    }
    // Carries fractions of a particle between steps. At a rate of 20 and steps of 0.016 each adds
    // 0.32, so the fourth reaches 1.28, emits one and keeps 0.28. Whole particles are paid off
    // even when Emit finds the list full, so no backlog bursts out later.
    emitDebt += std::max(rate, 0.0f) * emitting;
    const int count = static_cast<int>(emitDebt);
    emitDebt -= static_cast<float>(count);
    Emit(count);
}

// Reads the emitter's present startSize, not the particle's own size, so a changed setting shows
// on living particles at once.
float ParticleEmitter::SizeOf(const Particle& p) const {
    return Mathf::Lerp(startSize, endSize, p.age / p.lifetime);
}

Color ParticleEmitter::ColorOf(const Particle& p) const {
    Color c = p.color;
    c.a *= Mathf::Lerp(1.0f, endAlpha, p.age / p.lifetime);
    return c;
}

// Reports bad values without correcting them. The path endings match the field names given in
// Reflect, so a renamed field needs both changed.
void ParticleEmitter::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    const std::string f = jsonPath + "/fields/";
    if (rate < 0.0f) ctx.Error(f + "rate", "expected a rate of 0 or more");
    if (maxParticles < 0 || maxParticles > 100000)
        ctx.Error(f + "maxParticles", "expected 0 to 100000 particles");
    if (!(lifetime > 0.0f)) ctx.Error(f + "lifetime", "expected a lifetime above 0");
    if (lifetimeVariation < 0.0f || lifetimeVariation > 1.0f)
        ctx.Error(f + "lifetimeVariation", "expected a number from 0 to 1");
    if (speedVariation < 0.0f || speedVariation > 1.0f)
        ctx.Error(f + "speedVariation", "expected a number from 0 to 1");
    if (burst < 0) ctx.Error(f + "burst", "expected a burst of 0 or more");
}

void ParticleEmitter::Reflect(TypeBuilder<ParticleEmitter>& t) {
    t.Field("style", &ParticleEmitter::style)
        .Field("playOnAwake", &ParticleEmitter::playOnAwake)
        .Field("looping", &ParticleEmitter::looping)
        .Field("duration", &ParticleEmitter::duration)
        .Field("rate", &ParticleEmitter::rate)
        .Field("burst", &ParticleEmitter::burst)
        .Field("maxParticles", &ParticleEmitter::maxParticles)
        .Field("lifetime", &ParticleEmitter::lifetime)
        .Field("lifetimeVariation", &ParticleEmitter::lifetimeVariation)
        .Field("speed", &ParticleEmitter::speed)
        .Field("speedVariation", &ParticleEmitter::speedVariation)
        .Field("spreadAngle", &ParticleEmitter::spreadAngle)
        .Field("emitBox", &ParticleEmitter::emitBox)
        .Field("gravity", &ParticleEmitter::gravity)
        .Field("drag", &ParticleEmitter::drag)
        .Field("startSize", &ParticleEmitter::startSize)
        .Field("endSize", &ParticleEmitter::endSize)
        .Field("maxSpin", &ParticleEmitter::maxSpin)
        .Field("colors", &ParticleEmitter::colors)
        .Field("endAlpha", &ParticleEmitter::endAlpha)
        .Field("seed", &ParticleEmitter::seed)
        .Op("Play", &ParticleEmitter::Play)
        .Op("Stop", &ParticleEmitter::Stop)
        .Op("Clear", &ParticleEmitter::Clear)
        .Op("Emit", &ParticleEmitter::Emit);
}

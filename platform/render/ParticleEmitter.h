#pragma once
// Simple particles: the water running from a tap, the confetti of a won level.
// The emitter simulates its particles on the CPU in game time (they freeze
// with the time scale at 0) from a seeded generator, so a run is repeatable;
// the back end only draws the list. Particles live in world space.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

class Engine;
struct EnumName;
template <typename T>
class TypeBuilder;

enum class ParticleStyle {
    Soft,  // round, soft-edged, facing the camera (water, steam, sparkles)
    Flake  // a small square tumbling about its own axis (confetti)
};
std::span<const EnumName> EnumNames(ParticleStyle);

struct Particle {
    Vector3 position;
    Vector3 velocity;
    float age = 0.0f;
    float lifetime = 1.0f;
    float size = 0.1f;
    float angle = 0.0f;  // degrees, Flake style
    float spin = 0.0f;   // degrees per second
    Color color;
};

class ParticleEmitter : public Component {
public:
    ParticleStyle style = ParticleStyle::Soft;
    bool playOnAwake = true;
    bool looping = true;
    float duration = 1.0f;  // seconds of emission per cycle
    float rate = 20.0f;     // particles per second while emitting
    int burst = 0;          // particles at each Play()
    int maxParticles = 500;
    float lifetime = 1.0f;
    float lifetimeVariation = 0.0f;  // 0..1 of lifetime
    float speed = 1.0f;
    float speedVariation = 0.0f;  // 0..1 of speed
    float spreadAngle = 15.0f;    // degrees around the object's +Z
    Vector3 emitBox;              // particles start anywhere in this box (local metres)
    Vector3 gravity{0, -9.81f, 0};
    float drag = 0.0f;  // per second
    float startSize = 0.05f;
    float endSize = 0.05f;
    float maxSpin = 0.0f;                       // degrees per second, Flake style
    std::vector<Color> colors{Color::White()};  // each particle takes one at random
    float endAlpha = 1.0f;                      // alpha multiplier reached at the end of a life
    int seed = 1;

    void Play();
    void Stop();  // stops emitting; living particles play out
    void Clear();
    void Emit(int count);
    bool IsPlaying() const { return playing; }
    bool IsAlive() const { return playing || !particles.empty(); }
    // Moves the simulation on by `seconds` (Update does it with the frame's game time).
    void Simulate(float seconds);

    const std::vector<Particle>& Particles() const { return particles; }
    // Size and colour of a particle at its current age.
    float SizeOf(const Particle& p) const;
    Color ColorOf(const Particle& p) const;

    // Enabled emitters on active objects, in scene order. Kept as emitters are
    // enabled and disabled: no walk of the scene, no allocation. Valid until an
    // emitter is enabled or disabled.
    static const std::vector<ParticleEmitter*>& AllEnabled(const Engine& engine);

    void Awake() override;
    // Join and leave this list and the frame's (RenderLists).
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;
    static void Reflect(TypeBuilder<ParticleEmitter>& t);

private:
    float Random01();
    void Spawn();

    std::vector<Particle> particles;
    bool playing = false;
    float cycleTime = 0.0f;
    float emitDebt = 0.0f;
    uint64_t rng = 0;
};

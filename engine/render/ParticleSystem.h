#pragma once
// Camera-facing billboard particles for short effects: muzzle flashes, sparks, impacts, dust.
// A cycle lasts `duration`; it emits `rateOverTime` per second plus its bursts, and repeats when
// `looping`. Particles live in world space, fall with gravity, slow with drag, and blend from
// start to end colour and size over their life. Each system draws its own random numbers from
// `randomSeed` and the run's seed, so effects never disturb the game's sequence and runs repeat
// exactly.
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/RandomStream.h"
#include "engine/core/Vector2.h"
#include "engine/render/Particle.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/Texture.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Component.h"

namespace engine {

class ParticleSystem : public Component {
public:
    float duration = 1.0f;                 // s per cycle, > 0
    bool looping = false;
    bool playOnAwake = true;
    Vector2 startLifetime{0.4f, 0.8f};     // s, min..max
    Vector2 startSpeed{1.0f, 3.0f};        // m/s, min..max
    Vector2 startSize{0.05f, 0.15f};       // m, min..max
    float endSizeFactor = 1.0f;            // size at death over size at birth
    Color startColor = Color::white();
    Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
    float gravityModifier = 0.0f;          // times 9.81 m/s^2 downward
    float drag = 0.0f;                     // per s, fraction of speed lost
    float rateOverTime = 0.0f;             // particles per s
    std::vector<ParticleBurst> bursts;
    float shapeAngle = 25.0f;              // deg, cone half-angle around the object's +Z; 180 = sphere
    float shapeRadius = 0.0f;              // m, emission from a ball of this radius
    int maxParticles = 200;                // alive at once, >= 0
    bool additive = true;                  // adds light (flashes, sparks); false = alpha blend (dust)
    AssetRef<Texture> texture;             // none = "builtin/particle"
    int randomSeed = 1;

    void Play();
    // Stops emitting; live particles finish their life unless clear.
    void Stop(bool clear = false);
    void Clear() { particles_.clear(); }
    void Emit(int count);
    void StopEmitting() { Stop(false); }
    void StopAndClear() { Stop(true); }
    bool isPlaying() const { return playing_; }
    // Playing or still showing particles.
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    // Colour and size of a particle at its age.
    Color ColorOf(const Particle& p) const;
    float SizeOf(const Particle& p) const;

    // Advances by dt seconds (Update does this with the frame's delta time).
    void Simulate(float dt);

    static const std::vector<ParticleSystem*>& all();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    void EmitOne(float age);  // s already lived (born earlier within the step)

    std::vector<Particle> particles_;
    RandomStream random_;
    uint32_t plays_ = 0;
    bool playing_ = false;
    float cycleTime_ = 0.0f;     // s into the current cycle
    size_t nextBurst_ = 0;
};

}  // namespace engine

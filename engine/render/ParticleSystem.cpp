/*
 * Emits, moves and retires billboard particles. Play seeds the random stream, sorts the bursts and
 * restarts the cycle clock; each Update then passes the frame time to Simulate, which first ages
 * and moves the living particles and then emits what fell due. New particles go through EmitOne,
 * which enforces the cap and starts them at the age they would have reached by the end of the
 * step. Colour and size are not stored over time but derived from age on request.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"

namespace engine {

BRAWLER_RECORD(ParticleBurst, "ParticleBurst") {
    r.Field("time", &ParticleBurst::time);
    r.Field("count", &ParticleBurst::count);
}

BRAWLER_COMPONENT(ParticleSystem, Component) {
    r.Field("duration", &ParticleSystem::duration);
    r.Field("looping", &ParticleSystem::looping);
    r.Field("playOnAwake", &ParticleSystem::playOnAwake);
    r.Field("startLifetime", &ParticleSystem::startLifetime);
    r.Field("startSpeed", &ParticleSystem::startSpeed);
    r.Field("startSize", &ParticleSystem::startSize);
    r.Field("endSizeFactor", &ParticleSystem::endSizeFactor);
    r.Field("startColor", &ParticleSystem::startColor);
    r.Field("endColor", &ParticleSystem::endColor);
    r.Field("gravityModifier", &ParticleSystem::gravityModifier);
    r.Field("drag", &ParticleSystem::drag);
    r.Field("rateOverTime", &ParticleSystem::rateOverTime);
    r.Field("bursts", &ParticleSystem::bursts);
    r.Field("shapeAngle", &ParticleSystem::shapeAngle);
    r.Field("shapeRadius", &ParticleSystem::shapeRadius);
    r.Field("maxParticles", &ParticleSystem::maxParticles);
    r.Field("additive", &ParticleSystem::additive);
    r.Field("texture", &ParticleSystem::texture);
    r.Field("randomSeed", &ParticleSystem::randomSeed);
    r.Method("Play", &ParticleSystem::Play);
    // The reflected name Stop leads to StopEmitting; Stop itself takes a clear flag.
    r.Method("Stop", &ParticleSystem::StopEmitting);
    r.Method("StopAndClear", &ParticleSystem::StopAndClear);
    r.Method("Clear", &ParticleSystem::Clear);
    r.Method("Emit", &ParticleSystem::Emit);
}

namespace {
std::vector<ParticleSystem*>& registry() {
    static std::vector<ParticleSystem*> l;
    return l;
}
void unregister(ParticleSystem* p) {
    auto& l = registry();
    l.erase(std::remove(l.begin(), l.end(), p), l.end());
}
float rangeOf(RandomStream& rnd, const Vector2& r) {
    // Accepts the two ends in either order: (3, 1) draws from 1 to 3.
    float lo = std::min(r.x, r.y), hi = std::max(r.x, r.y);
    return rnd.Range(lo, hi);
}
}  // namespace

const std::vector<ParticleSystem*>& ParticleSystem::all() { return registry(); }

void ParticleSystem::Awake() {
    if (playOnAwake) Play();
}

void ParticleSystem::OnEnable() {
    if (std::find(registry().begin(), registry().end(), this) == registry().end()) registry().push_back(this);
}
void ParticleSystem::OnDisable() { unregister(this); }
void ParticleSystem::OnDestroy() { unregister(this); }

void ParticleSystem::Play() {
    // Each play draws a fresh, repeatable sequence: the same seeds and the same plays give the same
    // particles, while repeated muzzle flashes still differ from each other. The run's seed goes in
    // too, so another --seed shows other sparks and dust without drawing from the game's sequence.
    random_.InitState(static_cast<uint32_t>(randomSeed) + 7919u * plays_++ + 2654435761u * Random::seed());
    playing_ = true;
    // Simulate walks the bursts with a single index and halts at the first one not yet due, so an
    // unsorted list would hold back earlier bursts. Bursts edited later are not sorted until the
    // next Play.
    std::stable_sort(bursts.begin(), bursts.end(),
                     [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
    cycleTime_ = 0.0f;
    nextBurst_ = 0;
}

void ParticleSystem::Stop(bool clear) {
    // Without clear, living particles fly on, since Simulate moves them before it looks at this
    // flag.
    playing_ = false;
    if (clear) particles_.clear();
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) EmitOne(0.0f);
}

void ParticleSystem::EmitOne(float age) {
    if (static_cast<int>(particles_.size()) >= std::max(0, maxParticles)) return;
    Transform* t = transform();
    // Direction inside a cone around +Z: pick the angle from the axis uniformly over the cap.
    float half = Mathf::Clamp(shapeAngle, 0.0f, 180.0f) * Mathf::Deg2Rad;
    float cosMin = std::cos(half);
    // Equal steps in z cover equal areas of a sphere, whereas a uniform angle would crowd the
    // axis. A shapeAngle of 60 draws z from 0.5 to 1, and 180 covers the whole sphere.
    float z = random_.Range(cosMin, 1.0f);
    float phi = random_.Range(0.0f, 2.0f * Mathf::PI);
    // Rounding can push 1 - z * z just below zero, which would make the root NaN.
    float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
    Vector3 local(s * std::cos(phi), s * std::sin(phi), z);
    Vector3 dir = t->rotation() * local;
    Particle p;
    p.position = t->position() + (shapeRadius > 0.0f ? random_.insideUnitSphere() * shapeRadius : Vector3::zero());
    p.velocity = dir * rangeOf(random_, startSpeed);
    // The floor keeps the age fraction in ColorOf and SizeOf from dividing by zero.
    p.lifetime = std::max(0.01f, rangeOf(random_, startLifetime));
    p.size = std::max(0.0f, rangeOf(random_, startSize));
    p.rotation = random_.Range(0.0f, 360.0f);
    // Tested after the draws, so a particle that is already too old uses up the same random
    // numbers as one that is kept.
    if (age >= p.lifetime) return;
    p.age = age;
    p.position += p.velocity * age;
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    if (dt < 0.0f) dt = 0.0f;
    // Age and move what is alive.
    Vector3 gravity = Vector3::down() * (9.81f * gravityModifier);
    // Drag 2 over 0.1 s keeps 0.8 of the velocity. The clamp at 0 stops a long step from reversing
    // the motion.
    float keep = drag > 0.0f ? std::max(0.0f, 1.0f - drag * dt) : 1.0f;
    // Survivors are packed forward in place; out never passes i, so no unread particle is
    // overwritten, and order is kept.
    size_t out = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
        particles_[out++] = p;
    }
    particles_.resize(out);

    if (!playing_) return;
    // With a cycle of zero length, a looping system would never use up the remaining time and the
    // loop below would not end.
    float cycle = std::max(duration, 0.01f);
    float remaining = dt;
    while (playing_) {
        // A step stops at the end of the cycle: with a cycle of 1 s, the clock at 0.9 and dt 0.3,
        // it takes 0.1, wraps, then takes 0.2.
        float step = std::min(remaining, cycle - cycleTime_);
        cycleTime_ += step;
        remaining -= step;
        while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= cycleTime_) {
            float late = cycleTime_ - bursts[nextBurst_].time;  // born part-way through the step
            for (int i = 0; i < bursts[nextBurst_].count; ++i) EmitOne(late);
            ++nextBurst_;
        }
        if (rateOverTime > 0.0f) {
            // Count from the cycle's clock rather than summing fractions, which drift.
            auto due = [&](double t) { return static_cast<long>(std::floor(rateOverTime * t + 1e-4)); };
            // At rate 10, going from 0.25 to 0.45 gives 4 - 2 = 2 particles. The small nudge lifts
            // products that rounding left just under a whole number.
            long n = due(cycleTime_) - due(cycleTime_ - step);
            // Ages sit mid-slot across the step, so two particles in 0.2 s start at 0.05 and 0.15
            // and do not clump.
            for (long i = 0; i < n; ++i) EmitOne(step * (static_cast<float>(i) + 0.5f) / static_cast<float>(n));
        }
        if (cycleTime_ < cycle) break;
        if (!looping) {
            playing_ = false;
            break;
        }
        cycleTime_ = 0.0f;
        nextBurst_ = 0;
        // When the step lands exactly on the cycle's end, bursts at time 0 wait for the next call.
        if (remaining <= 0.0f) break;
    }
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

Color ParticleSystem::ColorOf(const Particle& p) const {
    return Color::Lerp(startColor, endColor, p.lifetime > 0 ? p.age / p.lifetime : 1.0f);
}

float ParticleSystem::SizeOf(const Particle& p) const {
    float t = p.lifetime > 0 ? Mathf::Clamp01(p.age / p.lifetime) : 1.0f;
    // The end factor scales the birth size: 0.2 m with a factor of 0 is 0.1 m at half life.
    return p.size * Mathf::Lerp(1.0f, endSizeFactor, t);
}

}  // namespace engine

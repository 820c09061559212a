/*
 * Gathers a scene's state into one byte string and reduces it to 16 hex digits, so that two runs
 * can be compared by a short text. Hash uses the full dump, while FrameHash packs names, flags and
 * transforms itself and adds the dump on some frames. Both append the randomness last, judged
 * against the state MarkSeeded stored, so that call belongs after seeding and before anything
 * draws.
 */
#include "app/RunState.h"

#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/core/Random.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/SceneModule.h"

using namespace engine;

namespace {

Random::State g_seeded;

template <class T>
void Append(std::string& bytes, const T& value) {
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes.append(raw, sizeof(T));
}

}  // namespace

void RunState::MarkSeeded() { g_seeded = Random::GetState(); }

namespace {

// The randomness no field holds; see the header.
void AppendRandomness(std::string& bytes, const Scene& scene) {
    // Only once drawn from: a run without randomness is the same run whatever the seed.
    const Random::State now = Random::GetState();
    if (!(now == g_seeded)) {
        bytes += "|random";
        for (uint32_t word : now.s) Append(bytes, word);
    }
    for (const ParticleSystem* effect : ParticleSystem::all()) {
        if (!effect->gameObject() || effect->gameObject()->scene() != &scene) continue;
        bytes += "|particles " + effect->gameObject()->transform()->Path();
        for (const Particle& p : effect->particles()) {
            Append(bytes, p.position.x), Append(bytes, p.position.y), Append(bytes, p.position.z);
            Append(bytes, p.age), Append(bytes, p.lifetime), Append(bytes, p.size);
        }
    }
}

std::string Hex(const std::string& bytes) {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(SceneDump::Hash(bytes)));
    return hex;
}

}  // namespace

std::string RunState::Hash(const Scene& scene) {
    std::string bytes = SceneDump::ToJson(scene).dump();
    AppendRandomness(bytes, scene);
    return Hex(bytes);
}

std::string RunState::FrameHash(const Scene& scene, uint64_t frame) {
    std::string bytes = scene.name();
    // Frame 0 is included, then 30, 60 and so on. Recording and replay have to pass the same
    // numbering, or the dump lands in different frames and the hashes differ.
    if (frame % kFieldsEvery == 0) bytes += SceneDump::ToJson(scene).dump();
    for (GameObject* go : scene.ObjectsInOrder(true)) {
        if (go->hideAndDontSave) continue;
        bytes += go->name();
        bytes += go->activeSelf() ? '+' : '-';
        const Vector3 p = go->transform()->position();
        const Quaternion q = go->transform()->rotation();
        Append(bytes, p.x), Append(bytes, p.y), Append(bytes, p.z);
        Append(bytes, q.x), Append(bytes, q.y), Append(bytes, q.z), Append(bytes, q.w);
        // Destroyed is tested first, so such a component gets its own mark whatever its enabled
        // flag says.
        for (auto& c : go->components()) bytes += c->life().destroyed ? 'x' : c->enabled() ? 'e' : 'd';
    }
    AppendRandomness(bytes, scene);
    return Hex(bytes);
}

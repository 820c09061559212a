#pragma once
// The short-lived templates the game spawns: particle effects (punch spark, muzzle flashes,
// bullet impact, player hit, dust), the bullet hole decal, casings, bullets and the weapon an
// enemy drops. Each entry is a prefab; values that belong to game components not built yet
// (bullet speed and kind, casing kick, lifetimes) go to effects/effects.json.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tools/meshkit/ContentWriter.h"

namespace effects {

class EffectLibrary {
public:
    static constexpr const char* kMaterial = "effects/effect.material.json";
    static constexpr const char* kTracerMaterial = "effects/tracer.material.json";

    // Writes every effect, its meshes and the values file; returns the triangles written.
    size_t WriteAll(meshkit::ContentWriter& w);
    // Content paths of the prefabs written, in writing order.
    const std::vector<std::string>& prefabs() const { return prefabs_; }

private:
    void Prefab(meshkit::ContentWriter& w, const std::string& name, const nlohmann::json& doc);
    std::vector<std::string> prefabs_;
};

}  // namespace effects

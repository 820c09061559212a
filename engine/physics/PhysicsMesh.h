#pragma once
// Triangle data for a mesh collider: positions in the object's own space and three indices per
// triangle. A render mesh feeds one of these; meshes are shared between colliders.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Vector3.h"

namespace engine {

struct PhysicsMesh {
    std::string name;                 // for diagnostics
    std::vector<Vector3> positions;   // m, object space
    std::vector<uint32_t> indices;    // three per triangle, into positions

    size_t triangleCount() const { return indices.size() / 3; }
    // Empty string when the data is usable, else the reason.
    std::string Validate() const {
        if (positions.empty()) return "no vertices";
        if (indices.size() < 3 || indices.size() % 3 != 0) return "index count is not a positive multiple of 3";
        for (uint32_t i : indices)
            if (i >= positions.size()) return "index " + std::to_string(i) + " is past the last vertex";
        return {};
    }
};

}  // namespace engine

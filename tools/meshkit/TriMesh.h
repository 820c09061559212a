#pragma once
// Indexed triangle geometry as the generators build it, before it becomes a content file.
// Triangles face the side their normals point to (the renderer's front-face rule).
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector3.h"

namespace meshkit {

class TriMesh {
public:
    struct Skin {
        std::array<uint16_t, 4> bone{0, 0, 0, 0};  // skeleton bone indices
        std::array<float, 4> weight{1, 0, 0, 0};   // 0..1, summing to 1
    };

    std::vector<engine::Vector3> positions;  // m
    std::vector<engine::Vector3> normals;    // unit, one per position
    std::vector<engine::Color> colors;       // linear 0..1, one per position
    std::vector<uint16_t> owners;            // per position: the bone of the shape that made it
    std::vector<uint32_t> indices;           // three per triangle
    std::vector<Skin> skin;                  // per position once skinned

    size_t triangleCount() const { return indices.size() / 3; }
    size_t vertexCount() const { return positions.size(); }
    // Appends another mesh's streams (the other's optional streams must match this one's).
    void Append(const TriMesh& other);
};

}  // namespace meshkit

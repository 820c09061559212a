#pragma once
// Up to four bones moving one vertex of a skinned mesh.
#include <array>
#include <cstdint>

namespace engine {

struct BoneWeight {
    std::array<uint16_t, 4> boneIndex{0, 0, 0, 0};  // into SkinnedMeshRenderer::bones and Mesh::bindposes
    std::array<float, 4> weight{1, 0, 0, 0};         // 0..1 each, summing to 1
};

}  // namespace engine

#pragma once
// A run of triangles that share one texture and one projection: one draw call.
#include <cstdint>
#include <memory>

#include "engine/core/Matrix4x4.h"

namespace engine {

class Texture;

struct UIBatch {
    std::shared_ptr<Texture> texture;  // sprite atlas, glyph atlas or the white texture
    Matrix4x4 viewProjection;          // surface space to clip space
    bool worldSpace = false;           // depth-tested against the scene (world canvases)
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

}  // namespace engine

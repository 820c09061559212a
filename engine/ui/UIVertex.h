#pragma once
// One corner of a user-interface triangle as the batch renderer uploads it.
#include <cstdint>

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {

struct UIVertex {
    Vector3 position;    // surface space: screen px (screen canvases) or world m
    Vector2 uv;          // 0..1 in the batch's texture, origin bottom-left
    uint32_t color = 0;  // RGBA8, red in the lowest byte, straight (not premultiplied) alpha
};

}  // namespace engine

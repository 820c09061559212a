#pragma once
// What a graphic needs to write its triangles into the frame's draw list.
#include "engine/core/Color.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Rect.h"

namespace engine {

class UIDrawList;

struct UIMeshContext {
    UIDrawList* list = nullptr;
    Rect rect;                        // the element's rectangle in its own space
    Matrix4x4 toSurface;              // its own space to surface space
    Matrix4x4 viewProjection;         // surface space to clip space
    bool worldSpace = false;
    float alpha = 1.0f;               // 0..1, the inherited canvas group alpha
    float pixelsPerUnit = 1.0f;       // screen (or glyph) pixels per local unit, for text rasters
};

}  // namespace engine

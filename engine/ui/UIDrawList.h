#pragma once
// The user interface of one frame as triangles in batches, built on the CPU (so it can be
// inspected headless) and handed to the renderer backend as it is.
#include <memory>
#include <vector>

#include "engine/core/Color.h"
#include "engine/ui/UIBatch.h"
#include "engine/ui/UIVertex.h"

namespace engine {

class UIDrawList {
public:
    std::vector<UIVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<UIBatch> batches;

    void Clear();
    // Triangles added after this use the texture and projection; a change starts a new batch.
    void SetState(const std::shared_ptr<Texture>& texture, const Matrix4x4& viewProjection, bool worldSpace);
    uint32_t AddVertex(const Vector3& position, const Vector2& uv, uint32_t color);
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
    // Corners lower-left, upper-left, upper-right, lower-right.
    void AddQuad(const Vector3 p[4], const Vector2 uv[4], uint32_t color);

    static uint32_t PackColor(const Color& c);
    size_t triangleCount() const { return indices.size() / 3; }

private:
    UIBatch* current();
};

}  // namespace engine

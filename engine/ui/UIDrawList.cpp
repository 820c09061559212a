/*
 * Gathers triangles into shared vertex and index arrays, with batches marking consecutive index
 * ranges. SetState picks the batch, and triangles added afterwards extend the last one, so the
 * order of calls is the order of drawing.
 */
#include "engine/ui/UIDrawList.h"

#include "engine/render/Texture.h"

namespace engine {

void UIDrawList::Clear() {
    vertices.clear();
    indices.clear();
    batches.clear();
}

void UIDrawList::SetState(const std::shared_ptr<Texture>& texture, const Matrix4x4& viewProjection, bool worldSpace) {
    if (!batches.empty()) {
        UIBatch& b = batches.back();
        if (b.texture == texture && b.worldSpace == worldSpace && b.viewProjection == viewProjection) return;
        // Nothing was drawn under the last state, so its batch is reused; firstIndex is still
        // right because no index was added since.
        if (b.indexCount == 0) {
            b.texture = texture, b.viewProjection = viewProjection, b.worldSpace = worldSpace;
            return;
        }
    }
    UIBatch b;
    b.texture = texture;
    b.viewProjection = viewProjection;
    b.worldSpace = worldSpace;
    b.firstIndex = static_cast<uint32_t>(indices.size());
    batches.push_back(std::move(b));
}

// Triangles added before any SetState get a batch with no texture and an identity projection.
UIBatch* UIDrawList::current() {
    if (batches.empty()) SetState(nullptr, Matrix4x4::identity(), false);
    return &batches.back();
}

uint32_t UIDrawList::AddVertex(const Vector3& position, const Vector2& uv, uint32_t color) {
    vertices.push_back(UIVertex{position, uv, color});
    return static_cast<uint32_t>(vertices.size() - 1);
}

void UIDrawList::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
    UIBatch* batch = current();
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
    batch->indexCount += 3;
}

void UIDrawList::AddQuad(const Vector3 p[4], const Vector2 uv[4], uint32_t color) {
    uint32_t i0 = AddVertex(p[0], uv[0], color);
    AddVertex(p[1], uv[1], color);
    AddVertex(p[2], uv[2], color);
    AddVertex(p[3], uv[3], color);
    // With i0 = 8 the quad's indices are 8, 9, 10 and 8, 10, 11, sharing the diagonal.
    AddTriangle(i0, i0 + 1, i0 + 2);
    AddTriangle(i0, i0 + 2, i0 + 3);
}

// Bytes 255, 0, 0, 255 pack to 0xFF0000FF.
uint32_t UIDrawList::PackColor(const Color& c) {
    return static_cast<uint32_t>(Color::ToByte(c.r)) | (static_cast<uint32_t>(Color::ToByte(c.g)) << 8) |
           (static_cast<uint32_t>(Color::ToByte(c.b)) << 16) | (static_cast<uint32_t>(Color::ToByte(c.a)) << 24);
}

}  // namespace engine

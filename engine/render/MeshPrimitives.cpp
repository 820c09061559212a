/*
 * Builds the cube, plane, quad and sphere as new Mesh objects with one submesh each. The flat
 * shapes pass their corners to a shared helper that appends one face at a time, while the sphere
 * lays out a grid of rings and joins it itself. Both compare a computed normal with the outward
 * direction to settle the winding. Bounds come last, once the vertices are in place.
 */
#include "engine/render/MeshPrimitives.h"

#include "engine/core/Mathf.h"

namespace engine {
namespace {

// Adds a four-corner face, choosing the winding so its front is on the side `outward` points to.
void addQuad(Mesh& m, const Vector3 (&p)[4], const Vector3& outward, const Vector2 (&uv)[4]) {
    // Read before the pushes, so the indices point at this face's own corners: with 8 vertices
    // present, base is 8 and the triangles are 8, 9, 10 and 8, 10, 11, or their mirror. Submesh 0
    // must already exist.
    uint32_t base = static_cast<uint32_t>(m.vertices.size());
    for (int i = 0; i < 4; ++i) {
        m.vertices.push_back(p[i]);
        m.normals.push_back(outward);
        m.uv.push_back(uv[i]);
    }
    Vector3 n = Vector3::Cross(p[1] - p[0], p[2] - p[0]);
    auto& tris = m.submeshes[0];
    if (Vector3::Dot(n, outward) >= 0.0f) {
        tris.insert(tris.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    } else {
        tris.insert(tris.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }
}

}  // namespace

std::shared_ptr<Mesh> MeshPrimitives::Cube(float size) {
    auto m = std::make_shared<Mesh>();
    m->name = "Cube";
    m->submeshes.resize(1);
    float h = size * 0.5f;
    const Vector3 axes[3] = {Vector3::right(), Vector3::up(), Vector3::forward()};
    const Vector2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int a = 0; a < 3; ++a) {
        Vector3 n = axes[a], u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
        for (float sign : {1.0f, -1.0f}) {
            Vector3 c = n * (h * sign);
            // One corner order serves both sides of an axis, so its winding suits only one of
            // them. At +X the cross product points to -X and addQuad swaps the indices; at -X it
            // keeps them.
            Vector3 p[4] = {c - u * h - v * h, c - u * h + v * h, c + u * h + v * h, c + u * h - v * h};
            addQuad(*m, p, n * sign, uv);
        }
    }
    m->RecalculateBounds();
    return m;
}

std::shared_ptr<Mesh> MeshPrimitives::Plane(float size, int cells) {
    auto m = std::make_shared<Mesh>();
    m->name = "Plane";
    m->submeshes.resize(1);
    // Keeps the divisions below away from zero.
    cells = cells < 1 ? 1 : cells;
    float step = size / static_cast<float>(cells), h = size * 0.5f;
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            // With size 10 and 10 cells, the first cell runs from -5 to -4 and takes 0 to 0.1 of
            // the texture. Neighbouring cells do not share vertices.
            float x0 = -h + step * static_cast<float>(x), z0 = -h + step * static_cast<float>(z);
            Vector3 p[4] = {{x0, 0, z0}, {x0, 0, z0 + step}, {x0 + step, 0, z0 + step}, {x0 + step, 0, z0}};
            float u0 = static_cast<float>(x) / static_cast<float>(cells), v0 = static_cast<float>(z) / static_cast<float>(cells);
            float d = 1.0f / static_cast<float>(cells);
            const Vector2 uv[4] = {{u0, v0}, {u0, v0 + d}, {u0 + d, v0 + d}, {u0 + d, v0}};
            addQuad(*m, p, Vector3::up(), uv);
        }
    m->RecalculateBounds();
    return m;
}

std::shared_ptr<Mesh> MeshPrimitives::Quad(float size) {
    auto m = std::make_shared<Mesh>();
    m->name = "Quad";
    m->submeshes.resize(1);
    float h = size * 0.5f;
    Vector3 p[4] = {{-h, -h, 0}, {-h, h, 0}, {h, h, 0}, {h, -h, 0}};
    const Vector2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    addQuad(*m, p, Vector3::back(), uv);
    m->RecalculateBounds();
    return m;
}

std::shared_ptr<Mesh> MeshPrimitives::Sphere(float radius, int segments) {
    auto m = std::make_shared<Mesh>();
    m->name = "Sphere";
    m->submeshes.resize(1);
    segments = segments < 4 ? 4 : segments;
    int rings = segments / 2;
    for (int r = 0; r <= rings; ++r) {
        float theta = Mathf::PI * static_cast<float>(r) / static_cast<float>(rings);
        // Runs one past the last segment: the closing column repeats the first one's positions but
        // has u = 1, so the texture does not run backwards across the seam.
        for (int s = 0; s <= segments; ++s) {
            float phi = 2.0f * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
            Vector3 n(std::sin(theta) * std::cos(phi), -std::cos(theta), std::sin(theta) * std::sin(phi));
            m->vertices.push_back(n * radius);
            m->normals.push_back(n);
            m->uv.push_back({static_cast<float>(s) / static_cast<float>(segments),
                             static_cast<float>(r) / static_cast<float>(rings)});
        }
    }
    auto& tris = m->submeshes[0];
    uint32_t row = static_cast<uint32_t>(segments + 1);
    for (uint32_t r = 0; r < static_cast<uint32_t>(rings); ++r)
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            uint32_t a = r * row + s, b = a + row, c = b + 1, d = a + 1;
            uint32_t quad[2][3] = {{a, b, c}, {a, c, d}};
            for (auto& t : quad) {
                Vector3 pa = m->vertices[t[0]], pb = m->vertices[t[1]], pc = m->vertices[t[2]];
                Vector3 n = Vector3::Cross(pb - pa, pc - pa);
                // At the bottom pole a and d coincide, at the top b and c do, so one triangle of
                // each such cell has no area.
                if (n.sqrMagnitude() < 1e-12f) continue;  // pole slivers
                // The sphere is centred on the origin, so the sum of the corners points outward.
                if (Vector3::Dot(n, pa + pb + pc) >= 0.0f) tris.insert(tris.end(), {t[0], t[1], t[2]});
                else tris.insert(tris.end(), {t[0], t[2], t[1]});
            }
        }
    m->RecalculateBounds();
    return m;
}

}  // namespace engine

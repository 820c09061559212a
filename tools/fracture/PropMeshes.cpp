/*
 * Builds the vertex, normal, UV and index streams of three solids. Flat faces that meet at an edge
 * do not share vertices, so each keeps its own hard normal. Triangle order is settled by testing a
 * cross product against the outward direction and reversing the order when they disagree. Box and
 * the barrier's long faces go through Quad, the rest writes to submesh 0 directly, and bounds are
 * computed last.
 */
#include "tools/fracture/PropMeshes.h"

#include <cmath>

namespace tools {
namespace {
using engine::Vector2;
using engine::Vector3;

// A flat quad a, b, c, d (in order around its rim); the winding is chosen so its front faces
// `outward`.
void Quad(FractureMesh& m, int sub, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 outward, Vector2 uvScale) {
    // On a box's underside b - a is (2hx, 0, 0) and c - a is (2hx, 0, 2hz), so the cross product
    // points down, agrees with outward and nothing is swapped. The top passes the same corner
    // order and is swapped, which reverses the rim but keeps the a-c diagonal.
    if (Vector3::Dot(Vector3::Cross(b - a, c - a), outward) < 0.0f) {
        std::swap(b, d);
    }
    int base = static_cast<int>(m.vertices.size());
    Vector3 corners[4] = {a, b, c, d};
    Vector2 uvs[4] = {{0, 0}, {uvScale.x, 0}, {uvScale.x, uvScale.y}, {0, uvScale.y}};
    // outward may have any non-zero length: Barrier passes an edge-sized vector, and normalising
    // here keeps the stored normals unit length.
    Vector3 n = outward.normalized();
    for (int k = 0; k < 4; ++k) {
        m.vertices.push_back(corners[k]);
        m.normals.push_back(n);
        m.uv.push_back(uvs[k]);
    }
    if (m.submeshes.size() <= static_cast<size_t>(sub)) m.submeshes.resize(static_cast<size_t>(sub) + 1);
    auto& t = m.submeshes[static_cast<size_t>(sub)];
    t.insert(t.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}
}  // namespace

std::shared_ptr<FractureMesh> PropMeshes::Box(const char* name, float sx, float sy, float sz, bool onGround) {
    auto m = std::make_shared<FractureMesh>();
    m->name = name;
    float hx = sx * 0.5f, hz = sz * 0.5f;
    float y0 = onGround ? 0.0f : -sy * 0.5f, y1 = y0 + sy;
    // Corner i + 4 lies above corner i. A face may name its corners in either direction, but they
    // must follow its rim, or its two triangles would overlap.
    Vector3 p[8] = {{-hx, y0, -hz}, {hx, y0, -hz}, {hx, y0, hz}, {-hx, y0, hz},
                    {-hx, y1, -hz}, {hx, y1, -hz}, {hx, y1, hz}, {-hx, y1, hz}};
    Quad(*m, 0, p[0], p[1], p[2], p[3], Vector3::down(), {1, 1});
    Quad(*m, 0, p[4], p[5], p[6], p[7], Vector3::up(), {1, 1});
    Quad(*m, 0, p[0], p[1], p[5], p[4], Vector3::back(), {1, 1});
    Quad(*m, 0, p[3], p[2], p[6], p[7], Vector3::forward(), {1, 1});
    Quad(*m, 0, p[0], p[3], p[7], p[4], Vector3::left(), {1, 1});
    Quad(*m, 0, p[1], p[2], p[6], p[5], Vector3::right(), {1, 1});
    m->RecalculateBounds();
    return m;
}

std::shared_ptr<FractureMesh> PropMeshes::Cylinder(const char* name, float radius, float height, int segments) {
    auto m = std::make_shared<FractureMesh>();
    m->name = name;
    // The code below appends to submesh 0 without Quad, so it has to exist first.
    m->submeshes.resize(1);
    constexpr float kTau = 6.28318530718f;
    // Sides: a ring of quads, normals pointing straight out from the axis.
    for (int s = 0; s < segments; ++s) {
        float a0 = kTau * s / segments, a1 = kTau * (s + 1) / segments;
        Vector3 d0(std::cos(a0), 0, std::sin(a0)), d1(std::cos(a1), 0, std::sin(a1));
        // Neighbouring quads repeat the two corners on their common edge. Equal normals there keep
        // the shading smooth, while the last quad can end at u = 1 where the first begins at u =
        // 0.
        int base = static_cast<int>(m->vertices.size());
        Vector3 corners[4] = {d0 * radius, d1 * radius, d1 * radius + Vector3(0, height, 0), d0 * radius + Vector3(0, height, 0)};
        Vector3 normals[4] = {d0, d1, d1, d0};
        float u0 = static_cast<float>(s) / segments, u1 = static_cast<float>(s + 1) / segments;
        Vector2 uvs[4] = {{u0, 0}, {u1, 0}, {u1, 1}, {u0, 1}};
        for (int k = 0; k < 4; ++k) {
            m->vertices.push_back(corners[k]);
            m->normals.push_back(normals[k]);
            m->uv.push_back(uvs[k]);
        }
        // Cross(d1 - d0, up) points outward for counter-clockwise angles seen from above.
        bool flip = Vector3::Dot(Vector3::Cross(corners[1] - corners[0], corners[2] - corners[0]), d0 + d1) < 0.0f;
        // With segments = 4 and s = 0 the cross product is (-rh, 0, -rh) for radius r and height
        // h, against d0 + d1 = (1, 0, 1), so flip is true and the second index order applies.
        auto& t = m->submeshes[0];
        if (!flip)
            t.insert(t.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        else
            t.insert(t.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }
    // Lids: fans around their centres.
    for (int lid = 0; lid < 2; ++lid) {
        float y = lid == 0 ? 0.0f : height;
        Vector3 n = lid == 0 ? Vector3::down() : Vector3::up();
        int centre = static_cast<int>(m->vertices.size());
        m->vertices.push_back({0, y, 0});
        m->normals.push_back(n);
        m->uv.push_back({0.5f, 0.5f});
        for (int s = 0; s < segments; ++s) {
            float a = kTau * s / segments;
            m->vertices.push_back({radius * std::cos(a), y, radius * std::sin(a)});
            m->normals.push_back(n);
            m->uv.push_back({0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});  // lids map the whole texture
        }
        auto& t = m->submeshes[0];
        for (int s = 0; s < segments; ++s) {
            // Rim vertices follow the centre, and the modulo joins the last to the first: with 8
            // segments, s = 7 gives centre + 8 and centre + 1.
            int a = centre + 1 + s, b = centre + 1 + (s + 1) % segments;
            Vector3 c = Vector3::Cross(m->vertices[static_cast<size_t>(a)] - m->vertices[static_cast<size_t>(centre)],
                                       m->vertices[static_cast<size_t>(b)] - m->vertices[static_cast<size_t>(centre)]);
            if (Vector3::Dot(c, n) > 0.0f)
                t.insert(t.end(), {centre, a, b});
            else
                t.insert(t.end(), {centre, b, a});
        }
    }
    m->RecalculateBounds();
    return m;
}

std::shared_ptr<FractureMesh> PropMeshes::Barrier(const char* name, float length) {
    auto m = std::make_shared<FractureMesh>();
    m->name = name;
    // Half profile (x >= 0) from the ground up; mirrored for the other side. Convex: the slope only
    // steepens towards the top.
    const Vector2 half[] = {{0.305f, 0.0f}, {0.305f, 0.075f}, {0.10f, 0.78f}, {0.07f, 0.81f}};
    std::vector<Vector2> ring;
    for (const Vector2& p : half) ring.push_back(p);
    // Walking the half profile backwards with x negated gives eight corners in one continuous
    // turn; the edge from the last to the first is the base.
    for (int k = 3; k >= 0; --k) ring.push_back({-half[k].x, half[k].y});
    float hz = length * 0.5f;
    // The long faces, one quad per profile edge.
    for (size_t k = 0; k < ring.size(); ++k) {
        Vector2 a = ring[k], b = ring[(k + 1) % ring.size()];
        Vector2 mid = (a + b) * 0.5f;
        Vector2 edge = b - a;
        // The slope from (0.305, 0.075) to (0.10, 0.78) has the edge (-0.205, 0.705), which gives
        // (0.705, 0.205): right and slightly up.
        Vector3 outward(edge.y, -edge.x, 0);
        // The ring runs counter-clockwise seen from +z, so (edge.y, -edge.x) points out; check
        // against the profile's centre to be sure.
        if (Vector3::Dot(outward, Vector3(mid.x, mid.y - 0.4f, 0)) < 0.0f) outward = -outward;
        Quad(*m, 0, {a.x, a.y, -hz}, {b.x, b.y, -hz}, {b.x, b.y, hz}, {a.x, a.y, hz}, outward, {length, edge.magnitude()});
    }
    // End faces: fans from the profile's first corner.
    for (int end = 0; end < 2; ++end) {
        float z = end == 0 ? -hz : hz;
        Vector3 n = end == 0 ? Vector3::back() : Vector3::forward();
        int base = static_cast<int>(m->vertices.size());
        for (const Vector2& p : ring) {
            m->vertices.push_back({p.x, p.y, z});
            m->normals.push_back(n);
            m->uv.push_back({p.x + 0.5f, p.y});
        }
        // Submesh 0 exists by now because Quad created it for the long faces, so the ends have to
        // come after them.
        auto& t = m->submeshes[0];
        // Eight corners give six triangles, k = 1 to 6. A fan from one corner covers the outline
        // exactly because it is convex.
        for (size_t k = 1; k + 1 < ring.size(); ++k) {
            int a = base, b = base + static_cast<int>(k), c = base + static_cast<int>(k) + 1;
            Vector3 cr = Vector3::Cross(m->vertices[static_cast<size_t>(b)] - m->vertices[static_cast<size_t>(a)],
                                        m->vertices[static_cast<size_t>(c)] - m->vertices[static_cast<size_t>(a)]);
            if (Vector3::Dot(cr, n) > 0.0f)
                t.insert(t.end(), {a, b, c});
            else
                t.insert(t.end(), {a, c, b});
        }
    }
    m->RecalculateBounds();
    return m;
}

}  // namespace tools

/*
 * Builds triangle meshes from convex pieces and turned shapes. Block, Box and the end caps of
 * Lathe all break down into Polygon calls, while the curved bands of Lathe add their vertices and
 * triangles directly. Callers pass points in the piece's own axes, and the current frame is
 * applied once, just before Vertex stores them. Direction is settled per face from a point inside
 * the piece or from the band's normals, so corner order needs no care beyond going around the
 * face.
 */
#include "tools/meshkit/MeshBuilder.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"

namespace meshkit {

using engine::Color;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

// Expects a point and normal already taken through the frame. Pushing to all three arrays together
// keeps them the same length, so one index serves them all.
uint32_t MeshBuilder::Vertex(const Vector3& p, const Vector3& n, const Color& c) {
    mesh.positions.push_back(p);
    mesh.normals.push_back(n);
    mesh.colors.push_back(c);
    return static_cast<uint32_t>(mesh.positions.size() - 1);
}

void MeshBuilder::Polygon(const std::vector<Vector3>& ring, const Vector3& inside, const Color& c) {
    if (ring.size() < 3) return;
    std::vector<Vector3> pts;
    pts.reserve(ring.size());
    for (const auto& p : ring) pts.push_back(frame.Point(p));
    // Newell's normal copes with slightly non-planar corners.
    Vector3 n = Vector3::zero(), centroid = Vector3::zero();
    // The sum points along the face normal, and for a flat polygon its length is twice the area.
    // The unit square (0,0,0), (1,0,0), (1,0,1), (0,0,1) gives (0,-2,0).
    for (size_t i = 0; i < pts.size(); ++i) {
        const Vector3& a = pts[i];
        const Vector3& b = pts[(i + 1) % pts.size()];
        n += Vector3((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
        centroid += a;
    }
    centroid /= static_cast<float>(pts.size());
    float len = n.magnitude();
    // Corners that coincide or lie on one line leave no direction to normalise, so the face is
    // dropped before the division.
    if (len < 1e-12f) return;
    n /= len;
    // The inside point goes through the frame too, as the corners already have. Reversing the
    // corners and negating the normal together keeps the two consistent.
    if (Vector3::Dot(n, centroid - frame.Point(inside)) < 0.0f) {
        std::reverse(pts.begin(), pts.end());
        n = -n;
    }
    std::vector<uint32_t> ids;
    for (const auto& p : pts) ids.push_back(Vertex(p, n, c));
    // A fan from the first corner, so n corners give n - 2 triangles: a quad becomes 0,1,2 and
    // 0,2,3. This covers the face properly only if it is convex.
    for (size_t i = 1; i + 1 < ids.size(); ++i) {
        uint32_t a = ids[0], b = ids[i], d = ids[i + 1];
        // Newell's normal and the cross product of the fan agree in sign for this winding; the
        // renderer wants cross(b - a, c - a) along the outward normal.
        Vector3 cr = Vector3::Cross(mesh.positions[b] - mesh.positions[a], mesh.positions[d] - mesh.positions[a]);
        if (Vector3::Dot(cr, n) >= 0.0f) mesh.indices.insert(mesh.indices.end(), {a, b, d});
        else mesh.indices.insert(mesh.indices.end(), {a, d, b});
    }
}

void MeshBuilder::Block(const std::array<Vector3, 8>& k, const Color& c) {
    Vector3 inside = Vector3::zero();
    for (const auto& p : k) inside += p;
    // The average of the corners lies within a convex block, which is all Polygon needs to turn
    // each face outward.
    inside /= 8.0f;
    Polygon({k[0], k[1], k[2], k[3]}, inside, c);  // bottom
    Polygon({k[4], k[5], k[6], k[7]}, inside, c);  // top
    Polygon({k[0], k[1], k[5], k[4]}, inside, c);  // back (-z)
    Polygon({k[3], k[2], k[6], k[7]}, inside, c);  // front (+z)
    Polygon({k[0], k[3], k[7], k[4]}, inside, c);  // left
    Polygon({k[1], k[2], k[6], k[5]}, inside, c);  // right
}

void MeshBuilder::Box(const Vector3& centre, const Vector3& half, const Color& c, float bevel) {
    Box(centre, half, Quaternion::identity(), c, bevel);
}

void MeshBuilder::Box(const Vector3& centre, const Vector3& half, const Quaternion& rotation, const Color& c,
                      float bevel) {
    // Keeping the bevel under the smallest half size leaves every main face some width. Half sizes
    // of 0.01, 0.02 and 0.5 with a bevel of 0.02 give 0.0095.
    const float b = std::clamp(bevel, 0.0f, 0.95f * std::min({half.x, half.y, half.z}));
    auto at = [&](const Vector3& local) { return centre + rotation * local; };
    if (b <= 0.0f) {
        std::array<Vector3, 8> k;
        const float sx[4] = {-1, 1, 1, -1}, sz[4] = {-1, -1, 1, 1};
        for (int i = 0; i < 4; ++i) {
            k[i] = at({sx[i] * half.x, -half.y, sz[i] * half.z});
            k[i + 4] = at({sx[i] * half.x, half.y, sz[i] * half.z});
        }
        Block(k, c);
        return;
    }
    // Each corner of the box is cut into three points, one on each face that meets there.
    auto corner = [&](int axis, float sx, float sy, float sz) {
        // Starts from the corner pulled in by b on all three axes, then pushes the chosen axis
        // back out to its face. With half sizes of 1 and b = 0.1, corner(0, 1, 1, 1) is (1, 0.9,
        // 0.9).
        Vector3 p{sx * (half.x - b), sy * (half.y - b), sz * (half.z - b)};
        if (axis == 0) p.x = sx * half.x;
        if (axis == 1) p.y = sy * half.y;
        if (axis == 2) p.z = sz * half.z;
        return at(p);
    };
    const Vector3 inside = centre;
    const float s[2] = {-1.0f, 1.0f};
    // Six main faces.
    for (float f : s) {
        Polygon({corner(0, f, -1, -1), corner(0, f, 1, -1), corner(0, f, 1, 1), corner(0, f, -1, 1)}, inside, c);
        Polygon({corner(1, -1, f, -1), corner(1, 1, f, -1), corner(1, 1, f, 1), corner(1, -1, f, 1)}, inside, c);
        Polygon({corner(2, -1, -1, f), corner(2, 1, -1, f), corner(2, 1, 1, f), corner(2, -1, 1, f)}, inside, c);
    }
    // Twelve edge strips.
    for (float u : s)
        for (float v : s) {
            // Each strip joins the cut points of two neighbouring faces along their common edge.
            // The three calls cover edges along z, y and x, four of each.
            Polygon({corner(0, u, v, -1), corner(1, u, v, -1), corner(1, u, v, 1), corner(0, u, v, 1)}, inside, c);
            Polygon({corner(0, u, -1, v), corner(2, u, -1, v), corner(2, u, 1, v), corner(0, u, 1, v)}, inside, c);
            Polygon({corner(1, -1, u, v), corner(2, -1, u, v), corner(2, 1, u, v), corner(1, 1, u, v)}, inside, c);
        }
    // Eight corner triangles.
    for (float x : s)
        for (float y : s)
            for (float z : s) Polygon({corner(0, x, y, z), corner(1, x, y, z), corner(2, x, y, z)}, inside, c);
}

void MeshBuilder::Lathe(const Vector3& base, const Vector3& axisIn, const std::vector<Vector2>& profile,
                        const std::vector<Color>& colors, int segments) {
    if (profile.size() < 2 || segments < 3) return;
    const Vector3 axis = axisIn.normalized();
    // Two directions across the axis.
    Vector3 side = std::fabs(axis.y) < 0.9f ? Vector3::Cross(Vector3::up(), axis) : Vector3::Cross(Vector3::right(), axis);
    // The reference direction switches from up to right for a nearly vertical axis, because the
    // cross product of almost parallel vectors is too short to give a direction.
    side = side.normalized();
    const Vector3 other = Vector3::Cross(axis, side).normalized();
    auto colorAt = [&](size_t i) { return colors.empty() ? Color::white() : colors[std::min(i, colors.size() - 1)]; };
    auto around = [&](int k) {
        float a = 2.0f * engine::Mathf::PI * static_cast<float>(k) / static_cast<float>(segments);
        return side * std::cos(a) + other * std::sin(a);
    };
    for (size_t i = 0; i + 1 < profile.size(); ++i) {
        const Vector2 p0 = profile[i], p1 = profile[i + 1];
        // The band's slope gives its normal: outward, tilted by the change of radius.
        const float dx = p1.x - p0.x, dr = p1.y - p0.y;
        const float len = std::sqrt(dx * dx + dr * dr);
        if (len < 1e-7f) continue;
        // The segment's direction turned by a quarter, as radial and axial parts. A straight tube
        // gives (1, 0); a cone with dx = 1 and dr = -1 gives about (0.71, 0.71), leaning forward.
        // A segment running back along the axis gets a normal toward the axis, as the inner wall
        // of a bore needs.
        const float nr = dx / len, na = -dr / len;
        const Color c = colorAt(i);
        std::vector<uint32_t> ring0, ring1;
        // The loop includes k == segments, so the seam gets its own closing vertices and the index
        // k + 1 below stays in range. With 12 segments a band has 26 vertices and 24 triangles.
        for (int k = 0; k <= segments; ++k) {
            Vector3 r = around(k);
            Vector3 n = frame.Direction(r * nr + axis * na).normalized();
            ring0.push_back(Vertex(frame.Point(base + axis * p0.x + r * p0.y), n, c));
            ring1.push_back(Vertex(frame.Point(base + axis * p1.x + r * p1.y), n, c));
        }
        for (int k = 0; k < segments; ++k) {
            uint32_t a = ring0[k], b = ring0[k + 1], d = ring1[k + 1], e = ring1[k];
            Vector3 faceOut = mesh.normals[a] + mesh.normals[d];
            Vector3 cr = Vector3::Cross(mesh.positions[b] - mesh.positions[a], mesh.positions[d] - mesh.positions[a]);
            // Where the first ring has radius zero, a and b coincide and the first triangle has no
            // area, so the quad's other triangle decides the winding.
            if (cr.sqrMagnitude() < 1e-20f)
                cr = Vector3::Cross(mesh.positions[d] - mesh.positions[a], mesh.positions[e] - mesh.positions[a]);
            if (Vector3::Dot(cr, faceOut) >= 0.0f) mesh.indices.insert(mesh.indices.end(), {a, b, d, a, d, e});
            else mesh.indices.insert(mesh.indices.end(), {a, d, b, a, e, d});
        }
    }
    auto cap = [&](const Vector2& p, const Vector3& outward, const Color& c) {
        if (p.y <= 1e-6f) return;
        std::vector<Vector3> ring;
        // The ring stays in local axes because Polygon applies the frame itself; applying it here
        // would move the cap twice.
        for (int k = 0; k < segments; ++k) ring.push_back(base + axis * p.x + around(k) * p.y);
        Polygon(ring, base + axis * p.x - outward, c);
    };
    // A profile may run either way along the axis; this sign makes both caps face away from the
    // body.
    const float dir = profile.back().x >= profile.front().x ? 1.0f : -1.0f;
    cap(profile.front(), -axis * dir, colorAt(0));
    // The last band starts at the second-last profile point, so this index gives the cap that
    // band's colour.
    cap(profile.back(), axis * dir, colorAt(profile.size() - 2));
}

void MeshBuilder::Cylinder(const Vector3& a, const Vector3& b, float radius, const Color& c, int segments) {
    Vector3 d = b - a;
    float len = d.magnitude();
    if (len < 1e-7f) return;
    Lathe(a, d / len, {{0.0f, radius}, {len, radius}}, {c}, segments);
}

}  // namespace meshkit

/*
 * Builds triangle meshes from simple solids and writes them as JSON. Vertices sit in parallel
 * arrays shared by all submeshes, and a submesh is a list of indices into them. Flat faces pass
 * through Polygon, which settles their winding; cylinder sides need smooth normals and add their
 * own triangles, and a tube is a cylinder built apart and then turned into place. Shapes are only
 * appended, so they can come in any order until CompactSubmeshes renumbers the submeshes.
 */
#include "tools/citymesh/GeoMesh.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/RandomStream.h"
#include "tools/common/JsonNumbers.h"

namespace tools {
using engine::Color;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace {
constexpr float kPi = 3.14159265358979f;

// Planar mapping by the face's main axis: tops and bottoms take (x, z), walls their horizontal
// run and the height, so textures keep their size on every face of the city.
Vector2 PlanarUv(const Vector3& p, const Vector3& n) {
    float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    // Ties go to the mapping from above first and then to the x-facing one, so a 45 degree slope
    // takes (x, z).
    if (ay >= ax && ay >= az) return {p.x, p.z};
    if (ax >= az) return {p.z, p.y};
    return {p.x, p.y};
}
}  // namespace

std::vector<uint32_t>& GeoMesh::Sub(int submesh) {
    if (submesh < 0) submesh = 0;
    // Slots are created on demand, and skipped ones exist as empty lists. Growing can move the
    // lists, so a returned reference holds only until a later call adds a slot.
    if (static_cast<size_t>(submesh) >= submeshes.size()) submeshes.resize(static_cast<size_t>(submesh) + 1);
    return submeshes[static_cast<size_t>(submesh)];
}

uint32_t GeoMesh::Vertex(const Vector3& p, const Vector3& n, const Color& c) {
    // The four arrays must grow together, as one index addresses all of them. UVs come from the
    // position passed in, so a shape must be in its final place before its vertices are added.
    positions.push_back(p);
    normals.push_back(n);
    uvs.push_back(PlanarUv(p, n));
    colors.push_back(c);
    return static_cast<uint32_t>(positions.size() - 1);
}

void GeoMesh::Polygon(int submesh, const std::vector<Vector3>& ring, const Vector3& normal, const Color& c) {
    if (ring.size() < 3) return;
    Vector3 n = normal.normalized();
    // Fan from the first corner; flip the whole fan when its winding faces the other way.
    Vector3 w = Vector3::zero();
    // The summed cross products point the way the ring is wound, with twice its area as length: a
    // 1 m square gives 2. Using the whole fan still works when some corners lie on one line.
    for (size_t i = 1; i + 1 < ring.size(); ++i) w = w + Vector3::Cross(ring[i] - ring[0], ring[i + 1] - ring[0]);
    // A ring without area has no facing to compare, so it is dropped before any vertex is added.
    if (w.sqrMagnitude() < 1e-12f) return;
    bool flip = Vector3::Dot(w, n) < 0.0f;
    std::vector<uint32_t>& tris = Sub(submesh);
    uint32_t base = Vertex(ring[0], n, c);
    // Corners are not shared with other faces, which keeps the edges hard. The fan suits convex
    // rings; n corners give n - 2 triangles.
    for (size_t i = 1; i < ring.size(); ++i) Vertex(ring[i], n, c);
    for (uint32_t i = 1; i + 1 < ring.size(); ++i) {
        if (flip) tris.insert(tris.end(), {base, base + i + 1, base + i});
        else tris.insert(tris.end(), {base, base + i, base + i + 1});
    }
}

void GeoMesh::Quad(int submesh, const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, const Vector3& normal,
                   const Color& colour) {
    Polygon(submesh, {a, b, c, d}, normal, colour);
}

void GeoMesh::Box(int submesh, const Vector3& centre, const Vector3& half, const Quaternion& rotation, const Color& c,
                  unsigned faces) {
    const Vector3 ax[3] = {rotation * Vector3::right(), rotation * Vector3::up(), rotation * Vector3::forward()};
    const float h[3] = {half.x, half.y, half.z};
    const unsigned bits[3][2] = {{kPosX, kNegX}, {kPosY, kNegY}, {kPosZ, kNegZ}};
    for (int a = 0; a < 3; ++a) {
        // Takes the other two axes in cyclic order: for a = 1 (y) the face is spanned by z and x.
        int u = (a + 1) % 3, v = (a + 2) % 3;
        for (int s = 0; s < 2; ++s) {
            if (!(faces & bits[a][s])) continue;
            float sign = s == 0 ? 1.0f : -1.0f;
            Vector3 n = ax[a] * sign, fc = centre + n * h[a], du = ax[u] * h[u], dv = ax[v] * h[v];
            // Opposite faces use the same corner order, and Polygon flips the one whose winding
            // disagrees with n.
            Quad(submesh, fc - du - dv, fc - du + dv, fc + du + dv, fc + du - dv, n, c);
        }
    }
}

void GeoMesh::AxisBox(int submesh, const Vector3& mn, const Vector3& mx, const Color& c, unsigned faces) {
    // mn must be the lower corner on every axis; a negative half extent would turn normals
    // inwards.
    Box(submesh, (mn + mx) * 0.5f, (mx - mn) * 0.5f, Quaternion::identity(), c, faces);
}

void GeoMesh::Cylinder(int submesh, const Vector3& base, float height, float r0, float r1, const Color& c, int segments,
                       bool caps) {
    if (segments < 3 || height <= 0.0f) return;
    std::vector<uint32_t>& tris = Sub(submesh);
    // Tilts the side normals to suit the taper: radii 0.3 and 0.1 over a height of 0.4 give 0.5,
    // so they point partly upwards. Equal radii give 0.
    float slope = (r0 - r1) / height;
    for (int k = 0; k < segments; ++k) {
        float a0 = 2 * kPi * k / segments, a1 = 2 * kPi * (k + 1) / segments;
        Vector3 d0(std::sin(a0), 0, std::cos(a0)), d1(std::sin(a1), 0, std::cos(a1));
        Vector3 n0 = (d0 + Vector3(0, slope, 0)).normalized(), n1 = (d1 + Vector3(0, slope, 0)).normalized();
        Vector3 p0 = base + d0 * r0, p1 = base + d1 * r0, q0 = base + Vector3(0, height, 0) + d0 * r1,
                q1 = base + Vector3(0, height, 0) + d1 * r1;
        // Smooth around: each side vertex takes its own direction's normal.
        uint32_t i0 = Vertex(p0, n0, c), i1 = Vertex(p1, n1, c), j0 = Vertex(q0, n0, c), j1 = Vertex(q1, n1, c);
        // Outward seen from outside: going round +y from +z towards +x is clockwise from outside.
        Vector3 w = Vector3::Cross(p1 - p0, q1 - p0);
        if (Vector3::Dot(w, n0 + n1) >= 0.0f) tris.insert(tris.end(), {i0, i1, j1, i0, j1, j0});
        else tris.insert(tris.end(), {i0, j1, i1, i0, j0, j1});
    }
    if (!caps) return;
    // Caps get vertices of their own, since they need straight up or down normals where the side
    // has smooth ones. An end of radius zero is a point and gets no cap.
    std::vector<Vector3> bottom, top;
    for (int k = 0; k < segments; ++k) {
        float a = 2 * kPi * k / segments;
        Vector3 d(std::sin(a), 0, std::cos(a));
        bottom.push_back(base + d * r0);
        top.push_back(base + Vector3(0, height, 0) + d * r1);
    }
    if (r0 > 0.0f) Polygon(submesh, bottom, Vector3::down(), c);
    if (r1 > 0.0f) Polygon(submesh, top, Vector3::up(), c);
}

void GeoMesh::Tube(int submesh, const Vector3& a, const Vector3& b, float radius, const Color& c, int segments) {
    Vector3 d = b - a;
    float len = d.magnitude();
    // Leaving here also keeps the division by len below away from zero.
    if (len < 1e-5f) return;
    // Cylinder only builds along +y, so the part is made upright at the origin and then rotated
    // and moved to a.
    GeoMesh part;
    part.Cylinder(0, Vector3::zero(), len, radius, radius, c, segments);
    Quaternion q = Quaternion::FromToRotation(Vector3::up(), d / len);
    std::vector<uint32_t>& tris = Sub(submesh);
    // Taken before the copies are appended, so that the part's indices, which start at 0, can be
    // shifted to where its vertices land.
    uint32_t base = static_cast<uint32_t>(positions.size());
    for (size_t i = 0; i < part.positions.size(); ++i) Vertex(a + q * part.positions[i], q * part.normals[i], c);
    for (uint32_t i : part.submeshes[0]) tris.push_back(base + i);
}

void GeoMesh::Blob(int submesh, const Vector3& centre, const Vector3& radii, const Color& c, int rings, int segments,
                   uint32_t seed, float wobble) {
    if (rings < 2 || segments < 3) return;
    engine::RandomStream rng(seed);
    // Corner grid, poles included; the wobble roughens the silhouette of canopies.
    std::vector<Vector3> grid;
    for (int i = 0; i <= rings; ++i) {
        float th = kPi * i / rings;
        for (int k = 0; k < segments; ++k) {
            float ph = 2 * kPi * k / segments;
            // The wobble scales only x and z, so ring heights stay even. Poles take none and draw
            // no random number.
            float w = (i == 0 || i == rings) ? 1.0f : 1.0f + rng.Range(-wobble, wobble);
            grid.push_back(centre + Vector3(radii.x * std::sin(th) * std::sin(ph) * w, radii.y * std::cos(th),
                                            radii.z * std::sin(th) * std::cos(ph) * w));
        }
    }
    // Wrapping k makes the column after the last reuse the first, so the blob closes in spite of
    // the random wobble.
    auto at = [&](int i, int k) { return grid[static_cast<size_t>(i * segments + k % segments)]; };
    // Triangles at the poles collapse to lines and are dropped by Polygon.
    auto tri = [&](const Vector3& p, const Vector3& q, const Vector3& r) {
        Vector3 n = Vector3::Cross(q - p, r - p);
        if (n.sqrMagnitude() < 1e-12f) return;
        // Turns the normal away from the blob's centre, whichever way the corners were listed.
        // Each triangle goes to Polygon alone, so the blob looks faceted.
        if (Vector3::Dot(n, (p + q + r) / 3.0f - centre) < 0.0f) n = n * -1.0f;
        Polygon(submesh, {p, q, r}, n, c);
    };
    // Each grid cell gives two triangles, but one of them collapses in the first and last ring: 5
    // rings of 9 segments make 90 - 18 = 72.
    for (int i = 0; i < rings; ++i)
        for (int k = 0; k < segments; ++k) {
            Vector3 a = at(i, k), b = at(i, k + 1), d = at(i + 1, k), e = at(i + 1, k + 1);
            tri(a, b, e);
            tri(a, e, d);
        }
}

size_t GeoMesh::TriangleCount() const {
    size_t n = 0;
    for (const auto& s : submeshes) n += s.size() / 3;
    return n;
}

engine::Bounds GeoMesh::ComputeBounds() const {
    // With no first position to start from, an empty mesh gets a point at the origin.
    if (positions.empty()) return engine::Bounds(Vector3::zero(), Vector3::zero());
    Vector3 mn = positions[0], mx = positions[0];
    for (const Vector3& p : positions) mn = Vector3::Min(mn, p), mx = Vector3::Max(mx, p);
    engine::Bounds b;
    b.SetMinMax(mn, mx);
    return b;
}

std::vector<int> GeoMesh::CompactSubmeshes() {
    std::vector<int> kept;
    std::vector<std::vector<uint32_t>> out;
    // kept maps new submesh numbers to old ones: if only slots 0 and 3 hold triangles it is {0,
    // 3}, and old slot 3 becomes submesh 1. Shapes added by old slot number after this would land
    // in the wrong list.
    for (size_t i = 0; i < submeshes.size(); ++i)
        if (!submeshes[i].empty()) {
            kept.push_back(static_cast<int>(i));
            out.push_back(std::move(submeshes[i]));
        }
    submeshes = std::move(out);
    return kept;
}

std::string GeoMesh::ToJson(const std::string& name) const {
    using Json = nlohmann::ordered_json;
    Json doc;
    doc["format"] = "brawler-mesh";
    doc["version"] = 1;
    doc["name"] = name;
    Json pos = Json::array(), nrm = Json::array(), uv = Json::array(), col = Json::array();
    // The arrays are flat, with 3 numbers per position and normal, 2 per UV and 4 per colour, so
    // vertex i starts at 3i, 2i or 4i.
    for (size_t i = 0; i < positions.size(); ++i) {
        const Vector3& p = positions[i];
        pos.push_back(Round(p.x, 4)), pos.push_back(Round(p.y, 4)), pos.push_back(Round(p.z, 4));
        const Vector3& n = normals[i];
        nrm.push_back(Round(n.x, 3)), nrm.push_back(Round(n.y, 3)), nrm.push_back(Round(n.z, 3));
        uv.push_back(Round(uvs[i].x, 3)), uv.push_back(Round(uvs[i].y, 3));
        const Color& c = colors[i];
        col.push_back(Round(c.r, 3)), col.push_back(Round(c.g, 3)), col.push_back(Round(c.b, 3)), col.push_back(Round(c.a, 3));
    }
    doc["positions"] = std::move(pos);
    doc["normals"] = std::move(nrm);
    doc["uvs"] = std::move(uv);
    doc["colors"] = std::move(col);
    Json subs = Json::array();
    // A submesh's place in this array is its number, so an empty one is still written, as an empty
    // list.
    for (const auto& s : submeshes) subs.push_back(s);
    doc["submeshes"] = std::move(subs);
    engine::Bounds b = ComputeBounds();
    Vector3 mn = b.min(), mx = b.max();
    doc["bounds"] = {Round(mn.x, 3), Round(mn.y, 3), Round(mn.z, 3), Round(mx.x, 3), Round(mx.y, 3), Round(mx.z, 3)};
    return doc.dump() + "\n";
}

}  // namespace tools

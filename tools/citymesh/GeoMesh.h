#pragma once
// Triangle geometry under construction for the city's merged meshes and its props: flat faces
// (never sharing vertices, so edges stay crisp), boxes, cylinders, cones and low-poly blobs, one
// vertex colour per piece and planar texture coordinates in metres (the material's texture scale
// sets the tile size). Each piece goes into a numbered submesh (one material each). Front faces
// wind clockwise seen from outside, as the renderer expects.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Color.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace tools {

class GeoMesh {
public:
    // Faces of a box, for leaving out the ones nothing can see.
    enum Face : unsigned { kPosX = 1, kNegX = 2, kPosY = 4, kNegY = 8, kPosZ = 16, kNegZ = 32, kAll = 63 };

    std::vector<engine::Vector3> positions;  // m
    std::vector<engine::Vector3> normals;    // unit
    std::vector<engine::Vector2> uvs;        // m along the face's plane
    std::vector<engine::Color> colors;       // linear 0..1
    std::vector<std::vector<uint32_t>> submeshes;

    // A flat convex polygon facing `normal` (corners in either order around it).
    void Polygon(int submesh, const std::vector<engine::Vector3>& ring, const engine::Vector3& normal, const engine::Color& c);
    void Quad(int submesh, const engine::Vector3& a, const engine::Vector3& b, const engine::Vector3& c,
              const engine::Vector3& d, const engine::Vector3& normal, const engine::Color& colour);
    // An oriented box: centre, half sizes in its own axes, rotation, the faces to emit.
    void Box(int submesh, const engine::Vector3& centre, const engine::Vector3& half, const engine::Quaternion& rotation,
             const engine::Color& c, unsigned faces = kAll);
    // An axis-aligned box from its corners.
    void AxisBox(int submesh, const engine::Vector3& min, const engine::Vector3& max, const engine::Color& c,
                 unsigned faces = kAll);
    // A cylinder along +y from `base` (radii at the bottom and the top: a cone when one is 0).
    void Cylinder(int submesh, const engine::Vector3& base, float height, float radiusBottom, float radiusTop,
                  const engine::Color& c, int segments, bool caps = true);
    // A cylinder between two points (arms, axles).
    void Tube(int submesh, const engine::Vector3& a, const engine::Vector3& b, float radius, const engine::Color& c,
              int segments);
    // A faceted ellipsoid (tree canopies): rings x segments, flat-shaded.
    void Blob(int submesh, const engine::Vector3& centre, const engine::Vector3& radii, const engine::Color& c, int rings,
              int segments, uint32_t seed = 0, float wobble = 0.0f);

    size_t TriangleCount() const;
    engine::Bounds ComputeBounds() const;
    bool Empty() const { return positions.empty(); }
    // "brawler-mesh" text, numbers rounded so the bytes repeat; empty submeshes are kept so the
    // material slots line up (the caller drops them with CompactSubmeshes when it wants).
    std::string ToJson(const std::string& name) const;
    // Drops empty submeshes; returns the old slot of each kept one.
    std::vector<int> CompactSubmeshes();

private:
    uint32_t Vertex(const engine::Vector3& p, const engine::Vector3& n, const engine::Color& c);
    std::vector<uint32_t>& Sub(int submesh);
};

}  // namespace tools

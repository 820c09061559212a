#pragma once
// Hard-surface geometry for props, guns and vehicles: flat-faced convex pieces (boxes with
// chamfered edges, eight-cornered blocks, polygons) and surfaces of revolution (barrels, wheels,
// casings), each with one vertex colour per piece or per ring. Every piece is placed through the
// current frame, so a part can be modelled once in its own axes and set down anywhere. Triangles
// face outward (the renderer's front-face rule); the builder never shares vertices between flat
// faces, so edges stay crisp.
#include <array>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "tools/meshkit/TriMesh.h"

namespace meshkit {

class MeshBuilder {
public:
    // Where pieces go: scaled (uniformly), rotated, then moved.
    struct Frame {
        engine::Vector3 origin = engine::Vector3::zero();                   // m
        engine::Quaternion rotation = engine::Quaternion::identity();
        float scale = 1.0f;                                                 // > 0

        engine::Vector3 Point(const engine::Vector3& p) const { return origin + rotation * (p * scale); }
        engine::Vector3 Direction(const engine::Vector3& d) const { return rotation * d; }
    };

    TriMesh mesh;
    Frame frame;

    // A flat convex polygon (corners in order around it, either way round), turned to face away
    // from `inside`. Degenerate polygons add nothing.
    void Polygon(const std::vector<engine::Vector3>& ring, const engine::Vector3& inside, const engine::Color& c);
    // A convex block from eight corners: the bottom four (-x-z, +x-z, +x+z, -x+z), then the top
    // four in the same order. Tapers, wedges and slanted cabins are all this shape.
    void Block(const std::array<engine::Vector3, 8>& corners, const engine::Color& c);
    // An axis-aligned box (half sizes in m) with its twelve edges cut by `bevel` m.
    void Box(const engine::Vector3& centre, const engine::Vector3& half, const engine::Color& c, float bevel = 0.0f);
    // A box turned by `rotation` about its centre.
    void Box(const engine::Vector3& centre, const engine::Vector3& half, const engine::Quaternion& rotation,
             const engine::Color& c, float bevel = 0.0f);
    // A surface of revolution about the line from `base` along `axis` (unit). Profile points are
    // (distance along the axis, radius); ring i takes colours[i] (the last colour serves the
    // rest). Each profile segment is its own band, smooth around and crisp along the axis; ends
    // with a radius above zero are closed with flat caps.
    void Lathe(const engine::Vector3& base, const engine::Vector3& axis, const std::vector<engine::Vector2>& profile,
               const std::vector<engine::Color>& colors, int segments);
    // A closed cylinder from a to b.
    void Cylinder(const engine::Vector3& a, const engine::Vector3& b, float radius, const engine::Color& c,
                  int segments = 12);

    // Appends a finished part of another builder.
    void Append(const TriMesh& part) { mesh.Append(part); }

private:
    uint32_t Vertex(const engine::Vector3& p, const engine::Vector3& n, const engine::Color& c);
};

}  // namespace meshkit

#pragma once
// Built-in meshes, also reachable from scene data as "builtin/cube", "builtin/plane",
// "builtin/quad", "builtin/sphere". Front faces wind clockwise seen from outside.
#include <memory>

#include "engine/render/Mesh.h"

namespace engine {

class MeshPrimitives {
public:
    static std::shared_ptr<Mesh> Cube(float size = 1.0f);                 // m, centred
    static std::shared_ptr<Mesh> Plane(float size = 10.0f, int cells = 10);  // m, XZ facing +Y
    static std::shared_ptr<Mesh> Quad(float size = 1.0f);                 // m, XY facing -Z
    static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 24);
};

}  // namespace engine

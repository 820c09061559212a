#pragma once
// Feeds a navigation bake from the physics colliders of a scene: every enabled, solid (not
// trigger) collider on an active object with no rigidbody (static level geometry) whose layer
// is in one of the masks. Walkable layers give surfaces to walk on; obstacle layers carve the
// mesh but are never walked (building roofs, walls). Boxes go in as closed solids; spheres and
// capsules as the oriented boxes around them; mesh colliders as their triangles.
#include "engine/scene/LayerMask.h"

namespace engine {

class NavMeshBuilder;
class Scene;

class NavMeshColliderSource {
public:
    // Returns how many colliders were added; a collider that cannot be used (empty mesh, bad
    // size) is skipped with a diagnostic naming its object.
    static int Gather(const Scene& scene, LayerMask walkableLayers, LayerMask obstacleLayers, NavMeshBuilder& builder,
                      int area = 1);
};

}  // namespace engine

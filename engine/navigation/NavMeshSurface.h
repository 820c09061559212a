#pragma once
// Scene data's way to give a level its navigation mesh: on wake-up it gathers the static
// colliders of the scene on its layers, bakes them (or loads the cached bake) and makes the
// result current. Destroying it (unloading the level) removes its mesh.
#include <memory>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/LayerMask.h"

namespace engine {

class NavMeshData;

class NavMeshSurface : public Component {
public:
    LayerMask walkableLayers{(1u << 0) | (1u << 8)};  // layers walked on ("Default", "Terrain")
    LayerMask obstacleLayers{1u << 9};                // layers that block but are never walked ("Walls")
    std::string settingsPath = "navigation.json";    // content path of the bake settings
    bool bakeOnAwake = true;                          // false: call BuildNavMesh when wanted

    // Gathers, bakes (through the cache) and makes the mesh current. False with a diagnostic
    // when nothing walkable was found; the previous mesh then stays.
    bool BuildNavMesh();
    const std::shared_ptr<NavMeshData>& navMeshData() const { return data_; }

    void Awake() override;
    void OnDestroy() override;

private:
    std::shared_ptr<NavMeshData> data_;
};

}  // namespace engine

#pragma once
// Draws a mesh with one material per submesh (the last material serves the submeshes past the
// list). Renderers that share mesh and material are drawn together in instanced batches.
#include <memory>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Color.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Component.h"

namespace engine {

class MeshRenderer : public Component {
public:
    AssetRef<Mesh> mesh;                          // content path or "builtin/cube" and the like
    std::vector<AssetRef<Material>> materials;    // per submesh; empty = "builtin/default"
    Color color = Color::white();                 // per-renderer tint on top of the material colour
    bool castShadows = true;
    bool receiveShadows = true;

    // Code-side set-up (scene data sets the AssetRef fields instead).
    void SetMesh(std::shared_ptr<Mesh> m);
    void SetMaterial(std::shared_ptr<Material> m);

    // Null when the mesh is missing.
    Mesh* sharedMesh() const { return mesh.get(); }
    // Never null: the default material stands in.
    Material* materialFor(int submesh) const;
    // World-space box around what this renderer draws (m).
    virtual Bounds bounds() const;
    bool isSkinned() const { return skinned_; }

    // Enabled renderers on active objects, in the order they were enabled.
    static const std::vector<MeshRenderer*>& all();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    bool skinned_ = false;
};

}  // namespace engine

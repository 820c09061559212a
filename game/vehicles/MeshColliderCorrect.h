#pragma once
// Sits on a vehicle's exact-mesh copy. Whatever gets attached to the copy (bullet holes stick to
// what they hit) moves over to the real body mesh at the copy's next contact, so it rides along
// with the vehicle's looks.
#include <vector>

#include "engine/scene/SceneModule.h"

class MeshColliderCorrect : public engine::Component {
public:
    engine::Ref<engine::GameObject> Mesh;  // the real body mesh (set when the copy is built)

    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    std::vector<engine::Transform*> childs;  // scratch list of the copy's hierarchy
};

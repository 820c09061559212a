#pragma once
// One bone of a ragdoll and the local pose it had when the body came to rest.
#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Transform.h"

struct BoneTransformInfo {
    engine::Ref<engine::Transform> Transform;  // the bone
    engine::Vector3 StoredPosition;            // local position at rest
    engine::Quaternion StoredRotation;         // local rotation at rest

    explicit BoneTransformInfo(engine::Transform* bone) : Transform(bone) {}
};

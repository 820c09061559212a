/*
 * Sizes and zeroes the sums that sampling and blending add into; Resize may allocate, while Clear
 * only overwrites what is there.
 */
#include "engine/animation/AnimationPose.h"

#include <algorithm>

namespace engine {

void AnimationPose::Resize(size_t transforms, size_t properties) {
    position.resize(transforms);
    rotation.resize(transforms);
    scale.resize(transforms);
    positionWeight.resize(transforms);
    rotationWeight.resize(transforms);
    scaleWeight.resize(transforms);
    property.resize(properties);
    propertyWeight.resize(properties);
    // resize keeps existing elements, so without this a rebind to the same size would start from
    // old sums.
    Clear();
}

void AnimationPose::Clear() {
    std::fill(position.begin(), position.end(), Vector3::zero());
    // All four components are zero, not identity, because rotations are summed by component and an
    // identity would weigh on the blend.
    std::fill(rotation.begin(), rotation.end(), Quaternion(0, 0, 0, 0));
    std::fill(scale.begin(), scale.end(), Vector3::zero());
    std::fill(positionWeight.begin(), positionWeight.end(), 0.0f);
    std::fill(rotationWeight.begin(), rotationWeight.end(), 0.0f);
    std::fill(scaleWeight.begin(), scaleWeight.end(), 0.0f);
    std::fill(property.begin(), property.end(), 0.0f);
    std::fill(propertyWeight.begin(), propertyWeight.end(), 0.0f);
    totalWeight = 0.0f;
}

}  // namespace engine

#pragma once
// Weighted sums of sampled values, one slot per bound transform and property, preallocated when
// an animated object binds its clips so that sampling and blending never allocate. A channel's
// weight tells how much of the pose some clip actually wrote there; the rest is filled from a
// lower layer or the bind pose when the pose is resolved.
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace engine {

class AnimationPose {
public:
    std::vector<Vector3> position;
    std::vector<Quaternion> rotation;  // summed components, not yet normalised
    std::vector<Vector3> scale;
    std::vector<float> positionWeight;
    std::vector<float> rotationWeight;
    std::vector<float> scaleWeight;
    std::vector<float> property;
    std::vector<float> propertyWeight;
    float totalWeight = 0.0f;  // sum of the weights of every contribution

    void Resize(size_t transforms, size_t properties);
    // Zeroes the sums (no allocation).
    void Clear();
};

}  // namespace engine

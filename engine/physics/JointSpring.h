#pragma once
// Spring and damper of a wheel's suspension.
namespace engine {

struct JointSpring {
    float spring = 35000.0f;      // N/m
    float damper = 4500.0f;       // N*s/m
    float targetPosition = 0.5f;  // 0..1 of the suspension travel, 0 = fully extended
};

}  // namespace engine

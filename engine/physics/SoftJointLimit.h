#pragma once
// One angular limit of a joint.
namespace engine {

struct SoftJointLimit {
    float limit = 0;       // deg
    float bounciness = 0;  // 0..1
};

}  // namespace engine

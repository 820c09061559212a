#pragma once
// A named set of wheel values ("car", "motorcycle") from the project's physics settings.
#include "engine/physics/JointSpring.h"
#include "engine/physics/WheelFrictionCurve.h"

namespace engine {

struct WheelTuning {
    float radius = 0.35f;             // m
    float suspensionDistance = 0.3f;  // m
    JointSpring suspensionSpring;
    float mass = 20.0f;               // kg
    float wheelDampingRate = 0.25f;   // N*m*s/rad
    WheelFrictionCurve forwardFriction;
    WheelFrictionCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
};

}  // namespace engine

#pragma once
// Stretches and aims a suspension part (a motorcycle's fork) so it reaches the simulated wheel,
// and puts the wheel target at the wheel collider's pose. Runs after the frame steps.
#include "engine/physics/WheelCollider.h"
#include "engine/scene/SceneModule.h"

class MotorcycleSuspensionScaler : public engine::Component {
public:
    engine::Ref<engine::Transform> WheelTarget;  // the point the part reaches for (the hub)
    bool Scale = true;                 // stretch along local z to reach the target
    float LenghtOffset = 0.f;          // local z scale = distance x this
    float MaxDistance = 0.f;           // m; stretch only while distance x LenghtOffset stays below; 0 = no limit
    bool LookAt = true;                // aim the part at the target
    bool InvertLookAt = false;         // aim from the target toward the part instead
    float HeightOffset = 0.f;          // m, aim point shift along the part's up
    engine::Ref<engine::WheelCollider> WheelColliderTarget;  // the wheel that drives WheelTarget
    engine::Ref<engine::Transform> HandleBarForwardDirection;  // axis of the WheelTarget shift
    float Offset = 0.1f;               // m, size of that shift

    void LateUpdate() override;
};

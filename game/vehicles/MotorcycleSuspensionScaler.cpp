/*
 * Aims the part at WheelTarget, stretches it to the distance, then moves WheelTarget to the wheel
 * collider's pose. The move comes last, so aim and stretch use the target as it stood before this
 * call, while the shift uses the z scale just set.
 */
#include "game/vehicles/MotorcycleSuspensionScaler.h"

#include "engine/scene/Reflect.h"

using namespace engine;

using MSS = MotorcycleSuspensionScaler;

BRAWLER_COMPONENT(MotorcycleSuspensionScaler, Component) {
    r.Field("WheelTarget", &MSS::WheelTarget);
    r.Field("Scale", &MSS::Scale);
    r.Field("LenghtOffset", &MSS::LenghtOffset);
    r.Field("MaxDistance", &MSS::MaxDistance);
    r.Field("LookAt", &MSS::LookAt);
    r.Field("InvertLookAt", &MSS::InvertLookAt);
    r.Field("HeightOffset", &MSS::HeightOffset);
    r.Field("WheelColliderTarget", &MSS::WheelColliderTarget);
    r.Field("HandleBarForwardDirection", &MSS::HandleBarForwardDirection);
    r.Field("Offset", &MSS::Offset);
}

void MotorcycleSuspensionScaler::LateUpdate() {
    if (!WheelTarget) return;
    Transform& t = *transform();
    const Vector3 target = WheelTarget->position();
    if (LookAt) {
        // The two cases are exact opposites, so the flag decides whether local +z or -z faces the
        // target.
        const Vector3 dir = InvertLookAt ? (target - t.position()) + t.up() * HeightOffset
                                         : (t.position() - target) - t.up() * HeightOffset;
        const Vector3 up = t.parent() ? t.parent()->up() : Vector3::up();
        if (dir.sqrMagnitude() > 1e-12f) {
            t.SetRotation(Quaternion::LookRotation(dir, up));
            const Vector3 e = t.localEulerAngles();
            t.SetLocalEulerAngles({e.x, 0.f, e.z});
        }
    }
    if (Scale) {
        const float d = Vector3::Distance(t.position(), target);
        // With LenghtOffset 0.5, a distance of 0.8 gives z scale 0.4. At or past the limit the
        // last scale stays.
        if (MaxDistance == 0.f || d * LenghtOffset < MaxDistance) {
            const Vector3 s = t.localScale();
            t.SetLocalScale({s.x, s.y, d * LenghtOffset});
        }
    }
    if (WheelColliderTarget && HandleBarForwardDirection) {
        Vector3 p;
        Quaternion q;
        WheelColliderTarget->GetWorldPose(p, q);
        const Vector3 f = HandleBarForwardDirection->forward();
        const float z = t.localScale().z;
        // Amounts to p + f * Offset * (1 - z): Offset 0.1 and z 0.4 shift the target 0.06 forward,
        // z 1 not at all.
        WheelTarget->SetPosition(p - f * Offset * z + f * Offset);
    }
}

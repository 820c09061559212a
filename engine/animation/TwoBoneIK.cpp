#include "engine/animation/TwoBoneIK.h"

#include <cmath>

namespace engine {

void TwoBoneIK::Solve(Transform& upper, Transform& mid, Transform& end, const Vector3& target, float positionWeight,
                      const Quaternion& targetRotation, float rotationWeight, const Vector3& pole) {
    positionWeight = Mathf::Clamp01(positionWeight);
    rotationWeight = Mathf::Clamp01(rotationWeight);
    if (!target.IsFinite()) positionWeight = 0.0f;
    if (!targetRotation.IsFinite()) rotationWeight = 0.0f;
    if (positionWeight <= 0.0f && rotationWeight <= 0.0f) return;

    const Vector3 a = upper.position();
    const Vector3 b = mid.position();
    const Vector3 c = end.position();
    const Quaternion upperWorld = upper.rotation();
    const Quaternion midWorld = mid.rotation();
    const Quaternion endWorld = end.rotation();
    const Transform* parent = upper.parent();
    const Quaternion parentWorld = parent ? parent->rotation() : Quaternion::identity();

    // Both turns are world-space pre-rotations: bend at the middle joint, then swing at the top.
    Quaternion bend = Quaternion::identity(), swing = Quaternion::identity();
    const Vector3 u = a - b, v = c - b;
    const float lab = u.magnitude(), lbc = v.magnitude();
    if (positionWeight > 0.0f && lab > 1e-6f && lbc > 1e-6f) {
        const Vector3 t = Vector3::LerpUnclamped(c, target, positionWeight);
        // Bend axis: u x v at the middle joint; positive turns about it open the joint.
        Vector3 axis = Vector3::Cross(u, v);
        if (axis.sqrMagnitude() < 1e-8f * lab * lab * lbc * lbc) {
            Vector3 d = (c - a).normalized();
            axis = Vector3::Cross(d, pole);
            if (axis.sqrMagnitude() < 1e-12f)
                axis = Vector3::Cross(d, Mathf::Abs(d.y) < 0.9f ? Vector3::up() : Vector3::right());
        }
        axis.Normalize();
        // Keep the goal distance strictly inside the reachable band, so the joint never reaches
        // 0 or 180 degrees and the bend side is never lost.
        const float slack = 1e-4f * (lab + lbc);
        const float reach = Mathf::Clamp((t - a).magnitude(), Mathf::Abs(lab - lbc) + slack, lab + lbc - slack);
        const float cosWanted = Mathf::Clamp((lab * lab + lbc * lbc - reach * reach) / (2.0f * lab * lbc), -1.0f, 1.0f);
        const float wanted = std::acos(cosWanted);
        float current = std::atan2(Vector3::Dot(Vector3::Cross(u, v), axis), Vector3::Dot(u, v));
        if (current < 0.0f) current += 2.0f * Mathf::PI;
        bend = Quaternion::AngleAxis((wanted - current) * Mathf::Rad2Deg, axis);
        const Vector3 c2 = b + bend * v;
        swing = Quaternion::FromToRotation(c2 - a, t - a);
    }
    const Quaternion upperNew = (swing * upperWorld).Normalized();
    const Quaternion midNew = (swing * bend * midWorld).Normalized();
    Quaternion endNew = (swing * bend * endWorld).Normalized();
    if (rotationWeight > 0.0f) endNew = Quaternion::Slerp(endNew, targetRotation.Normalized(), rotationWeight);

    upper.SetLocalRotation(parentWorld.Inverse() * upperNew);
    if (mid.parent() == &upper) mid.SetLocalRotation(upperNew.Inverse() * midNew);
    else mid.SetRotation(midNew);  // twist bones in between: let the hierarchy work it out
    if (end.parent() == &mid) end.SetLocalRotation(midNew.Inverse() * endNew);
    else end.SetRotation(endNew);
}

}  // namespace engine

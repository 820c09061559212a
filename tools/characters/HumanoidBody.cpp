#include "tools/characters/HumanoidBody.h"

#include <cmath>

namespace characters {

using engine::Color;
using engine::Quaternion;
using engine::Vector3;
using meshkit::SdfShape;

meshkit::SdfShape HumanoidBody::Build(const HumanoidRig& rig, const HumanoidStyle& st) {
    SdfShape s;
    const float H = rig.H();
    const float u = H / 1.8f;  // sizes below are for a 1.8 m body and scale with it
    s.colorBlend = 0.012f * u;
    auto bone = [&](const char* n) { return static_cast<uint16_t>(rig.Bone(n)); };
    auto at = [&](const char* n) { return rig.At(n); };
    const float bulk = st.bulk, sh = st.shoulders, arms = st.arms, legs = st.legs;
    const Color top = st.shirt;
    const Color vest = st.vest ? st.accent : st.shirt;

    // Pelvis and belly.
    Vector3 hips = at("Hips"), spine = at("Spine"), chest = at("Chest"), upper = at("UpperChest");
    Vector3 neck = at("Neck"), head = at("Head");
    s.AddEllipsoid(hips + Vector3(0, -0.01f * u, -0.01f * u), Vector3(0.17f, 0.12f, 0.12f) * (u * bulk), 0.04f * u,
                   st.pants, bone("Hips"));
    s.AddEllipsoid(spine + Vector3(0, 0.01f * u, 0.02f * u * (1 + st.belly)),
                   Vector3(0.15f * bulk + 0.04f * st.belly, 0.12f, 0.11f * bulk + 0.07f * st.belly) * u, 0.06f * u, top,
                   bone("Spine"));
    // A belt marks the waist.
    s.AddEllipsoid(hips + Vector3(0, 0.055f * u, 0), Vector3(0.165f * bulk, 0.022f, 0.125f * bulk) * u, 0.01f * u,
                   st.accent * 0.6f + Color(0.05f, 0.04f, 0.03f) , bone("Hips"));
    // Chest: a broad barrel, wider at the top for big shoulders.
    s.AddEllipsoid(chest + Vector3(0, 0.03f * u, 0.01f * u), Vector3(0.17f * sh * bulk, 0.14f, 0.12f * bulk) * u,
                   0.06f * u, vest, bone("Chest"));
    s.AddEllipsoid(upper + Vector3(0, 0.02f * u, 0.0f), Vector3(0.2f * sh, 0.11f, 0.115f * bulk) * u, 0.06f * u,
                   vest, bone("UpperChest"));
    // Pectorals.
    for (float x : {-1.0f, 1.0f})
        s.AddEllipsoid(upper + Vector3(x * 0.075f * sh * u, -0.02f * u, 0.07f * u * bulk),
                       Vector3(0.08f * sh, 0.065f, 0.05f) * u, 0.04f * u, vest, bone("UpperChest"));
    // Trapezius into the neck.
    s.AddCapsule(upper + Vector3(-0.12f * sh * u, 0.06f * u, -0.02f * u), upper + Vector3(0.12f * sh * u, 0.06f * u, -0.02f * u),
                 0.055f * u * sh, 0.055f * u * sh, 0.05f * u, top, bone("UpperChest"));
    s.AddCapsule(neck + Vector3(0, -0.03f * u, 0), head + Vector3(0, 0.02f * u, 0), 0.055f * u * std::sqrt(sh * bulk),
                 0.05f * u, 0.03f * u, st.skin, bone("Neck"));

    // Head: skull, jaw, nose, ears; face and hair painted or added on top.
    const float hs = st.head * u;
    Vector3 skull = head + Vector3(0, 0.09f * hs, 0.01f * hs);
    s.AddEllipsoid(skull, Vector3(0.085f, 0.1f, 0.1f) * hs, 0.02f * u, st.skin, bone("Head"));
    s.AddEllipsoid(head + Vector3(0, 0.035f * hs, 0.04f * hs), Vector3(0.07f, 0.055f, 0.07f) * hs, 0.04f * hs,
                   st.beard ? st.hairColor : st.skin, bone("Head"));
    s.AddEllipsoid(skull + Vector3(0, -0.02f * hs, 0.1f * hs), Vector3(0.016f, 0.028f, 0.022f) * hs, 0.012f * hs,
                   st.skin * 0.95f, bone("Head"));
    for (float x : {-1.0f, 1.0f}) {
        s.AddEllipsoid(skull + Vector3(x * 0.085f * hs, -0.005f * hs, 0.0f), Vector3(0.012f, 0.028f, 0.02f) * hs,
                       0.01f * hs, st.skin * 0.92f, bone("Head"));
        // Brow ridge.
        s.AddEllipsoid(skull + Vector3(x * 0.033f * hs, 0.022f * hs, 0.088f * hs), Vector3(0.03f, 0.012f, 0.014f) * hs,
                       0.012f * hs, st.skin, bone("Head"));
    }
    if (st.hair == 1 || st.hair == 4) {
        s.AddEllipsoid(skull + Vector3(0, 0.025f * hs, -0.01f * hs), Vector3(0.09f, 0.09f, 0.105f) * hs, 0.01f * hs,
                       st.hairColor, bone("Head"));
        if (st.hair == 4)
            s.AddEllipsoid(skull + Vector3(0, -0.07f * hs, -0.06f * hs), Vector3(0.085f, 0.11f, 0.06f) * hs, 0.03f * hs,
                           st.hairColor, bone("Head"));
    } else if (st.hair == 2) {
        s.AddEllipsoid(skull + Vector3(0, 0.085f * hs, -0.01f * hs), Vector3(0.022f, 0.05f, 0.11f) * hs, 0.02f * hs,
                       st.hairColor, bone("Head"));
    } else if (st.hair == 3) {
        s.AddEllipsoid(skull + Vector3(0, 0.045f * hs, -0.005f * hs), Vector3(0.094f, 0.07f, 0.108f) * hs, 0.008f * hs,
                       st.accent, bone("Head"));
        s.AddEllipsoid(skull + Vector3(0, 0.04f * hs, 0.1f * hs), Vector3(0.075f, 0.01f, 0.05f) * hs, 0.01f * hs,
                       st.accent * 0.6f, bone("Head"));
    }
    // Face paint: eyes with pupils, brows, mouth.
    auto paint = [&](const Vector3& c, const Vector3& r, const Color& col) {
        auto& p = s.AddEllipsoid(c, r, 0.004f * hs, col, bone("Head"));
        p.mode = SdfShape::Mode::Paint;
    };
    for (float x : {-1.0f, 1.0f}) {
        Vector3 eye = skull + Vector3(x * 0.034f * hs, 0.0f, 0.094f * hs);
        paint(eye, Vector3(0.018f, 0.012f, 0.02f) * hs, Color(0.97f, 0.97f, 0.95f));
        paint(eye + Vector3(0, 0, 0.006f * hs), Vector3(0.008f, 0.009f, 0.02f) * hs, Color(0.08f, 0.06f, 0.05f));
        paint(eye + Vector3(0, 0.022f * hs, 0.0f), Vector3(0.024f, 0.006f, 0.03f) * hs, st.hairColor * 0.7f);
    }
    paint(head + Vector3(0, 0.045f * hs, 0.105f * hs), Vector3(0.026f, 0.006f, 0.03f) * hs, Color(0.55f, 0.22f, 0.2f));

    // Arms: deltoid, biceps, forearm, fist; all tapered capsules and bulges along the bone.
    for (const char* side : {"Left", "Right"}) {
        std::string pre = side;
        auto B = [&](const std::string& n) { return static_cast<uint16_t>(rig.Bone(pre + n)); };
        Vector3 a0 = rig.At(pre + "UpperArm"), a1 = rig.At(pre + "LowerArm"), a2 = rig.At(pre + "Hand");
        Vector3 dir = (a1 - a0).normalized();
        Color upperCol = st.sleeves >= 1 ? top : st.skin;
        Color lowerCol = st.sleeves >= 2 ? top : st.skin;
        Color handCol = st.gloves ? st.accent : st.skin;
        s.AddEllipsoid(a0 + dir * (0.02f * u), Vector3(0.075f, 0.075f, 0.075f) * (u * sh), 0.05f * u, top, B("UpperArm"));
        s.AddCapsule(a0 + dir * (0.03f * u), a1, 0.06f * u * arms, 0.045f * u * arms, 0.02f * u, upperCol, B("UpperArm"));
        s.AddEllipsoid(a0 + (a1 - a0) * 0.5f + Vector3(0, 0, 0.015f * u), Vector3(0.055f, 0.055f, 0.06f) * (u * arms),
                       0.04f * u, upperCol, B("UpperArm"));
        s.AddCapsule(a1, a2, 0.05f * u * arms, 0.036f * u * arms, 0.025f * u, lowerCol, B("LowerArm"));
        s.AddEllipsoid(a1 + (a2 - a1) * 0.35f, Vector3(0.05f, 0.05f, 0.05f) * (u * arms), 0.04f * u, lowerCol,
                       B("LowerArm"));
        // Fist: palm block and a thumb, turned along the forearm.
        Quaternion handRot = Quaternion::FromToRotation(Vector3::down(), dir);
        Vector3 palm = a2 + dir * (0.045f * u * arms);
        s.AddBox(palm, Vector3(0.024f, 0.045f, 0.042f) * (u * arms), 0.02f * u * arms, 0.02f * u, handCol, B("Hand"),
                 handRot);
        s.AddCapsule(palm + Vector3(0, 0, 0.03f * u * arms), palm + dir * (0.03f * u) + Vector3(0, 0, 0.045f * u * arms),
                     0.013f * u * arms, 0.012f * u * arms, 0.01f * u, handCol, B("Hand"));
    }

    // Legs: thigh, knee, calf, boot with toe cap.
    for (const char* side : {"Left", "Right"}) {
        std::string pre = side;
        auto B = [&](const std::string& n) { return static_cast<uint16_t>(rig.Bone(pre + n)); };
        Vector3 l0 = rig.At(pre + "UpperLeg"), l1 = rig.At(pre + "LowerLeg"), l2 = rig.At(pre + "Foot");
        Vector3 toes = rig.At(pre + "Toes");
        s.AddCapsule(l0 + Vector3(0, 0.02f * u, 0), l1, 0.1f * u * legs * bulk, 0.066f * u * legs, 0.05f * u, st.pants,
                     B("UpperLeg"));
        s.AddCapsule(l1, l2 + Vector3(0, 0.02f * u, 0), 0.064f * u * legs, 0.042f * u * legs, 0.02f * u, st.pants,
                     B("LowerLeg"));
        s.AddEllipsoid(l1 + (l2 - l1) * 0.3f + Vector3(0, 0, -0.015f * u), Vector3(0.05f, 0.08f, 0.055f) * (u * legs),
                       0.04f * u, st.pants, B("LowerLeg"));
        Vector3 heel = l2 + Vector3(0, -0.02f * u, -0.01f * u);
        s.AddBox((heel + toes) * 0.5f + Vector3(0, -0.005f * u, 0),
                 Vector3(0.05f * legs, 0.045f, (toes.z - heel.z) * 0.5f / u + 0.03f) * u, 0.035f * u, 0.02f * u, st.shoes,
                 B("Foot"));
        s.AddEllipsoid(toes + Vector3(0, 0.01f * u, 0.02f * u), Vector3(0.052f * legs, 0.038f, 0.05f) * u, 0.02f * u,
                       st.shoes, B("Toes"));
    }
    return s;
}

}  // namespace characters

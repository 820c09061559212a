#include "tools/characters/HumanoidBody.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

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

    // Heroic bodies (the brawlers and the giants) carry a bigger head on a short, thick neck and
    // fists and forearms that read from the camera behind them; people keep life proportions.
    const bool heroic = rig.name != "human";
    const float headScale = heroic ? 1.16f : 1.0f;
    const float neckBulk = heroic ? 1.45f : 1.0f;
    const float fistScale = heroic ? 1.45f : 1.0f;
    const float forearm = heroic ? 1.3f : 1.0f;

    // Pelvis and belly.
    Vector3 hips = at("Hips"), spine = at("Spine"), chest = at("Chest"), upper = at("UpperChest");
    Vector3 neck = at("Neck"), head = at("Head");
    s.AddEllipsoid(hips + Vector3(0, -0.01f * u, -0.01f * u), Vector3(0.17f, 0.12f, 0.12f) * (u * bulk), 0.04f * u,
                   st.pants, bone("Hips"));
    const Vector3 bellyR =
        Vector3(0.15f * bulk + 0.04f * st.belly, 0.12f, 0.11f * bulk + 0.07f * st.belly) * u;
    s.AddEllipsoid(spine + Vector3(0, 0.01f * u, 0.02f * u * (1 + st.belly)), bellyR, 0.06f * u, top, bone("Spine"));
    // The belt is a band proud of both the hips and the belly, painted with hard edges so the
    // shirt above and the trousers below keep their own colours right up to it.
    {
        const Vector3 c = hips + Vector3(0, 0.06f * u, 0.01f * u * st.belly);
        const float rx = std::max(0.17f * bulk, bellyR.x / u * 0.92f) + 0.012f;
        const float rz = std::max(0.125f * bulk, bellyR.z / u * 0.9f) + 0.012f;
        s.AddEllipsoid(c, Vector3(rx, 0.03f, rz) * u, 0.012f * u, st.belt, bone("Hips"));
        auto& band = s.AddEllipsoid(c, Vector3(rx + 0.06f, 0.024f, rz + 0.06f) * u, 0.003f * u, st.belt, bone("Hips"));
        band.mode = SdfShape::Mode::Paint;
        auto& below = s.AddEllipsoid(c + Vector3(0, -0.09f * u, 0), Vector3(rx + 0.08f, 0.066f, rz + 0.08f) * u,
                                     0.003f * u, st.pants, bone("Hips"));
        below.mode = SdfShape::Mode::Paint;
        auto& buckle = s.AddBox(c + Vector3(0, 0, rz * u), Vector3(0.03f, 0.02f, 0.03f) * u, 0.004f * u, 0.003f * u,
                                st.accent, bone("Hips"));
        buckle.mode = SdfShape::Mode::Paint;
    }
    if (st.jacket) {
        // The jacket hangs over the belt to the top of the thighs and stands open down the
        // front over the shirt, with a collar turned up round the neck.
        const Vector3 c = hips + Vector3(0, 0.03f * u, 0);
        auto& hem = s.AddEllipsoid(c, Vector3(0.3f, 0.07f, 0.3f) * u, 0.004f * u, top, bone("Hips"));
        hem.mode = SdfShape::Mode::Paint;
        auto& open = s.AddBox(Vector3(0, (hips.y + upper.y) * 0.5f + 0.03f * u, 0.2f * u),
                              Vector3(0.035f, (upper.y - hips.y) * 0.5f / u + 0.01f, 0.12f) * u, 0.0f, 0.004f * u,
                              st.inner, bone("Chest"));
        open.mode = SdfShape::Mode::Paint;
        s.AddCapsule(neck + Vector3(-0.06f * u, -0.045f * u, -0.01f * u), neck + Vector3(0.06f * u, -0.045f * u, -0.01f * u),
                     0.03f * u, 0.03f * u, 0.03f * u, top * 0.85f, bone("UpperChest"));
    }
    if (st.badge) {
        auto& b = s.AddBox(upper + Vector3(-0.075f * sh * u, -0.02f * u, 0.13f * u * bulk), Vector3(0.022f, 0.026f, 0.06f) * u,
                           0.006f * u, 0.003f * u, Color(0.95f, 0.8f, 0.3f), bone("UpperChest"));
        b.mode = SdfShape::Mode::Paint;
    }
    // Chest: a broad barrel, wider at the top for big shoulders.
    s.AddEllipsoid(chest + Vector3(0, 0.03f * u, 0.01f * u), Vector3(0.17f * sh * bulk, 0.14f, 0.12f * bulk) * u,
                   0.06f * u, vest, bone("Chest"));
    s.AddEllipsoid(upper + Vector3(0, 0.02f * u, 0.0f), Vector3(0.2f * sh, 0.11f, 0.115f * bulk) * u, 0.06f * u,
                   vest, bone("UpperChest"));
    // Pectorals.
    for (float x : {-1.0f, 1.0f})
        s.AddEllipsoid(upper + Vector3(x * 0.075f * sh * u, -0.02f * u, 0.07f * u * bulk),
                       Vector3(0.08f * sh, 0.065f, 0.05f) * u, 0.04f * u, vest, bone("UpperChest"));
    // Trapezius: from each shoulder up into the neck, so the head sits on a slope of muscle and
    // not on a stalk.
    const float trap = 0.055f * u * sh * (heroic ? 1.25f : 1.0f);
    s.AddCapsule(upper + Vector3(-0.12f * sh * u, 0.06f * u, -0.02f * u), upper + Vector3(0.12f * sh * u, 0.06f * u, -0.02f * u),
                 trap, trap, 0.05f * u, top, bone("UpperChest"));
    if (heroic)
        for (float x : {-1.0f, 1.0f})
            s.AddCapsule(upper + Vector3(x * 0.15f * sh * u, 0.07f * u, -0.025f * u),
                         neck + Vector3(x * 0.035f * u, 0.03f * u, -0.02f * u), 0.06f * u * sh, 0.055f * u, 0.06f * u,
                         top, bone("UpperChest"));
    const float neckR = 0.055f * u * std::sqrt(sh * bulk) * neckBulk;
    s.AddCapsule(neck + Vector3(0, -0.03f * u, -0.005f * u), head + Vector3(0, 0.02f * u, 0), neckR, neckR * 0.85f,
                 0.04f * u, st.skin, bone("Neck"));

    // Head: skull, jaw, nose, ears; face and hair painted or added on top. The head grows down
    // over the neck rather than up, so a bigger head keeps the character's height.
    const float hs = st.head * u * headScale;
    Vector3 skull = head + Vector3(0, 0.09f * hs - 0.02f * (headScale - 1.0f) * u * 4.0f, 0.01f * hs);
    Vector3 jawC = head + Vector3(0, 0.035f * hs - 0.02f * (headScale - 1.0f) * u * 4.0f, 0.04f * hs);
    const Color skinShade = st.skin * 0.8f;
    s.AddEllipsoid(skull, Vector3(0.085f, 0.1f, 0.1f) * hs, 0.02f * u, st.skin, bone("Head"));
    // A square jaw for the heroic bodies, a rounder one for people.
    if (heroic)
        s.AddBox(jawC + Vector3(0, -0.005f * hs, 0.005f * hs), Vector3(0.062f, 0.045f, 0.06f) * hs, 0.035f * hs,
                 0.04f * hs, st.beard ? st.hairColor : st.skin, bone("Head"));
    else
        s.AddEllipsoid(jawC, Vector3(0.07f, 0.055f, 0.07f) * hs, 0.04f * hs, st.beard ? st.hairColor : st.skin,
                       bone("Head"));
    // Nose: a wedge with a broad tip.
    s.AddCapsule(skull + Vector3(0, 0.0f, 0.095f * hs), skull + Vector3(0, -0.035f * hs, 0.112f * hs), 0.012f * hs,
                 0.019f * hs, 0.012f * hs, st.skin * 0.96f, bone("Head"));
    for (float x : {-1.0f, 1.0f}) {
        s.AddEllipsoid(skull + Vector3(x * 0.085f * hs, -0.005f * hs, 0.0f), Vector3(0.014f, 0.03f, 0.022f) * hs,
                       0.01f * hs, st.skin * 0.92f, bone("Head"));
        // Brow ridge: heavy over the eyes, so the face keeps a shadowed, frowning line.
        Quaternion tilt = Quaternion::Euler(0, 0, x * (st.menace ? -18.0f : -6.0f));
        s.AddEllipsoid(skull + Vector3(x * 0.034f * hs, 0.024f * hs, 0.09f * hs), Vector3(0.034f, 0.015f, 0.018f) * hs,
                       0.012f * hs, st.skin, bone("Head"), tilt);
        // Cheekbones.
        s.AddEllipsoid(skull + Vector3(x * 0.052f * hs, -0.03f * hs, 0.07f * hs), Vector3(0.025f, 0.018f, 0.02f) * hs,
                       0.015f * hs, st.skin, bone("Head"));
    }
    if (st.hair == 1 || st.hair == 4 || st.hair == 5) {
        s.AddEllipsoid(skull + Vector3(0, 0.025f * hs, -0.01f * hs), Vector3(0.092f, 0.09f, 0.105f) * hs, 0.01f * hs,
                       st.hairColor, bone("Head"));
        // A quiff over the forehead gives the cut a shape from the side.
        if (st.hair == 1)
            s.AddEllipsoid(skull + Vector3(0.01f * hs, 0.075f * hs, 0.06f * hs), Vector3(0.06f, 0.035f, 0.045f) * hs,
                           0.02f * hs, st.hairColor, bone("Head"), Quaternion::Euler(-20, 0, 8));
        if (st.hair == 4)
            s.AddEllipsoid(skull + Vector3(0, -0.07f * hs, -0.06f * hs), Vector3(0.085f, 0.11f, 0.06f) * hs, 0.03f * hs,
                           st.hairColor, bone("Head"));
        if (st.hair == 5) {
            s.AddEllipsoid(skull + Vector3(0, 0.1f * hs, -0.05f * hs), Vector3(0.04f, 0.04f, 0.04f) * hs, 0.02f * hs,
                           st.hairColor, bone("Head"));
            s.AddCapsule(skull + Vector3(0, 0.11f * hs, -0.06f * hs), skull + Vector3(0, 0.02f * hs, -0.16f * hs),
                         0.022f * hs, 0.012f * hs, 0.015f * hs, st.hairColor, bone("Head"));
        }
    } else if (st.hair == 2) {
        // A crest in three tufts, tallest in the middle.
        for (int i = -1; i <= 1; ++i)
            s.AddEllipsoid(skull + Vector3(0, (0.085f + (i == 0 ? 0.025f : 0.0f)) * hs, (0.045f * i - 0.01f) * hs),
                           Vector3(0.02f, 0.055f + (i == 0 ? 0.02f : 0.0f), 0.045f) * hs, 0.02f * hs, st.hairColor,
                           bone("Head"), Quaternion::Euler(-15.0f * i, 0, 0));
    } else if (st.hair == 3) {
        // A peaked cap: a raised crown, a band and a stiff peak over the eyes.
        s.AddEllipsoid(skull + Vector3(0, 0.05f * hs, -0.005f * hs), Vector3(0.096f, 0.075f, 0.11f) * hs, 0.008f * hs,
                       st.accent, bone("Head"));
        s.AddEllipsoid(skull + Vector3(0, 0.1f * hs, -0.005f * hs), Vector3(0.1f, 0.03f, 0.115f) * hs, 0.02f * hs,
                       st.accent, bone("Head"));
        s.AddBox(skull + Vector3(0, 0.045f * hs, 0.11f * hs), Vector3(0.075f, 0.008f, 0.04f) * hs, 0.006f * hs, 0.008f * hs,
                 st.accent * 0.5f, bone("Head"), Quaternion::Euler(12, 0, 0));
        auto& badge = s.AddEllipsoid(skull + Vector3(0, 0.085f * hs, 0.115f * hs), Vector3(0.018f, 0.018f, 0.03f) * hs,
                                     0.003f * hs, Color(0.95f, 0.8f, 0.3f), bone("Head"));
        badge.mode = SdfShape::Mode::Paint;
    }
    // Face paint: eyes with pupils, brows, mouth; big enough to read on a phone.
    auto paint = [&](const Vector3& c, const Vector3& r, const Color& col, const Quaternion& q = Quaternion::identity()) {
        auto& p = s.AddEllipsoid(c, r, 0.004f * hs, col, bone("Head"), q);
        p.mode = SdfShape::Mode::Paint;
    };
    const Color eyeWhite = st.menace ? Color(1.0f, 0.75f, 0.15f) : Color(0.97f, 0.97f, 0.95f);
    const Color brow = st.hairColor * 0.6f;
    for (float x : {-1.0f, 1.0f}) {
        Vector3 eye = skull + Vector3(x * 0.036f * hs, 0.002f * hs, 0.094f * hs);
        paint(eye + Vector3(0, -0.004f * hs, -0.004f * hs), Vector3(0.026f, 0.02f, 0.02f) * hs, skinShade);
        paint(eye, Vector3(0.02f, 0.013f, 0.02f) * hs, eyeWhite);
        paint(eye + Vector3(-x * 0.002f * hs, 0, 0.006f * hs), Vector3(0.009f, 0.01f, 0.02f) * hs,
              st.menace ? Color(0.6f, 0.05f, 0.02f) : Color(0.08f, 0.06f, 0.05f));
        paint(eye + Vector3(0, 0.022f * hs, 0.004f * hs), Vector3(0.027f, 0.009f, 0.03f) * hs, brow,
              Quaternion::Euler(0, 0, x * (st.menace ? -22.0f : -8.0f)));
    }
    const Vector3 mouth = jawC + Vector3(0, 0.012f * hs, 0.07f * hs);
    paint(mouth, Vector3(0.032f, st.menace ? 0.012f : 0.008f, 0.04f) * hs,
          st.menace ? Color(0.15f, 0.03f, 0.03f) : Color(0.5f, 0.2f, 0.18f));
    if (st.menace)
        for (float x : {-1.0f, 1.0f})
            s.AddCapsule(mouth + Vector3(x * 0.022f * hs, -0.004f * hs, 0.012f * hs),
                         mouth + Vector3(x * 0.026f * hs, 0.03f * hs, 0.018f * hs), 0.008f * hs, 0.003f * hs,
                         0.004f * hs, Color(0.95f, 0.92f, 0.8f), bone("Head"));
    // Shade under the chin where the head overhangs the neck.
    {
        auto& p = s.AddEllipsoid(neck + Vector3(0, 0.06f * u, 0.02f * u), Vector3(0.06f, 0.03f, 0.06f) * hs * 1.2f,
                                 0.02f * u, st.skin * 0.72f, bone("Neck"));
        p.mode = SdfShape::Mode::Paint;
    }

    // Arms: deltoid, biceps, forearm, fist; all tapered capsules and bulges along the bone.
    for (const char* side : {"Left", "Right"}) {
        std::string pre = side;
        auto B = [&](const std::string& n) { return static_cast<uint16_t>(rig.Bone(pre + n)); };
        Vector3 a0 = rig.At(pre + "UpperArm"), a1 = rig.At(pre + "LowerArm"), a2 = rig.At(pre + "Hand");
        Vector3 dir = (a1 - a0).normalized();
        Color upperCol = st.sleeves >= 1 ? top : st.skin;
        Color lowerCol = st.sleeves >= 2 ? top : st.skin;
        Color handCol = st.gloves ? st.glove : st.skin;
        const float fa = arms * forearm;
        if (st.badge) {
            auto& patch = s.AddEllipsoid(a0 + dir * (0.06f * u) + Vector3(0, 0, 0.0f), Vector3(0.06f, 0.03f, 0.035f) * u,
                                         0.004f * u, st.accent, B("UpperArm"));
            patch.mode = SdfShape::Mode::Paint;
        }
        s.AddEllipsoid(a0 + dir * (0.02f * u), Vector3(0.075f, 0.075f, 0.075f) * (u * sh), 0.05f * u, top, B("UpperArm"));
        s.AddCapsule(a0 + dir * (0.03f * u), a1, 0.06f * u * arms, 0.045f * u * arms, 0.02f * u, upperCol, B("UpperArm"));
        s.AddEllipsoid(a0 + (a1 - a0) * 0.5f + Vector3(0, 0, 0.015f * u), Vector3(0.055f, 0.055f, 0.06f) * (u * arms),
                       0.04f * u, upperCol, B("UpperArm"));
        s.AddCapsule(a1, a2, 0.05f * u * fa, 0.038f * u * fa, 0.025f * u, lowerCol, B("LowerArm"));
        s.AddEllipsoid(a1 + (a2 - a1) * 0.3f, Vector3(0.055f, 0.05f, 0.055f) * (u * fa), 0.04f * u, lowerCol,
                       B("LowerArm"));
        // Fist: palm block, a row of knuckles with dark creases between the fingers, and a thumb
        // across the front, turned along the forearm.
        const float f = u * arms * fistScale;
        Quaternion handRot = Quaternion::FromToRotation(Vector3::down(), dir);
        Vector3 palm = a2 + dir * (0.045f * f);
        s.AddBox(palm, Vector3(0.028f, 0.045f, 0.044f) * f, 0.02f * f, 0.015f * u, handCol, B("Hand"), handRot);
        const Vector3 out = Vector3::Cross(dir, Vector3::forward()).normalized() * (pre == "Left" ? -1.0f : 1.0f);
        for (int k = 0; k < 4; ++k) {
            const float zk = (-0.03f + 0.02f * k) * f;
            Vector3 kn = palm + dir * (0.04f * f) + Vector3(0, 0, zk) + out * (0.012f * f);
            s.AddEllipsoid(kn, Vector3(0.013f, 0.013f, 0.011f) * f, 0.006f * f, handCol, B("Hand"), handRot);
            if (k < 3) {
                auto& gap = s.AddEllipsoid(kn + Vector3(0, 0, 0.01f * f) + dir * (-0.008f * f),
                                           Vector3(0.03f, 0.03f, 0.003f) * f, 0.002f * f, handCol * 0.55f, B("Hand"),
                                           handRot);
                gap.mode = SdfShape::Mode::Paint;
            }
        }
        s.AddCapsule(palm + Vector3(0, 0, 0.034f * f) - out * (0.01f * f),
                     palm + dir * (0.03f * f) + Vector3(0, 0, 0.048f * f), 0.014f * f, 0.013f * f, 0.008f * u, handCol,
                     B("Hand"));
        if (st.gloves) {
            // The wrap's cuff over the wrist.
            s.AddCapsule(a2 - dir * (0.01f * u), a2 + dir * (0.02f * f), 0.04f * u * fa, 0.042f * u * fa, 0.01f * u,
                         handCol * 0.8f, B("Hand"));
        }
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

void HumanoidBody::BakeOcclusion(const meshkit::SdfShape& shape, meshkit::TriMesh& mesh, float scale) {
    // Steps out along the normal; an open surface finds the distance grow with the step, a
    // crease finds the other side of the body first. Nearer steps weigh more.
    const float steps[] = {0.012f, 0.025f, 0.045f, 0.07f};
    const float weights[] = {1.0f, 0.5f, 0.25f, 0.125f};
    const float reach = steps[3] * scale;
    // Only the shapes within reach of a vertex can shade it: a bounding sphere per shape keeps
    // the bake to the few that matter, in their order (carved shapes stay after what they carve).
    struct Sphere {
        Vector3 c;
        float r;
    };
    std::vector<Sphere> spheres;
    for (const auto& p : shape.primitives) {
        switch (p.kind) {
            case SdfShape::Kind::Capsule:
                spheres.push_back({(p.a + p.b) * 0.5f, (p.b - p.a).magnitude() * 0.5f + std::max(p.radiusA, p.radiusB)});
                break;
            case SdfShape::Kind::Ellipsoid:
                spheres.push_back({p.a, std::max({p.extents.x, p.extents.y, p.extents.z})});
                break;
            case SdfShape::Kind::Box:
                spheres.push_back({p.a, p.extents.magnitude() + p.rounding});
                break;
        }
        spheres.back().r += p.blend;
    }
    SdfShape near;
    near.colorBlend = shape.colorBlend;
    for (size_t v = 0; v < mesh.positions.size() && v < mesh.normals.size() && v < mesh.colors.size(); ++v) {
        const Vector3& at = mesh.positions[v];
        near.primitives.clear();
        for (size_t i = 0; i < spheres.size(); ++i)
            if (shape.primitives[i].mode != SdfShape::Mode::Paint &&
                (at - spheres[i].c).magnitude() < spheres[i].r + 2.0f * reach)
                near.primitives.push_back(shape.primitives[i]);
        float shut = 0.0f;
        for (int i = 0; i < 4; ++i) {
            const float d = steps[i] * scale;
            const float found = near.Distance(at + mesh.normals[v] * d);
            shut += weights[i] * std::clamp((d - found) / d, 0.0f, 1.0f);
        }
        const float light = 1.0f - 0.45f * std::clamp(shut / 1.2f, 0.0f, 1.0f);
        Color& c = mesh.colors[v];
        c = Color(c.r * light, c.g * light, c.b * light, c.a);
    }
}

}  // namespace characters

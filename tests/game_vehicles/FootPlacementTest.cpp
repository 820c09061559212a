// Foot placement on the shipped brawler standing in its idle pose: the soles meet a 0.3 m step and
// a 20 degree slope, the hips go down for the lower foot, and the player's switch fades it out.
#include <gtest/gtest.h>

#include <cmath>

#include "CharacterFixture.h"

using namespace engine;

namespace {

class FootPlacement : public test::CharacterFixture {
protected:
    void SetUp() override {
        CharacterFixture::SetUp();
        Level();
    }
    // Height of the walkable surface under a point, by a ray from above.
    static float Surface(Vector3 at) {
        RaycastHit hit;
        if (!Physics::Raycast(at + Vector3(0, 2, 0), Vector3::down(), hit, 5.f, LayerMask::GetMask({"Terrain"})))
            return -100.f;
        return hit.point.y;
    }
    // The sole under each ankle: down the foot's own up axis by the ankle height.
    struct Sole {
        Vector3 point;
        float gap;  // m above the surface under it (negative: into it)
    };
    Sole SoleOf(HumanBodyBones bone) {
        Transform* foot = animator->GetBoneTransform(bone);
        const Quaternion bind = bone == HumanBodyBones::LeftFoot ? leftBind : rightBind;
        const Vector3 up = foot->rotation() * bind.Inverse() * Vector3::up();
        const Vector3 p = foot->position() - up * ankleHeight;
        return {p, p.y - Surface(p)};
    }
    GameObject* Standing(Vector3 at, float yaw = 0.f) {
        GameObject* go = Brawler(at, yaw, Options(false, false, true));
        // The bind pose has the feet flat: their rotation then is "sole down".
        leftBind = animator->GetBoneTransform(HumanBodyBones::LeftFoot)->rotation();
        rightBind = animator->GetBoneTransform(HumanBodyBones::RightFoot)->rotation();
        return go;
    }
    Quaternion leftBind, rightBind;
};

TEST_F(FootPlacement, SolesMeetAStepAndTheHipsGoDownForTheLowerFoot) {
    struct Row {
        const char* what;
        float rootY;      // the body's origin: on the floor or on the step
        float hipsDrop;   // m the hips go down, about
    } rows[] = {
        {"standing on the floor, the left foot up on the step", 0.f, 0.f},
        {"standing on the step, the right foot down on the floor", 0.3f, 0.3f},
    };
    float z = 0.f;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        z += 10.f;
        Box("Floor", {0, -0.5f, z}, {8, 1, 8});
        // The step's edge runs between the feet: everything left of x = 0 is 0.3 m higher.
        Box("Step", {-2.f, 0.15f, z}, {4, 0.3f, 8});
        GameObject* go = Standing({0, r.rootY, z});
        Seconds(1.5f);
        EXPECT_GT(feet->TransitionIKtoFKWeight, 0.99f);
        EXPECT_TRUE(feet->LeftHit && feet->RightHit);
        for (HumanBodyBones b : {HumanBodyBones::LeftFoot, HumanBodyBones::RightFoot}) {
            const Sole s = SoleOf(b);
            EXPECT_NEAR(s.gap, 0.f, 0.03f) << (b == HumanBodyBones::LeftFoot ? "left" : "right") << " sole at y "
                                           << s.point.y;
        }
        EXPECT_NEAR(feet->Animation_Y_BodyPosition - animator->bodyPosition().y, r.hipsDrop, 0.06f);
        EXPECT_LE(feet->BodyPositionOffset, 0.f) << "the hips never rise above the animation";
        Destroy(go);
        Frames(1);
    }
}

TEST_F(FootPlacement, SolesMeetATwentyDegreeSlope) {
    struct Row {
        const char* what;
        float yaw;
    } rows[] = {{"facing up the slope", 0.f}, {"facing down it", 180.f}};
    const Quaternion tilt = Quaternion::Euler(-20.f, 0, 0);  // rises toward +z
    float x = -30.f;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        x += 15.f;
        // A thick slab whose top face passes through (x, 0, 0).
        Box("Slope", Vector3(x, 0, 0) - tilt * Vector3(0, 1.f, 0), {10, 2, 20}, "Terrain", "Untagged", tilt);
        GameObject* go = Standing({x, 0.f, 0.f}, r.yaw);
        Seconds(1.6f);
        ASSERT_TRUE(feet->LeftHit && feet->RightHit);
        EXPECT_NEAR(feet->GroundAngle, 20.f, 0.5f);
        for (HumanBodyBones b : {HumanBodyBones::LeftFoot, HumanBodyBones::RightFoot}) {
            const Sole s = SoleOf(b);
            EXPECT_NEAR(s.gap, 0.f, 0.03f) << (b == HumanBodyBones::LeftFoot ? "left" : "right");
        }
        Destroy(go);
        Frames(1);
    }
}

TEST_F(FootPlacement, GroundTooHighIsNotAFootBase) {
    // A ledge at 0.8 m under the left foot: above MaxStepHeight, under RaycastHeight + a little.
    Box("Floor", {0, -0.5f, 0}, {8, 1, 8});
    Box("Ledge", {-2.f, 0.4f, 0}, {4, 0.8f, 8});
    Standing({0, 0, 0});
    Seconds(1.5f);
    ASSERT_TRUE(feet->LeftHit);
    const Sole left = SoleOf(HumanBodyBones::LeftFoot);
    // The left foot stays at the body's own level instead of climbing the ledge.
    EXPECT_LT(left.point.y, 0.2f);
    EXPECT_NEAR(SoleOf(HumanBodyBones::RightFoot).gap, 0.f, 0.03f);
}

TEST_F(FootPlacement, ThePlayerFadesItOutInTheAirAndBlocksTheHips) {
    // Off the world origin: a ground point exactly there reads as "nothing found".
    Box("Floor", {5, -0.5f, 5}, {40, 1, 40});
    Brawler({5, 0.02f, 5});
    Seconds(1.f);
    EXPECT_TRUE(feet->SmoothIKTransition);
    EXPECT_GT(feet->TransitionIKtoFKWeight, 0.9f);
    EXPECT_TRUE(feet->EnableDynamicBodyPlacing);
    // Jump: faded out and blocked while airborne, unblocked 0.5 s after landing.
    Press("Jump");
    Frames(1);
    Release("Jump");
    Frames(10);
    EXPECT_FALSE(feet->SmoothIKTransition);
    EXPECT_TRUE(feet->BlockBodyPositioning);
    EXPECT_FALSE(feet->EnableDynamicBodyPlacing);
    float t = 0.f;
    // Landed: the body back on the floor (the ground test reaches a metre down, so it says
    // grounded while still falling).
    while (player->IsJumping || player->transform()->position().y > 0.05f) {
        Frames(1);
        t += kStep;
        ASSERT_LT(t, 4.f) << "never landed";
    }
    Frames(2);
    EXPECT_TRUE(feet->SmoothIKTransition);
    EXPECT_TRUE(feet->BlockBodyPositioning) << "the block holds until DisableBlock runs";
    Seconds(0.6f);
    EXPECT_FALSE(feet->BlockBodyPositioning);
}

}  // namespace




// The mesh-collider copy of the body, the fork that reaches for its wheel and the rotor.
#include <gtest/gtest.h>

#include "VehicleFixture.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshRenderer.h"
#include "game/vehicles/HeliFanRotation.h"
#include "game/vehicles/MeshColliderCorrect.h"
#include "game/vehicles/MotorcycleSuspensionScaler.h"

using namespace engine;

namespace {

class Upkeep : public test::VehicleFixture {
protected:
    void SetUp() override {
        VehicleFixture::SetUp();
        Box("Ground", {0, -0.5f, 0}, {200, 1, 200}, "Terrain", "Asphalt");
        Level();
    }
};

TEST_F(Upkeep, MeshColliderCopyIsBuiltOnceInvisibleOnLayer12AndFollowsTheBody) {
    Vehicle* car = Car({0, 0.05f, 0});
    ASSERT_NE(car, nullptr);
    Frames(2);
    MeshCollider* copy = car->meshColliderCorrect();
    ASSERT_NE(copy, nullptr);
    GameObject* go = copy->gameObject();
    EXPECT_EQ(go->name(), "[Mesh Collider Correct]");
    EXPECT_EQ(go->layer(), 12);
    EXPECT_EQ(go->transform()->parent(), nullptr);
    EXPECT_EQ(go->transform()->childCount(), 0);
    EXPECT_FALSE(copy->convex);
    ASSERT_TRUE(copy->sharedMesh());
    EXPECT_GT(copy->sharedMesh()->triangleCount(), 100u);
    EXPECT_EQ(go->GetComponent<MeshRenderer>(), nullptr) << "the copy is invisible";
    ASSERT_NE(go->GetComponent<MeshColliderCorrect>(), nullptr);
    EXPECT_EQ(go->GetComponent<MeshColliderCorrect>()->Mesh.get(), car->VehicleMesh.get());

    car->GenerateMeshColliderCorrection();
    EXPECT_EQ(car->meshColliderCorrect(), copy) << "generating twice builds one copy";

    car->IsOn = true;
    Axis("Vertical", 1.f);
    Seconds(1.f);
    // Placed on the body at the start of each physics step: a step behind it at speed.
    const Transform& body = *car->VehicleMesh->transform();
    EXPECT_LT((go->transform()->position() - body.position()).magnitude(), car->rb->speed() * kStep + 1e-3f);
    EXPECT_GT(Quaternion::Dot(go->transform()->rotation(), body.rotation()), 0.9999f);

    // A bullet ray sees the exact copy on layer 12.
    RaycastHit hit;
    const Vector3 from = body.position() + Vector3(-8, 1, 0);
    ASSERT_TRUE(Physics::Raycast(from, Vector3::right(), hit, 20.f, LayerMask::GetMask({"Vehicle Mesh Collider"})));
    EXPECT_EQ(hit.gameObject, go);
}

TEST_F(Upkeep, WhatSticksToTheCopyMovesToTheBodyAtItsNextContact) {
    Vehicle* car = Car({0, 0.05f, 0});
    Frames(2);
    GameObject* copy = car->meshColliderCorrect()->gameObject();
    // Two bullet holes stuck to the copy, one nested under the other.
    GameObject* hole = Make("Bullet Hole", copy->transform());
    hole->transform()->SetPosition(copy->transform()->position() + Vector3(-1.1f, 0.8f, 0.3f));
    GameObject* inner = Make("Bullet Hole Decal", hole->transform());
    const Vector3 holeLocal = hole->transform()->localPosition();
    // Something solid (on a layer the copy collides with) hits it.
    GameObject* crate = Make("Crate");
    crate->transform()->SetPosition(copy->transform()->position() + Vector3(0, 3, 0));
    crate->SetLayer(LayerMask::NameToLayer("Default"));
    crate->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    crate->AddComponent<Rigidbody>()->mass = 5;
    Seconds(1.5f);
    EXPECT_EQ(copy->transform()->childCount(), 0);
    EXPECT_EQ(hole->transform()->parent(), car->VehicleMesh->transform());
    EXPECT_EQ(inner->transform()->parent(), car->VehicleMesh->transform()) << "every transform below the copy moves";
    // World position kept: where it sat on the copy is where it sits on the body.
    EXPECT_LT((hole->transform()->localPosition() - holeLocal).magnitude(), 0.02f);
}

TEST_F(Upkeep, ForkStretchesWithinItsLimitAndPlacesTheWheelTarget) {
    GameObject* root = Make("Bike");
    GameObject* part = Make("Fork", root->transform());
    GameObject* target = Make("Target", root->transform());
    auto* s = part->AddComponent<MotorcycleSuspensionScaler>();
    s->WheelTarget = target->transform();
    s->LenghtOffset = 1.f;
    s->MaxDistance = 2.f;
    s->InvertLookAt = true;
    struct Row {
        float distance, scaleZ;
    } rows[] = {{1.5f, 1.5f}, {2.5f, 1.5f}, {1.2f, 1.2f}};
    for (const Row& r : rows) {
        target->transform()->SetPosition({0, -r.distance * 0.6f, r.distance * 0.8f});
        Frames(1);
        EXPECT_NEAR(part->transform()->localScale().z, r.scaleZ, 1e-4f) << "at " << r.distance << " m";
        // Aimed at the target, with no local yaw.
        const Vector3 to = (target->transform()->position() - part->transform()->position()).normalized();
        EXPECT_GT(Vector3::Dot(part->transform()->forward(), to), 0.9999f);
    }

    // With a wheel collider: Offset 0.1 at a local z scale of 1 puts the target on the wheel.
    GameObject* wheel = Make("Wheel", root->transform());
    wheel->transform()->SetPosition({0, -0.5f, 0.8f});
    s->WheelColliderTarget = wheel->AddComponent<WheelCollider>();
    s->HandleBarForwardDirection = part->transform();
    s->Scale = false;
    part->transform()->SetLocalScale({1, 1, 1});
    Frames(1);
    Vector3 p;
    Quaternion q;
    s->WheelColliderTarget->GetWorldPose(p, q);
    EXPECT_LT((target->transform()->position() - p).magnitude(), 1e-4f);
}

TEST_F(Upkeep, RotorTurnsTenDegreesEachFrame) {
    GameObject* rotor = Make("Rotor");
    rotor->AddComponent<HeliFanRotation>();
    Frames(1);
    const Quaternion first = rotor->transform()->rotation();
    Step(3, 1.0 / 120.0);  // the step is per frame, whatever the frame time
    EXPECT_NEAR(Quaternion::Angle(first, rotor->transform()->rotation()), 30.f, 1e-2f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), rotor->transform()->rotation()), 40.f, 1e-2f);
}

}  // namespace

#pragma once
// The shipped brawler (generated skeleton, ragdoll bodies and the player's state machine with its
// get-up states) made into a player as the playground makes it: rigid body, capsule, audio
// source, the controller, and the ragdoll and foot-placement companions.
#include <string>

#include "VehicleFixture.h"
#include "game/player/AdvancedRagdollController.h"
#include "game/player/VelFootPlacement.h"

namespace test {

class CharacterFixture : public VehicleFixture {
protected:
    struct Options {
        bool controller;  // the player controller (off: a posed body with foot placement only)
        bool ragdoll;
        bool feet;
        Options(bool c = true, bool r = true, bool f = true) : controller(c), ragdoll(r), feet(f) {}
    };

    engine::GameObject* Brawler(engine::Vector3 at, float yaw = 0.f, Options o = Options()) {
        std::string error;
        auto p = engine::Assets::Load<engine::Prefab>("characters/brawler0.json", error);
        EXPECT_TRUE(p) << error;
        if (!p) return nullptr;
        engine::GameObject* go = engine::Instantiate(p->root(), at, engine::Quaternion::Euler(0, yaw, 0));
        go->SetTag("Player");
        animator = go->GetComponent<engine::Animator>();
        // The ankle's height above the sole, from the bind pose (feet flat on the root's plane).
        if (auto* foot = animator->GetBoneTransform(engine::HumanBodyBones::LeftFoot))
            ankleHeight = foot->position().y - at.y;
        if (o.controller) {
            body = go->AddComponent<engine::Rigidbody>();
            body->mass = 80.f;
            body->constraints = engine::RigidbodyConstraints::FreezeRotation;
            body->collisionDetectionMode = engine::CollisionDetectionMode::ContinuousDynamic;
            auto* capsule = go->AddComponent<engine::CapsuleCollider>();
            capsule->radius = 0.4f;
            capsule->height = 2.2f;
            capsule->center = {0, 1.1f, 0};
            go->AddComponent<engine::AudioSource>()->playOnAwake = false;
            player = go->AddComponent<ThirdPersonController>();
            player->WhatIsGround = engine::LayerMask::GetMask({"Default", "Terrain", "Walls"});
        }
        if (o.ragdoll) ragdoll = go->AddComponent<AdvancedRagdollController>();
        if (o.feet) {
            feet = go->AddComponent<VelFootPlacement>();
            feet->GroundLayers = engine::LayerMask::GetMask({"Default", "Terrain", "Walls"});
            feet->FootHeight = ankleHeight;
        }
        return go;
    }

    AdvancedRagdollController* ragdoll = nullptr;
    VelFootPlacement* feet = nullptr;
    float ankleHeight = 0.f;  // m
};

}  // namespace test

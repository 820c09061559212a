#pragma once
// Turns the player's animated body into a physics ragdoll and back: at death, on a "RagdollZone",
// or by the G key in test builds. Once the hips have come to rest it waits TimeToGetUp, records
// the fallen pose, plays the get-up clip for back or belly and blends from the recorded pose into
// the animation. The bodies, colliders and joints of the bones are the character model's.
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/physics/Physics.h"
#include "engine/scene/SceneModule.h"
#include "game/player/BoneTransformInfo.h"

class ThirdPersonController;

class AdvancedRagdollController : public engine::Component {
public:
    enum class RagdollState { Animated = 0, WaitStablePosition = 1, Ragdolled = 2, BlendToAnim = 3 };

    // ---- Scene data and state --------------------------------------------------------------
    engine::Ref<ThirdPersonController> player;  // the controller on the same object (at start)
    engine::Ref<engine::Animator> animator;      // the body's state machine (at start)
    engine::Ref<engine::Rigidbody> rigidBody;    // the player's root body (at start)
    bool RagdollEnabled = false;                 // the ragdoll is active
    RagdollState State = RagdollState::Animated;
    bool GetUpFromBelly = false;                 // the body lies face down (every frame)
    std::vector<engine::Ref<engine::Transform>> AllBones;    // the hips and every transform below
    std::vector<engine::Ref<engine::Rigidbody>> RagdollBones;  // every body at or below the hips
    engine::Ref<engine::Transform> Hips;
    engine::Ref<engine::Transform> HipsParent;
    engine::Ref<engine::Transform> Head;
    engine::Ref<engine::Rigidbody> HipsRigidbody;
    std::vector<BoneTransformInfo> bones;        // one per entry of AllBones, same order
    float BlendAmount = 0.f;                     // 1 -> 0, weight of the recorded pose
    float TimeToGetUp = 3.f;                     // s from rest to get-up (death sets 900)
    float BlendSpeed = 2.f;                      // per second
    float RagdollDrag = 0.5f;                    // angular drag of the bones while ragdolled
    bool RagdollWhenPressKeyG = false;           // the G key ragdolls (testing aid)

    // ---- Operations ------------------------------------------------------------------------
    void Start() override;
    void Update() override;
    void LateUpdate() override;

    void SetActiveRagdoll(bool Enabled, bool Inertia);
    void GetUp();
    engine::Vector3 BodyDirection();
    void SetTransformRotationToBodyDirection();
    void SetWaitStablePositionInvoked();

private:
    bool inert_ = true;  // no state machine or controller: the component does nothing
    engine::LayerMask groundLayers_;  // what the belly ray sees: "Default", "Terrain", "Walls"
};

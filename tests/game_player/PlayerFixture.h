#pragma once
// A small level built in code: ground, the level manager, a view camera, the input component and
// one player with a capsule body, a rigid body, an audio source and a state machine that defines
// every parameter the player writes (layer 1 is the armed upper body). Input goes through the
// device map as virtual axes and buttons, so the facade gathers it exactly as from a keyboard.
// One frame = one physics step of 0.02 s, so frame and physics counts line up.
#include <memory>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/input/InputFeed.h"
#include "engine/input/InputScript.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneModule.h"
#include "game/input/VelInput.h"
#include "game/input/VelInputSystem.h"
#include "game/mission/GameManagerAndUI.h"
#include "support/LevelManagerParts.h"
#include "game/player/ThirdPersonController.h"
#include "game/weapons/Weapon.h"
#include "support/SceneFixture.h"

namespace test {

inline const char* kPlayerInputMap = R"({
  "buttons": {
    "Fire1": ["Mouse0"], "Fire2": ["Mouse1"], "Jump": ["Space"], "Run": ["LeftShift"], "Roll": ["Q"],
    "Crouch": ["C"], "Reload": ["R"], "Interact": ["E"], "Next": ["Tab"], "Previous": ["Alpha1"]
  },
  "axes": {
    "Horizontal": [{"type": "keys", "positive": ["D"], "negative": ["A"], "sensitivity": 3, "gravity": 3, "dead": 0.001}],
    "Vertical": [{"type": "keys", "positive": ["W"], "negative": ["S"], "sensitivity": 3, "gravity": 3, "dead": 0.001}],
    "Mouse X": [{"type": "mouse", "axis": "x", "sensitivity": 0.1}],
    "Mouse Y": [{"type": "mouse", "axis": "y", "sensitivity": 0.1}],
    "Mouse ScrollWheel": [{"type": "mouse", "axis": "wheel", "sensitivity": 0.1}],
    "Crouch": [{"type": "keys", "positive": ["PageUp"], "negative": ["PageDown"], "sensitivity": 1000, "gravity": 1000, "dead": 0.001}]
  }
})";

// Every parameter of the player's state machine; a roll state whose clip calls roll and rollout.
inline const char* kPlayerController = R"({
  "name": "TestPlayer",
  "parameters": [
    {"name": "vertical", "type": "Float"}, {"name": "horizontal", "type": "Float"},
    {"name": "velocity", "type": "Float"}, {"name": "bodyrotation", "type": "Float"},
    {"name": "crouched", "type": "Bool"}, {"name": "isgrounded", "type": "Bool", "default": true},
    {"name": "jumping", "type": "Bool"}, {"name": "running", "type": "Bool"},
    {"name": "armed", "type": "Bool"}, {"name": "driving", "type": "Bool"},
    {"name": "die", "type": "Trigger"}, {"name": "roll", "type": "Trigger"}, {"name": "punch", "type": "Trigger"},
    {"name": "reload", "type": "Trigger"}, {"name": "pullbolt", "type": "Trigger"}
  ],
  "layers": [
    {"name": "Base Layer", "defaultState": "Idle",
     "states": [
       {"name": "Idle", "transitions": [{"to": "Roll", "conditions": [{"parameter": "roll", "mode": "If"}], "duration": 0}]},
       {"name": "Roll", "clip": "test/roll",
        "transitions": [{"to": "Idle", "hasExitTime": true, "exitTime": 1.0, "duration": 0}]}
     ]},
    {"name": "Armed", "weight": 0, "states": [{"name": "Hold"}]}
  ]
})";

// Length 0.8 s: the body rolls from 0.1 s to 0.6 s.
inline const char* kRollClip = R"({
  "name": "Roll", "length": 0.8, "wrapMode": "Once",
  "tracks": [],
  "events": [{"time": 0.1, "function": "roll"}, {"time": 0.6, "function": "rollout"}]
})";

class PlayerFixture : public SceneFixture {
protected:
    static constexpr float kStep = 0.02f;
    static constexpr float kLevelSpeed = 4.f;  // m/s at speed factor 1

    void SetUp() override {
        SceneFixture::SetUp();
        engine::EngineConfig config;
        config.headless = true;
        engine::ModuleRegistry::InstallAll(config);
        engine::PhysicsSettings::ResetToDefaults();
        ASSERT_TRUE(engine::PhysicsSettings::Load());
        engine::InputScript::Stop();
        engine::Input::ResetState();
        ASSERT_TRUE(engine::Input::LoadMapFromText(kPlayerInputMap, "player-test-input.json"));
        VelInput::InputButtons.reset();
        GameManagerAndUI::isEnmyTagChek = 1;
        log.Clear();
    }
    void TearDown() override {
        VelInput::InputButtons.reset();
        engine::InputScript::Stop();
        engine::Input::ResetState();
        SceneFixture::TearDown();
        engine::PhysicsSettings::ResetToDefaults();
    }

    static std::shared_ptr<engine::AnimatorController> Controller() {
        std::string error;
        auto clip = engine::AnimationClip::Parse(kRollClip, "test/roll", error);
        EXPECT_TRUE(clip) << error;
        auto ctrl = engine::AnimatorController::Parse(
            kPlayerController, "test/player.json", error,
            [clip](const std::string&, std::string&) { return clip; });
        EXPECT_TRUE(ctrl) << error;
        return ctrl;
    }

    engine::GameObject* Box(const std::string& name, engine::Vector3 centre, engine::Vector3 size,
                            const char* layer = "Terrain", const char* tag = "Untagged",
                            engine::Quaternion rotation = engine::Quaternion::identity()) {
        engine::GameObject* go = Make(name);
        go->transform()->SetPositionAndRotation(centre, rotation);
        go->AddComponent<engine::BoxCollider>()->size = size;
        go->SetLayer(engine::LayerMask::NameToLayer(layer));
        go->SetTag(tag);
        return go;
    }

    // Flat ground with its top at y = 0.
    engine::GameObject* Ground(const char* tag = "Asphalt") { return Box("Ground", {0, -0.5f, 0}, {100, 1, 100}, "Terrain", tag); }

    // The level around the player; call before Player().
    void Level() {
        engine::GameObject* gm = Make("GameManager");
        game = gm->AddComponent<GameManagerAndUI>();
        game->Speed = kLevelSpeed;
        test::GiveLevelManagerItsParts(*game);
        engine::GameObject* cam = Make("Main Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<engine::Camera>();
        Make("Input")->AddComponent<VelInputSystem>();
    }

    ThirdPersonController* Player(engine::Vector3 position = {0, 0.02f, 0}) {
        engine::GameObject* p = Make("Player");
        p->SetTag("Player");
        p->SetLayer(engine::LayerMask::NameToLayer("Player"));
        p->transform()->SetPosition(position);
        body = p->AddComponent<engine::Rigidbody>();
        body->mass = 80.f;
        body->constraints = engine::RigidbodyConstraints::FreezeRotation;
        auto* capsule = p->AddComponent<engine::CapsuleCollider>();
        capsule->radius = 0.3f;
        capsule->height = 1.8f;
        capsule->center = {0, 0.9f, 0};
        animator = p->AddComponent<engine::Animator>();
        animator->SetController(Controller());
        p->AddComponent<engine::AudioSource>()->playOnAwake = false;
        player = p->AddComponent<ThirdPersonController>();
        player->WhatIsGround = engine::LayerMask::GetMask({"Default", "Terrain", "Walls"});
        return player;
    }

    // One frame with exactly one physics step.
    void Frames(int n = 1) { Step(n, kStep); }
    void Seconds(float s) { Frames(static_cast<int>(s / kStep + 0.5f)); }

    static void Axis(const char* name, float value) { engine::InputFeed::VirtualAxis(name, value); }
    static void Press(const char* button) { engine::InputFeed::VirtualButtonDown(button); }
    static void Release(const char* button) { engine::InputFeed::VirtualButtonUp(button); }

    engine::Vector3 Position() const { return player->transform()->position(); }

    // Triggers stay set in this state machine (nothing consumes them but the roll), so a firing is
    // seen by reading and clearing after each frame.
    bool TakeTrigger(const char* name) {
        bool set = animator->GetBool(name);
        animator->ResetTrigger(name);
        return set;
    }

    GameManagerAndUI* game = nullptr;
    ThirdPersonController* player = nullptr;
    engine::Rigidbody* body = nullptr;
    engine::Animator* animator = nullptr;
};

}  // namespace test

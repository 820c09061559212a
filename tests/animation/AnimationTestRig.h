#pragma once
// Small skeletons and clips built in code for the animation tests.
#include <map>
#include <memory>
#include <string>

#include "engine/animation/AnimationModule.h"
#include "engine/core/Color.h"
#include "engine/scene/SceneModule.h"

namespace animtest {

using namespace engine;

// A humanoid standing at the origin facing +Z: hips 1 m up, legs of 0.45 + 0.45 m hanging
// straight down with the knees bent slightly forward, arms hanging with the elbows bent back.
struct Humanoid {
    GameObject* root = nullptr;
    Animator* animator = nullptr;
    std::shared_ptr<Avatar> avatar;
    std::map<HumanBodyBones, Transform*> bones;

    Transform* bone(HumanBodyBones b) const { return bones.at(b); }
};

inline Humanoid BuildHumanoid(const std::string& name = "Character", bool withAnimator = true) {
    Humanoid h;
    h.root = GameObject::Create(name);
    h.avatar = std::make_shared<Avatar>();
    auto add = [&](HumanBodyBones b, HumanBodyBones parent, Vector3 local, bool hasParent = true) {
        Transform* p = hasParent ? h.bones.at(parent) : h.root->transform();
        GameObject* go = GameObject::Create(std::string(HumanBoneName(b)), p);
        go->transform()->SetLocalPosition(local);
        h.bones[b] = go->transform();
        std::string path = go->transform()->Path();
        h.avatar->bonePaths[static_cast<int>(b)] = path.substr(name.size() + 1);
    };
    using B = HumanBodyBones;
    add(B::Hips, B::Hips, {0, 1.0f, 0}, false);
    add(B::Spine, B::Hips, {0, 0.1f, 0});
    add(B::Chest, B::Spine, {0, 0.15f, 0});
    add(B::UpperChest, B::Chest, {0, 0.15f, 0});
    add(B::Neck, B::UpperChest, {0, 0.15f, 0});
    add(B::Head, B::Neck, {0, 0.1f, 0});
    for (int side = 0; side < 2; ++side) {
        float s = side == 0 ? -1.0f : 1.0f;
        B upLeg = side == 0 ? B::LeftUpperLeg : B::RightUpperLeg;
        B lowLeg = side == 0 ? B::LeftLowerLeg : B::RightLowerLeg;
        B foot = side == 0 ? B::LeftFoot : B::RightFoot;
        B toes = side == 0 ? B::LeftToes : B::RightToes;
        add(upLeg, B::Hips, {0.1f * s, -0.05f, 0});
        add(lowLeg, upLeg, {0, -0.45f, 0.02f});
        add(foot, lowLeg, {0, -0.45f, -0.02f});
        add(toes, foot, {0, -0.05f, 0.1f});
        B shoulder = side == 0 ? B::LeftShoulder : B::RightShoulder;
        B upArm = side == 0 ? B::LeftUpperArm : B::RightUpperArm;
        B lowArm = side == 0 ? B::LeftLowerArm : B::RightLowerArm;
        B hand = side == 0 ? B::LeftHand : B::RightHand;
        add(shoulder, B::UpperChest, {0.05f * s, 0.1f, 0});
        add(upArm, shoulder, {0.1f * s, 0, 0});
        add(lowArm, upArm, {0, -0.28f, -0.02f});
        add(hand, lowArm, {0, -0.25f, 0.02f});
    }
    if (withAnimator) {
        h.animator = h.root->AddComponent<Animator>();
        h.animator->SetAvatar(h.avatar);
    }
    return h;
}

// A clip that holds one local rotation (Euler degrees) on each given path.
inline std::shared_ptr<AnimationClip> PoseClip(const std::string& name, const std::map<std::string, Vector3>& eulers,
                                               float length = 1.0f, WrapMode wrap = WrapMode::Loop) {
    auto c = std::make_shared<AnimationClip>();
    c->name = name;
    c->length = length;
    c->wrapMode = wrap;
    for (auto& [path, e] : eulers) {
        BoneTrack t;
        t.path = path;
        Quaternion q = Quaternion::Euler(e);
        t.rotation.times = {0.0f, length};
        t.rotation.values = {q.x, q.y, q.z, q.w, q.x, q.y, q.z, q.w};
        t.rotation.SetLinearTangents();
        c->tracks.push_back(std::move(t));
    }
    c->Finish();
    return c;
}

// A clip moving one path's local position linearly from a to b over its length.
inline std::shared_ptr<AnimationClip> MoveClip(const std::string& name, const std::string& path, Vector3 a, Vector3 b,
                                               float length = 1.0f, WrapMode wrap = WrapMode::Loop) {
    auto c = std::make_shared<AnimationClip>();
    c->name = name;
    c->length = length;
    c->wrapMode = wrap;
    BoneTrack t;
    t.path = path;
    t.position.times = {0.0f, length};
    t.position.values = {a.x, a.y, a.z, b.x, b.y, b.z};
    t.position.SetLinearTangents();
    c->tracks.push_back(std::move(t));
    c->Finish();
    return c;
}

// Parses a controller whose clip references are names in the given table.
inline std::shared_ptr<AnimatorController> Controller(const std::string& json,
                                                      const std::map<std::string, std::shared_ptr<AnimationClip>>& clips,
                                                      std::string* errorOut = nullptr) {
    std::string error;
    auto c = AnimatorController::Parse(json, "test-controller.json", error,
                                       [&](const std::string& ref, std::string& why) -> std::shared_ptr<AnimationClip> {
                                           auto it = clips.find(ref);
                                           if (it == clips.end()) {
                                               why = "unknown test clip";
                                               return nullptr;
                                           }
                                           return it->second;
                                       });
    if (errorOut) *errorOut = error;
    return c;
}

inline float AngleBetween(const Quaternion& a, const Quaternion& b) { return Quaternion::Angle(a, b); }

}  // namespace animtest

namespace animtest {

// Receives clip events and carries animatable fields (registered in ClipTest.cpp).
class EventProbe : public engine::Component {
public:
    float alpha = 1.0f;                     // 0..1
    engine::Color color = engine::Color::white();
    engine::Vector3 offset;                 // m
    std::vector<std::string> calls;         // "roll", "Hit 3", in order

    void roll() { calls.push_back("roll"); }
    void Hit(int v) { calls.push_back("Hit " + std::to_string(v)); }
    int Count(const std::string& call) const {
        int n = 0;
        for (auto& c : calls) n += c == call;
        return n;
    }
};

}  // namespace animtest

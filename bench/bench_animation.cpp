// Animation cost per character: sampling a full humanoid walk/run blend, blending it into the
// bones, and two-bone IK on both legs; and pose sampling and blending for 100 humanoids.
// Instruction counts come from callgrind on AnimateOneCharacter (see docs/animation-formats.md).
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/animation/AnimationModule.h"
#include "engine/core/Log.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneModule.h"

using namespace engine;

namespace {

using B = HumanBodyBones;

// Gives the IK pass real work: both foot goals are raised 0.05 above the value the animator
// reports, at full weight. The offset is added to what GetIKPosition returns instead of to a fixed
// point, so the goal follows the character. The int argument is ignored.
class BenchFeet : public Component {
public:
    void OnAnimatorIK(int) override {
        auto* a = GetComponent<Animator>();
        for (AvatarIKGoal g : {AvatarIKGoal::LeftFoot, AvatarIKGoal::RightFoot}) {
            a->SetIKPosition(g, a->GetIKPosition(g) + Vector3(0, 0.05f, 0));
            a->SetIKPositionWeight(g, 1.0f);
            a->SetIKRotationWeight(g, 1.0f);
        }
    }
};

// Plain pointers to the scene objects; the struct has no destructor and frees neither of them.
struct Rig {
    GameObject* root;
    Animator* animator;
};

// A humanoid of 22 bones named after the bone map.
Rig BuildRig(int index, const std::shared_ptr<Avatar>& avatar, const std::shared_ptr<AnimatorController>& ctrl) {
    GameObject* root = GameObject::Create("Character " + std::to_string(index));
    // Ten characters per row, 2 apart. The division is done on ints before the cast, so index 37
    // lands at x = 14, z = 6.
    root->transform()->SetPosition({static_cast<float>(index % 10) * 2.0f, 0, static_cast<float>(index / 10) * 2.0f});
    // Bones are created in enum order, and Find can return a parent only if it already stands
    // under the root. A parent must therefore come before its children in that order.
    for (int b = 0; b < kHumanBoneCount; ++b) {
        const std::string& path = avatar->bonePaths[b];
        // The part before the last slash is the parent's path, the rest is the object's name:
        // "Hips/Spine/Chest" splits at 10 into "Hips/Spine" and "Chest". "Hips" has no slash, so
        // it hangs directly on the root.
        auto slash = path.find_last_of('/');
        Transform* parent = slash == std::string::npos ? root->transform() : root->transform()->Find(path.substr(0, slash));
        GameObject* go = GameObject::Create(path.substr(slash == std::string::npos ? 0 : slash + 1), parent);
        // Kept by a bone whose name matches none of the tests below.
        Vector3 offset(0, 0.12f, 0);
        std::string_view name = HumanBoneName(static_cast<B>(b));
        // rfind with position 0 is a starts-with test. Centre bones get +1 too, which is harmless
        // because their offsets do not use the side.
        float side = name.rfind("Left", 0) == 0 ? -1.0f : 1.0f;
        // The first match wins. Down a leg the heights add up as 1.0 - 0.05 - 0.45 - 0.45 = 0.05
        // for the foot and 0 for the toes, so the character stands on its root's plane. The knee
        // sits 0.02 forward and the foot comes back by the same amount, so the leg is not quite
        // straight.
        if (name == "Hips") offset = {0, 1.0f, 0};
        else if (name.find("UpperLeg") != std::string_view::npos) offset = {0.1f * side, -0.05f, 0};
        else if (name.find("LowerLeg") != std::string_view::npos) offset = {0, -0.45f, 0.02f};
        else if (name.find("Foot") != std::string_view::npos) offset = {0, -0.45f, -0.02f};
        else if (name.find("Toes") != std::string_view::npos) offset = {0, -0.05f, 0.1f};
        else if (name.find("Shoulder") != std::string_view::npos) offset = {0.05f * side, 0.1f, 0};
        else if (name.find("UpperArm") != std::string_view::npos) offset = {0.1f * side, 0, 0};
        else if (name.find("LowerArm") != std::string_view::npos) offset = {0, -0.28f, -0.02f};
        else if (name.find("Hand") != std::string_view::npos) offset = {0, -0.25f, 0.02f};
        go->transform()->SetLocalPosition(offset);
    }
    // Added after the loop, when the bone hierarchy that the avatar's paths refer to is complete.
    auto* a = root->AddComponent<Animator>();
    a->SetAvatar(avatar);
    a->SetController(ctrl);
    return {root, a};
}

// Fills 6 centre bones and 8 per side, 22 in total. BuildRig and CycleClip read these same
// strings, so object names and track paths agree by construction. A slot left empty would give
// BuildRig a nameless object under the root.
std::shared_ptr<Avatar> BenchAvatar() {
    auto avatar = std::make_shared<Avatar>();
    auto set = [&](B b, const std::string& path) { avatar->bonePaths[static_cast<int>(b)] = path; };
    set(B::Hips, "Hips");
    set(B::Spine, "Hips/Spine");
    set(B::Chest, "Hips/Spine/Chest");
    set(B::UpperChest, "Hips/Spine/Chest/UpperChest");
    set(B::Neck, "Hips/Spine/Chest/UpperChest/Neck");
    set(B::Head, "Hips/Spine/Chest/UpperChest/Neck/Head");
    for (const char* s : {"Left", "Right"}) {
        std::string side = s;
        bool left = side == "Left";
        set(left ? B::LeftUpperLeg : B::RightUpperLeg, "Hips/" + side + "UpperLeg");
        set(left ? B::LeftLowerLeg : B::RightLowerLeg, "Hips/" + side + "UpperLeg/" + side + "LowerLeg");
        set(left ? B::LeftFoot : B::RightFoot, "Hips/" + side + "UpperLeg/" + side + "LowerLeg/" + side + "Foot");
        set(left ? B::LeftToes : B::RightToes,
            "Hips/" + side + "UpperLeg/" + side + "LowerLeg/" + side + "Foot/" + side + "Toes");
        // Despite the short name this is the upper chest's path with a trailing slash, so the
        // shoulders hang on that bone.
        std::string chest = "Hips/Spine/Chest/UpperChest/";
        set(left ? B::LeftShoulder : B::RightShoulder, chest + side + "Shoulder");
        set(left ? B::LeftUpperArm : B::RightUpperArm, chest + side + "Shoulder/" + side + "UpperArm");
        set(left ? B::LeftLowerArm : B::RightLowerArm, chest + side + "Shoulder/" + side + "UpperArm/" + side + "LowerArm");
        set(left ? B::LeftHand : B::RightHand,
            chest + side + "Shoulder/" + side + "UpperArm/" + side + "LowerArm/" + side + "Hand");
    }
    return avatar;
}

// A 1 s locomotion cycle at 30 keys per second: every bone rotates, the hips bob.
std::shared_ptr<AnimationClip> CycleClip(const std::string& name, const Avatar& avatar, float amplitude, float length) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    clip->length = length;
    clip->wrapMode = WrapMode::Loop;
    // The extra key closes the loop at time == length: 1 s gives 31 keys, 1/30 s apart. The length
    // has to be at least 1/30 s, or the division by keys - 1 below would be by zero.
    const int keys = static_cast<int>(length * 30.0f) + 1;
    for (int b = 0; b < kHumanBoneCount; ++b) {
        BoneTrack t;
        t.path = avatar.bonePaths[b];
        for (int k = 0; k < keys; ++k) {
            float time = length * static_cast<float>(k) / static_cast<float>(keys - 1);
            // The bone index shifts the phase by one radian per bone, so the bones do not swing in
            // unison. First and last key differ by a full turn, so the loop joins without a jump.
            float phase = 2.0f * Mathf::PI * time / length + static_cast<float>(b);
            Quaternion q = Quaternion::Euler(amplitude * std::sin(phase), 0.3f * amplitude * std::cos(phase), 0);
            t.rotation.times.push_back(time);
            // Values are stored flat: four floats per rotation key here, three per position key
            // below, in step with the times.
            t.rotation.values.insert(t.rotation.values.end(), {q.x, q.y, q.z, q.w});
            // Only slot 0 gets a position track. Doubling the phase makes it bob twice per cycle,
            // between 0.97 and 1.03, around the height of 1.0 that BuildRig gives the hips.
            if (b == 0) {
                t.position.times.push_back(time);
                t.position.values.insert(t.position.values.end(), {0.0f, 1.0f + 0.03f * std::sin(2 * phase), 0.0f});
            }
        }
        clip->tracks.push_back(std::move(t));
    }
    clip->Finish();
    return clip;
}

// Builds both clips in code and hands them to the parser through a lookup, so no content files are
// needed for them. The clip names in the JSON must match the map's keys, since an unknown name
// makes operator[] return a null clip.
std::shared_ptr<AnimatorController> BenchController(const Avatar& avatar) {
    std::map<std::string, std::shared_ptr<AnimationClip>> clips = {{"walk", CycleClip("Walk", avatar, 25.0f, 1.0f)},
                                                                   {"run", CycleClip("Run", avatar, 40.0f, 0.7f)}};
    std::string error;
    auto ctrl = AnimatorController::Parse(R"({
      "parameters": [{"name": "velocity", "type": "Float"}],
      "layers": [{"states": [{"name": "Locomotion", "blendTree": {"type": "1D", "parameter": "velocity",
          "children": [{"clip": "walk", "threshold": 0}, {"clip": "run", "threshold": 1}]}}]}]})",
                                          "bench.json", error, [&](const std::string& ref, std::string&) { return clips[ref]; });
    return ctrl;
}

}  // namespace

// The body is empty because the class has no fields to register.
BRAWLER_COMPONENT_NAMED(BenchFeet, engine::Component, "BenchFeet") {}

// One character's animation frame: state machine, sampling, blending, root motion, foot IK.
[[gnu::noinline]] void AnimateOneCharacter(Animator* a, float dt) {
    // Kept out of line so that a profiler sees the three passes as one function of its own.
    a->EvaluatePass(dt);
    a->RootMotionPass();
    a->IKPass();
}

static void BM_AnimationHumanoidWithFootIK(benchmark::State& state) {
    LogRouter::SetEchoToStderr(false);
    FrameLoop::ResetForTests();
    SceneManager::CreateEmptyScene("bench");
    auto avatar = BenchAvatar();
    auto ctrl = BenchController(*avatar);
    Rig rig = BuildRig(0, avatar, ctrl);
    // Has to sit on the root beside the Animator, because OnAnimatorIK looks that component up on
    // its own object.
    rig.root->AddComponent<BenchFeet>();
    // Lies between the thresholds 0 and 1, so the pose is a blend of walk and run and not a single
    // clip.
    rig.animator->SetFloat("velocity", 0.4f);
    // Warm-up outside the measured function: binding happens on the first pass.
    for (int i = 0; i < 10; ++i) {
        rig.animator->EvaluatePass(1.0f / 60.0f);
        rig.animator->RootMotionPass();
        rig.animator->IKPass();
    }
    for (auto _ : state) AnimateOneCharacter(rig.animator, 1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations());
    FrameLoop::ResetForTests();
}
BENCHMARK(BM_AnimationHumanoidWithFootIK);

// Times EvaluatePass alone: no root motion, no IK and no BenchFeet. The avatar and the controller
// are shared by the 100 characters.
static void BM_AnimationPose100Humanoids(benchmark::State& state) {
    LogRouter::SetEchoToStderr(false);
    FrameLoop::ResetForTests();
    SceneManager::CreateEmptyScene("bench");
    auto avatar = BenchAvatar();
    auto ctrl = BenchController(*avatar);
    std::vector<Animator*> animators;
    for (int i = 0; i < 100; ++i) {
        Rig r = BuildRig(i, avatar, ctrl);
        // Spreads the characters over ten speeds from 0 to 1 with both ends included; i = 3 gives
        // 0.33.
        r.animator->SetFloat("velocity", static_cast<float>(i % 10) / 9.0f);
        animators.push_back(r.animator);
    }
    // One untimed pass, so that first-use binding stays out of the measurement.
    for (Animator* a : animators) a->EvaluatePass(1.0f / 60.0f);
    for (auto _ : state)
        for (Animator* a : animators) a->EvaluatePass(1.0f / 60.0f);
    // Counts characters, not passes over the crowd, so the items rate is per character.
    state.SetItemsProcessed(state.iterations() * 100);
    FrameLoop::ResetForTests();
}
BENCHMARK(BM_AnimationPose100Humanoids);

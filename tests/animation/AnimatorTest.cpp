// The Animator's state machine: parameters, transitions and cross-fades, layers with masks,
// blend trees, Play / CrossFade, and switching it off.
#include "AnimationTestRig.h"
#include "support/SceneFixture.h"

using namespace engine;
using namespace animtest;
using B = HumanBodyBones;

namespace {

class AnimatorTest : public test::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        h = BuildHumanoid();
    }
    // Yaw of a bone's local rotation, in degrees (-180..180).
    float LocalYaw(B b) {
        Vector3 f = h.bone(b)->localRotation() * Vector3::forward();
        return std::atan2(f.x, f.z) * Mathf::Rad2Deg;
    }
    Humanoid h;
};

// Idle and Walk turn the spine to different yaws so the blend is visible on one bone.
const char* kLocomotion = R"({
  "parameters": [
    {"name": "velocity", "type": "Float"}, {"name": "die", "type": "Trigger"},
    {"name": "punch", "type": "Trigger"}, {"name": "armed", "type": "Bool"}, {"name": "mode", "type": "Int"}
  ],
  "layers": [{
    "name": "Base Layer", "defaultState": "Idle",
    "states": [
      {"name": "Idle", "clip": "idle", "transitions": [
        {"to": "Walk", "conditions": [{"parameter": "velocity", "mode": "Greater", "threshold": 0.1}], "duration": 0.2},
        {"to": "Punch", "conditions": [{"parameter": "punch", "mode": "If"}], "duration": 0}]},
      {"name": "Walk", "clip": "walk", "tag": "Moving", "transitions": [
        {"to": "Idle", "conditions": [{"parameter": "velocity", "mode": "Less", "threshold": 0.1}], "duration": 0.2}]},
      {"name": "Punch", "clip": "punch", "transitions": [{"to": "Idle", "exitTime": 0.9, "duration": 0}]},
      {"name": "Die", "clip": "die"},
      {"name": "Mode2", "clip": "idle"}
    ],
    "anyState": [
      {"to": "Die", "conditions": [{"parameter": "die", "mode": "If"}], "duration": 0, "canTransitionToSelf": false},
      {"to": "Mode2", "conditions": [{"parameter": "mode", "mode": "Equals", "threshold": 2}], "duration": 0, "canTransitionToSelf": false}
    ]
  }]
})";

std::map<std::string, std::shared_ptr<AnimationClip>> locomotionClips() {
    return {{"idle", PoseClip("Idle", {{"Hips/Spine", {0, 0, 0}}})},
            {"walk", PoseClip("Walk", {{"Hips/Spine", {0, 40, 0}}})},
            {"punch", PoseClip("Punch", {{"Hips/Spine", {0, -30, 0}}}, 0.5f, WrapMode::Once)},
            {"die", PoseClip("Die", {{"Hips/Spine", {0, 90, 0}}}, 1.0f, WrapMode::Once)}};
}

TEST_F(AnimatorTest, FloatConditionCrossFadesOverTheTransitionDuration) {
    h.animator->SetController(Controller(kLocomotion, locomotionClips()));
    Step(2);
    EXPECT_TRUE(h.animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_TRUE(h.animator->GetCurrentAnimatorStateInfo(0).IsName("Base Layer.Idle"));
    EXPECT_NEAR(LocalYaw(B::Spine), 0.0f, 1e-3f);

    h.animator->SetFloat("velocity", 1.0f);
    Step(1);  // the transition starts: the pose is still all Idle
    ASSERT_TRUE(h.animator->IsInTransition(0));
    EXPECT_TRUE(h.animator->GetNextAnimatorStateInfo(0).IsName("Walk"));
    // Half-way through the 0.2 s fade (6 frames of 1/60 s) the spine is near half-way.
    Step(6);
    EXPECT_TRUE(h.animator->IsInTransition(0));
    float mid = LocalYaw(B::Spine);
    EXPECT_GT(mid, 10.0f);
    EXPECT_LT(mid, 30.0f);
    Step(10);
    EXPECT_FALSE(h.animator->IsInTransition(0));
    EXPECT_TRUE(h.animator->GetCurrentAnimatorStateInfo(0).IsName("Walk"));
    EXPECT_TRUE(h.animator->GetCurrentAnimatorStateInfo(0).IsTag("Moving"));
    EXPECT_NEAR(LocalYaw(B::Spine), 40.0f, 1e-2f);

    h.animator->SetFloat("velocity", 0.0f);
    Step(20);
    EXPECT_TRUE(h.animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_NEAR(LocalYaw(B::Spine), 0.0f, 1e-2f);
}

TEST_F(AnimatorTest, TriggersFireOnceAndExitTimeReturns) {
    h.animator->SetController(Controller(kLocomotion, locomotionClips()));
    Step(1);
    h.animator->SetTrigger("punch");
    Step(1);
    EXPECT_TRUE(h.animator->GetCurrentAnimatorStateInfo(0).IsName("Punch"));
    EXPECT_FALSE(h.animator->GetBool("punch"));  // consumed by the transition
    // Punch lasts 0.5 s and leaves at normalized time 0.9.
    Step(25);
    EXPECT_TRUE(h.animator->GetCurrentAnimatorStateInfo(0).IsName("Punch"));
    Step(4);
    EXPECT_TRUE(h.animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    Step(60);
    EXPECT_TRUE(h.animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));  // no second punch

    // A reset trigger does nothing.
    h.animator->SetTrigger("punch");
    h.animator->ResetTrigger("punch");
    Step(2);
    EXPECT_TRUE(h.animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

TEST_F(AnimatorTest, AnyStateTransitionsAndIntegerConditions) {
    h.animator->SetController(Controller(kLocomotion, locomotionClips()));
    Step(1);
    h.animator->SetInteger("mode", 2);
    Step(1);
    EXPECT_TRUE(h.animator->GetCurrentAnimatorStateInfo(0).IsName("Mode2"));
    float t = h.animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
    Step(3);
    // Not re-entered every frame (no transition to itself).
    EXPECT_GT(h.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, t);
    h.animator->SetInteger("mode", 0);  // or the any-state transition would take it straight back
    h.animator->SetTrigger("die");
    Step(1);
    EXPECT_TRUE(h.animator->GetCurrentAnimatorStateInfo(0).IsName("Die"));
    Step(120);
    EXPECT_NEAR(LocalYaw(B::Spine), 90.0f, 1e-2f);  // a Once clip holds its last pose
    EXPECT_GT(h.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f);
}

TEST_F(AnimatorTest, PlayAndCrossFadeByName) {
    h.animator->SetController(Controller(kLocomotion, locomotionClips()));
    Step(1);
    h.animator->Play("Die", 0, 0.5f);
    EXPECT_TRUE(h.animator->GetCurrentAnimatorStateInfo(0).IsName("Die"));
    EXPECT_FLOAT_EQ(h.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
    Step(1);
    EXPECT_NEAR(LocalYaw(B::Spine), 90.0f, 1e-2f);
    h.animator->SetFloat("velocity", 1.0f);  // keeps Walk from leaving for Idle
    h.animator->CrossFadeInFixedTime("Walk", 0.5f);
    EXPECT_TRUE(h.animator->IsInTransition(0));
    Step(15);
    float mid = LocalYaw(B::Spine);
    EXPECT_LT(mid, 85.0f);
    EXPECT_GT(mid, 45.0f);
    Step(30);
    EXPECT_TRUE(h.animator->GetCurrentAnimatorStateInfo(0).IsName("Walk"));
    EXPECT_NEAR(LocalYaw(B::Spine), 40.0f, 1e-2f);

    h.animator->Play("NoSuchState");
    EXPECT_TRUE(log.HasDiagnosticContaining("no state named 'NoSuchState'"));
    EXPECT_TRUE(h.animator->GetCurrentAnimatorStateInfo(0).IsName("Walk"));
}

TEST_F(AnimatorTest, ParameterMisuseIsReportedOnceAndIgnored) {
    h.animator->SetController(Controller(kLocomotion, locomotionClips()));
    for (int i = 0; i < 5; ++i) h.animator->SetFloat("velocty", 1.0f);
    h.animator->SetBool("velocity", true);
    EXPECT_FLOAT_EQ(h.animator->GetFloat("velocity"), 0.0f);
    int named = 0;
    for (auto& line : log.Diagnostics()) named += line.find("'velocty'") != std::string::npos;
    EXPECT_EQ(named, 1);
    EXPECT_TRUE(log.HasDiagnosticContaining("SetBool on parameter 'velocity', which is a float"));
    h.animator->SetFloat(Animator::StringToHash("velocity"), 2.5f);
    EXPECT_FLOAT_EQ(h.animator->GetFloat("velocity"), 2.5f);
}

TEST_F(AnimatorTest, SwitchedOffTheAnimatorLeavesThePoseAlone) {
    h.animator->SetController(Controller(kLocomotion, locomotionClips()));
    h.animator->Play("Walk");
    Step(2);
    h.animator->SetEnabled(false);
    // Something else (a ragdoll) moves the bone: the Animator must not put it back.
    h.bone(B::Spine)->SetLocalRotation(Quaternion::Euler(10, 0, 0));
    Step(10);
    EXPECT_TRUE(h.bone(B::Spine)->localRotation() == Quaternion::Euler(10, 0, 0));
    h.animator->SetEnabled(true);
    Step(1);
    // Back on: it starts over from the default state.
    EXPECT_TRUE(h.animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_NEAR(LocalYaw(B::Spine), 0.0f, 1e-3f);
}

TEST_F(AnimatorTest, ControllerFormatRefusesBadData) {
    struct Row { std::string text; const char* needle; };
    const Row rows[] = {
        {R"({"layers": []})", "layers"},
        {R"({"layers": [{"states": [{"name": "A", "clip": "nope"}]}]})", "clip 'nope'"},
        {R"({"layers": [{"states": [{"name": "A", "clip": "idle", "transitions": [{"to": "B", "exitTime": 1}]}]}]})", "no state named 'B'"},
        {R"({"layers": [{"states": [{"name": "A", "clip": "idle", "transitions": [{"to": "A"}]}]}]})", "needs conditions or an exit time"},
        {R"({"parameters": [{"name": "x", "type": "Float"}], "layers": [{"states": [{"name": "A", "clip": "idle",
            "transitions": [{"to": "A", "conditions": [{"parameter": "x", "mode": "If"}]}]}]}]})", "does not fit parameter 'x'"},
        {R"({"parameters": [{"name": "x", "type": "Float"}, {"name": "x", "type": "Int"}], "layers": [{"states": [{"name": "A"}]}]})", "declared twice"},
        {R"({"layers": [{"states": [{"name": "A", "blendTree": {"type": "1D", "parameter": "v", "children": []}}]}]})", "no parameter named 'v'"},
        {R"({"layers": [{"mask": [3], "states": [{"name": "A"}]}]})", "mask"},
    };
    for (const Row& r : rows) {
        std::string error;
        EXPECT_FALSE(Controller(r.text, locomotionClips(), &error)) << r.text;
        EXPECT_NE(error.find("test-controller.json"), std::string::npos) << error;
        EXPECT_NE(error.find(r.needle), std::string::npos) << error;
    }
}

// ---------------------------------------------------------------------------------------------
// Layers: weight and bone mask.

TEST_F(AnimatorTest, OverrideLayerBlendsByWeightInsideItsMaskOnly) {
    // Base: every listed bone at yaw 0 with roll 20; armed layer: yaw 60 on spine, arm and leg.
    std::map<std::string, Vector3> base = {{"Hips/Spine", {0, 0, 20}},
                                           {"Hips/Spine/Chest/UpperChest/LeftShoulder/LeftUpperArm", {0, 0, 20}},
                                           {"Hips/LeftUpperLeg", {0, 0, 20}}};
    std::map<std::string, Vector3> armed = {{"Hips/Spine", {0, 60, 0}},
                                            {"Hips/Spine/Chest/UpperChest/LeftShoulder/LeftUpperArm", {0, 60, 0}},
                                            {"Hips/LeftUpperLeg", {0, 60, 0}}};
    auto ctrl = Controller(R"({
      "layers": [
        {"name": "Base Layer", "states": [{"name": "Idle", "clip": "base"}]},
        {"name": "Armed", "weight": 0, "mask": ["Spine"], "states": [{"name": "Aim", "clip": "armed"}]}
      ]})", {{"base", PoseClip("Base", base)}, {"armed", PoseClip("Armed", armed)}});
    ASSERT_TRUE(ctrl);
    h.animator->SetController(ctrl);
    const B probes[] = {B::Spine, B::LeftUpperArm, B::LeftUpperLeg};
    for (float w : {0.0f, 0.25f, 1.0f}) {
        h.animator->SetLayerWeight(1, w);
        Step(1);
        EXPECT_FLOAT_EQ(h.animator->GetLayerWeight(1), w);
        for (B b : probes) {
            bool masked = b != B::LeftUpperLeg;
            Quaternion expected = Quaternion::Lerp(Quaternion::Euler(0, 0, 20), Quaternion::Euler(0, 60, 0), masked ? w : 0.0f);
            EXPECT_LT(Quaternion::Angle(h.bone(b)->localRotation(), expected), 0.05f)
                << HumanBoneName(b) << " at layer weight " << w;
        }
    }
    h.animator->SetLayerWeight(1, 7.0f);
    EXPECT_FLOAT_EQ(h.animator->GetLayerWeight(1), 1.0f);
    h.animator->SetLayerWeight(0, 0.0f);
    EXPECT_FLOAT_EQ(h.animator->GetLayerWeight(0), 1.0f);
    h.animator->SetLayerWeight(5, 1.0f);
    EXPECT_TRUE(log.HasDiagnosticContaining("SetLayerWeight: no layer 5"));
}

TEST_F(AnimatorTest, AdditiveLayerAddsItsDifferenceFromTheBindPose) {
    auto ctrl = Controller(R"({
      "layers": [
        {"name": "Base Layer", "states": [{"name": "Idle", "clip": "base"}]},
        {"name": "Lean", "weight": 0.5, "blending": "Additive", "states": [{"name": "Lean", "clip": "lean"}]}
      ]})", {{"base", PoseClip("Base", {{"Hips/Spine", {0, 30, 0}}})}, {"lean", PoseClip("Lean", {{"Hips/Spine", {0, 20, 0}}})}});
    h.animator->SetController(ctrl);
    Step(1);
    EXPECT_NEAR(LocalYaw(B::Spine), 30.0f + 0.5f * 20.0f, 1e-2f);
}

// ---------------------------------------------------------------------------------------------
// Blend trees.

TEST_F(AnimatorTest, OneDimensionalBlendTreeInterpolatesBetweenNeighbours) {
    auto ctrl = Controller(R"({
      "parameters": [{"name": "velocity", "type": "Float"}],
      "layers": [{"states": [{"name": "Move", "blendTree": {"type": "1D", "parameter": "velocity", "children": [
          {"clip": "idle", "threshold": 0}, {"clip": "walk", "threshold": 0.5}, {"clip": "run", "threshold": 1}]}}]}]})",
                           {{"idle", PoseClip("Idle", {{"Hips/Spine", {0, 0, 0}}})},
                            {"walk", PoseClip("Walk", {{"Hips/Spine", {0, 20, 0}}}, 1.0f)},
                            {"run", PoseClip("Run", {{"Hips/Spine", {0, 60, 0}}}, 0.5f)}});
    ASSERT_TRUE(ctrl);
    h.animator->SetController(ctrl);
    struct Row { float v, yaw; };
    // Neighbour weights on the 0 / 0.5 / 1 thresholds, clamped outside.
    for (Row r : {Row{-1.0f, 0.0f}, Row{0.25f, 10.0f}, Row{0.5f, 20.0f}, Row{0.75f, 40.0f}, Row{3.0f, 60.0f}}) {
        h.animator->SetFloat("velocity", r.v);
        Step(1);
        EXPECT_NEAR(LocalYaw(B::Spine), r.yaw, 0.3f) << "velocity " << r.v;
    }
    // The state's length is the weighted length of its clips.
    h.animator->SetFloat("velocity", 0.75f);
    Step(1);
    EXPECT_NEAR(h.animator->GetCurrentAnimatorStateInfo(0).length, 0.5f * 1.0f + 0.5f * 0.5f, 1e-4f);
}

TEST_F(AnimatorTest, DirectionalBlendTreeWeighsByDirectionAndSpeed) {
    // Each clip puts a distinct offset on the hips, so the blended offset reveals the weights.
    auto clip = [](const char* n, Vector3 p) { return MoveClip(n, "Hips", p, p); };
    auto ctrl = Controller(R"({
      "parameters": [{"name": "horizontal", "type": "Float"}, {"name": "vertical", "type": "Float"}],
      "layers": [{"states": [{"name": "Strafe", "blendTree": {"type": "2DFreeformDirectional",
          "parameterX": "horizontal", "parameterY": "vertical", "children": [
          {"clip": "idle", "position": [0, 0]}, {"clip": "fwd", "position": [0, 1]}, {"clip": "back", "position": [0, -1]},
          {"clip": "left", "position": [-1, 0]}, {"clip": "right", "position": [1, 0]}]}}]}]})",
                           {{"idle", clip("Idle", {0, 0, 0})}, {"fwd", clip("Fwd", {0, 0, 1})},
                            {"back", clip("Back", {0, 0, -1})}, {"left", clip("Left", {-1, 0, 0})},
                            {"right", clip("Right", {1, 0, 0})}});
    ASSERT_TRUE(ctrl);
    h.animator->SetController(ctrl);
    auto at = [&](float x, float y) {
        h.animator->SetFloat("horizontal", x);
        h.animator->SetFloat("vertical", y);
        Step(1);
        return h.bone(B::Hips)->localPosition();
    };
    // On a child: that child alone.
    for (Vector2 p : {Vector2(0, 1), Vector2(0, -1), Vector2(-1, 0), Vector2(1, 0), Vector2(0, 0)}) {
        Vector3 got = at(p.x, p.y);
        EXPECT_NEAR(got.x, p.x, 1e-4f);
        EXPECT_NEAR(got.z, p.y, 1e-4f);
    }
    // Diagonal at full speed: forward and right share equally, nothing of idle or the others.
    float d = std::sqrt(0.5f);
    Vector3 diag = at(d, d);
    EXPECT_NEAR(diag.x, 0.5f, 1e-3f);
    EXPECT_NEAR(diag.z, 0.5f, 1e-3f);
    // Half speed straight ahead: half idle, half forward.
    EXPECT_NEAR(at(0, 0.5f).z, 0.5f, 1e-3f);
    // Weights are never negative: the blend stays inside the children's hull.
    for (float a = 0; a < 360; a += 15) {
        Vector3 p = at(std::sin(a * Mathf::Deg2Rad) * 0.7f, std::cos(a * Mathf::Deg2Rad) * 0.7f);
        EXPECT_LE(std::abs(p.x) + std::abs(p.z), 1.0f + 1e-3f) << a;
    }
}

// A clip's float curve on "Animator" drives the float parameter of the same name, blended across a
// cross-fade like any other curve.
TEST_F(AnimatorTest, ClipCurvesDriveTheFloatParametersTheyName) {
    auto stand = PoseClip("Stand", {{"Hips/Spine", {0, 0, 0}}}, 1.0f);
    stand->curves.push_back({"", "Animator", "LeftFootHeight", AnimationCurve::Constant(0, 1, 0.2f)});
    auto step = PoseClip("Step", {{"Hips/Spine", {0, 20, 0}}}, 1.0f);
    step->curves.push_back({"", "Animator", "LeftFootHeight", AnimationCurve::Linear(0, 0.0f, 1, 1.0f)});
    // Names that cannot be driven: no such parameter, and one that is not a float.
    step->curves.push_back({"", "Animator", "RightFootHeight", AnimationCurve::Constant(0, 1, 1.0f)});
    step->curves.push_back({"", "Animator", "moving", AnimationCurve::Constant(0, 1, 1.0f)});
    stand->Finish();
    step->Finish();
    h.animator->SetController(Controller(R"({
      "parameters": [{"name": "LeftFootHeight", "type": "Float", "default": 0.7}, {"name": "moving", "type": "Bool"}],
      "layers": [{"states": [
        {"name": "Stand", "clip": "stand", "transitions": [
          {"to": "Step", "conditions": [{"parameter": "moving", "mode": "If"}], "duration": 0.5}]},
        {"name": "Step", "clip": "step"}]}]})",
                                         {{"stand", stand}, {"step", step}}));
    Step(3);
    EXPECT_NEAR(h.animator->GetFloat("LeftFootHeight"), 0.2f, 1e-5f);
    // The curve owns the parameter: a value set from code lasts until the next pass.
    h.animator->SetFloat("LeftFootHeight", 5.0f);
    Step(1);
    EXPECT_NEAR(h.animator->GetFloat("LeftFootHeight"), 0.2f, 1e-5f);

    h.animator->SetBool("moving", true);
    Step(1);  // the fade begins: Step is sampled at its start, weight 0
    Step(15);  // half-way through the 0.5 s fade; Step has run 0.25 s
    const float atHalf = h.animator->GetFloat("LeftFootHeight");
    EXPECT_NEAR(atHalf, 0.5f * 0.2f + 0.5f * 0.25f, 0.03f);
    Step(30);  // the fade is over; Step has run 0.75 s
    EXPECT_FALSE(h.animator->IsInTransition(0));
    EXPECT_NEAR(h.animator->GetFloat("LeftFootHeight"), 0.75f, 0.03f);
    EXPECT_TRUE(h.animator->GetBool("moving"));  // a Bool is not driven by a curve
    EXPECT_TRUE(log.HasDiagnosticContaining("curve '.:Animator.RightFootHeight': the Animator's controller has no float parameter 'RightFootHeight'"));
    EXPECT_TRUE(log.HasDiagnosticContaining("curve '.:Animator.moving': the Animator's controller has no float parameter 'moving'"));
}

}  // namespace

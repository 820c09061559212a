// Root motion, the update-with-physics mode, two-bone IK, look-at and body placement.
#include "AnimationTestRig.h"
#include "engine/scene/Reflect.h"
#include "support/SceneFixture.h"

using namespace engine;
using namespace animtest;
using B = HumanBodyBones;

namespace {

// Takes the root motion itself, as a character controller does.
class MotionTaker : public Component {
public:
    int calls = 0;
    Vector3 summed;
    float yawSummed = 0.0f;
    // Overriding this hands the frame's motion to the component, and the animator then leaves the
    // transform alone. The counts show whether it is called once per update.
    void OnAnimatorMove() override {
        auto* a = GetComponent<Animator>();
        ++calls;
        summed += a->deltaPosition();
        // Yaw is read from where the delta turns the forward axis: atan2 of x and z is 0 facing +Z
        // and 90 degrees facing +X. Summing yaw is valid for turns about the vertical axis.
        Vector3 f = a->deltaRotation() * Vector3::forward();
        yawSummed += std::atan2(f.x, f.z) * Mathf::Rad2Deg;
    }
};

// Sets IK goals from fields during the IK pass.
class IKDriver : public Component {
public:
    // Each test installs its own callback, often with references to locals, so the skeleton must
    // not be stepped after those locals are gone. It may stay empty, in which case the pass is
    // just counted.
    std::function<void(Animator&)> onIK;
    int passes = 0;
    void OnAnimatorIK(int layer) override {
        // The controllers here have a single layer, so the pass must come for layer 0.
        EXPECT_EQ(layer, 0);
        ++passes;
        if (onIK) onIK(*GetComponent<Animator>());
    }
};

}  // namespace

// The bodies are empty because no clip or event addresses these components by field or method
// name.
BRAWLER_COMPONENT_NAMED(MotionTaker, engine::Component, "MotionTaker") {}
BRAWLER_COMPONENT_NAMED(IKDriver, engine::Component, "IKDriver") {}

namespace {

// Prepares two looping clips that separate the parts of root motion: one travels without turning,
// the other turns on the spot. A test picks one with UseClip before stepping.
class RootMotionTest : public test::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        h = BuildHumanoid();
        // Walk: the hips travel 2 m forward per 1 s loop while turning 90 degrees.
        auto walk = std::make_shared<AnimationClip>();
        walk->name = "WalkTurn";
        walk->length = 1.0f;
        walk->wrapMode = WrapMode::Loop;
        // Names the track whose motion is taken out of the pose and reported as the object's own
        // movement.
        walk->rootMotionPath = "Hips";
        BoneTrack t;
        t.path = "Hips";
        t.position.times = {0.0f, 1.0f};
        // Values are flat x, y, z triples, so the hips go from (0, 1, 0) to (0, 1, 2): 2 m/s at a
        // constant height of 1 m.
        t.position.values = {0, 1, 0, 0, 1, 2};
        t.position.SetLinearTangents();
        walk->tracks.push_back(t);
        walk->Finish();
        straight = walk;
        // A copy keeps the length, wrap mode and root motion path, while the edits below leave the
        // straight clip untouched.
        auto turning = std::make_shared<AnimationClip>(*walk);
        turning->name = "Turn";
        BoneTrack r;
        r.path = "Hips";
        // Five keys put 22.5 degrees between neighbours. Blending quaternion components linearly
        // does not turn at a perfectly even rate, and short arcs keep the difference small.
        const int keys = 5;
        for (int k = 0; k < keys; ++k) {
            float time = static_cast<float>(k) / (keys - 1);
            Quaternion q = Quaternion::Euler(0, 90.0f * time, 0);
            r.rotation.times.push_back(time);
            r.rotation.values.insert(r.rotation.values.end(), {q.x, q.y, q.z, q.w});
        }
        r.rotation.SetLinearTangents();
        turning->tracks[0].rotation = r.rotation;
        // Both position keys are now equal, so this clip yields rotation with no travel.
        turning->tracks[0].position.values = {0, 1, 0, 0, 1, 0};
        turning->tracks[0].position.SetLinearTangents();
        // The tracks were changed after the copy was made, so the clip has to be finished again.
        turning->Finish();
        turn = turning;
    }
    // Wraps the clip in a controller with one state, which the animator enters by default and
    // loops.
    void UseClip(const std::shared_ptr<AnimationClip>& clip) {
        h.animator->SetController(Controller(R"({"layers": [{"states": [{"name": "Go", "clip": "c"}]}]})", {{"c", clip}}));
    }
    Humanoid h;
    std::shared_ptr<AnimationClip> straight, turn;
};

// The travel follows the object's facing and keeps adding up across loop ends. Facing +X for 2.5 s
// at 2 m/s must give x = 5 and leave z at 0. A jump back at each loop would show as a shortfall of
// whole 2 m strides.
TEST_F(RootMotionTest, AppliedRootMotionMovesTheObjectAndKeepsTheHipsInPlace) {
    UseClip(straight);
    h.root->transform()->SetRotation(Quaternion::Euler(0, 90, 0));  // facing +X
    h.animator->applyRootMotion = true;
    const int frames = 150;  // 2.5 s: the travel crosses loop ends
    Step(frames);
    const float seconds = static_cast<float>(frames) / 60.0f;
    Vector3 p = h.root->transform()->position();
    EXPECT_NEAR(p.x, 2.0f * seconds, 1e-3f);
    EXPECT_NEAR(p.z, 0.0f, 1e-4f);
    EXPECT_NEAR(h.bone(B::Hips)->localPosition().z, 0.0f, 1e-5f);  // travel removed from the pose
    // Height is not part of the travel that is removed, so the hips stay 1 m up instead of sinking
    // to the object's origin.
    EXPECT_NEAR(h.bone(B::Hips)->localPosition().y, 1.0f, 1e-5f);
    // The delta covers the last frame alone, 2/60 m, and velocity is that delta per second.
    EXPECT_NEAR(h.animator->deltaPosition().x, 2.0f / 60.0f, 1e-4f);
    EXPECT_NEAR(h.animator->velocity().x, 2.0f, 1e-2f);
}

// The deltas are computed whether or not they are applied. The object faces +Z here, so the
// frame's travel is reported on z.
TEST_F(RootMotionTest, WithoutApplyTheObjectStaysButDeltasAreReported) {
    UseClip(straight);
    Step(30);
    EXPECT_TRUE(h.root->transform()->position() == Vector3::zero());
    EXPECT_NEAR(h.animator->deltaPosition().z, 2.0f / 60.0f, 1e-4f);
}

// The turn is moved from the hips to the object: the object ends at 135 degrees and the hips' own
// rotation stays at identity. Otherwise the body would turn twice.
TEST_F(RootMotionTest, RootYawTurnsTheObject) {
    UseClip(turn);
    h.animator->applyRootMotion = true;
    Step(90);  // 1.5 loops: 135 degrees
    Vector3 f = h.root->transform()->forward();
    float yaw = std::atan2(f.x, f.z) * Mathf::Rad2Deg;
    EXPECT_NEAR(yaw, 135.0f, 0.2f);
    EXPECT_LT(Quaternion::Angle(h.bone(B::Hips)->localRotation(), Quaternion::identity()), 0.01f);
}

// With a taker present, applyRootMotion no longer moves the object. The 60 deltas of one second
// still add up to the full 2 m stride.
TEST_F(RootMotionTest, AComponentOverridingOnAnimatorMoveTakesTheMotion) {
    UseClip(straight);
    h.animator->applyRootMotion = true;
    auto* taker = h.root->AddComponent<MotionTaker>();
    Step(60);
    EXPECT_EQ(taker->calls, 60);
    EXPECT_NEAR(taker->summed.z, 2.0f, 1e-3f);
    EXPECT_TRUE(h.root->transform()->position() == Vector3::zero());  // handed over, not applied
    // A taker can still ask for the default behaviour. This applies the latest delta once, so the
    // object moves one frame's share and not the whole second.
    h.animator->ApplyBuiltinRootMotion();
    EXPECT_NEAR(h.root->transform()->position().z, 2.0f / 60.0f, 1e-4f);
}

// In this mode the animator advances by the fixed step, so there are fewer updates than frames:
// 0.5 s / 0.02 s = 25. The callback comes although applyRootMotion was not switched on, and each
// delta spans one physics step, 0.04 m.
TEST_F(RootMotionTest, AnimatePhysicsAdvancesInPhysicsSteps) {
    UseClip(straight);
    h.animator->updateMode = AnimatorUpdateMode::AnimatePhysics;
    auto* taker = h.root->AddComponent<MotionTaker>();
    Step(30);  // 0.5 s of frames: 25 physics steps of 0.02 s
    EXPECT_EQ(taker->calls, 25);
    EXPECT_NEAR(h.animator->deltaPosition().z, 2.0f * 0.02f, 1e-4f);
    // The clip lasts 1 s, so 25 steps of 0.02 s put the normalized time at 0.5.
    EXPECT_NEAR(h.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 25 * 0.02f, 1e-4f);
}

// ---------------------------------------------------------------------------------------------
// Two-bone IK.

class IKTest : public test::SceneFixture {
protected:
    // The clip just holds the spine at zero rotation, so any limb movement seen in these tests
    // comes from the IK pass.
    void SetUp() override {
        SceneFixture::SetUp();
        h = BuildHumanoid();
        h.animator->SetController(
            Controller(R"({"layers": [{"states": [{"name": "Stand", "clip": "c"}]}]})", {{"c", PoseClip("Stand", {{"Hips/Spine", {0, 0, 0}}})}}));
        driver = h.root->AddComponent<IKDriver>();
    }
    // Which way the joint bends: the bend axis against the body's right. Knees bent forward
    // give +1, elbows bent back -1; a flipped joint changes the sign.
    float BendSide(B upper, B mid, B end) {
        // The cross product of the upper and the lower bone is the axis the joint bends about. For
        // a hip at (0, 1, 0), knee at (0, 0.5, 0.1) and foot at the origin it points to +X, hence
        // +1. It is normalized, so the result tells the direction of the bend and not its size.
        Vector3 a = h.bone(upper)->position(), b = h.bone(mid)->position(), c = h.bone(end)->position();
        return Vector3::Dot(Vector3::Cross(b - a, c - b).normalized(), h.root->transform()->right());
    }
    Humanoid h;
    IKDriver* driver = nullptr;
};

// Goals are set in turn on one rig, so a bad solve that spoils the next pose would be caught. The
// hip is the centre of reach: (-0.1, 0.3, 0.1) lies about 0.66 m from it, while (-0.6, 0.2, 0.4)
// lies about 0.99 m away, beyond the 0.90 m leg.
TEST_F(IKTest, FeetReachReachableGoalsAndStretchTowardOthersWithoutFlipping) {
    struct Row { Vector3 goal; bool reachable; };
    // The left leg hangs from (-0.1, 0.95, 0) with 0.45 + 0.45 m bones.
    const Row rows[] = {{{-0.1f, 0.3f, 0.1f}, true}, {{-0.2f, 0.5f, 0.3f}, true}, {{0.0f, 0.2f, -0.2f}, true},
                        {{-0.1f, 0.6f, 0.4f}, true}, {{-0.1f, -1.0f, 0.0f}, false}, {{-0.1f, 0.9f, 1.5f}, false},
                        {{-0.6f, 0.2f, 0.4f}, false}};
    for (const Row& r : rows) {
        // The callback refers to the current row, so it is replaced on every turn of the loop
        // before the next step runs.
        driver->onIK = [&](Animator& a) {
            a.SetIKPosition(AvatarIKGoal::LeftFoot, r.goal);
            a.SetIKPositionWeight(AvatarIKGoal::LeftFoot, 1.0f);
        };
        Step(1);
        Vector3 foot = h.bone(B::LeftFoot)->position();
        Vector3 hip = h.bone(B::LeftUpperLeg)->position();
        SCOPED_TRACE(::testing::Message() << "goal " << r.goal.x << "," << r.goal.y << "," << r.goal.z);
        if (r.reachable) {
            EXPECT_LT(Vector3::Distance(foot, r.goal), 1e-3f);
        } else {
            // Out of reach: the leg points straight at the goal at full length.
            float legLength = std::sqrt(0.45f * 0.45f + 0.02f * 0.02f) * 2.0f;
            // Full length is the sum of both bones, each slightly longer than 0.45 m because of
            // the 0.02 m offset at the knee. The foot must stop there and the bones must not
            // stretch.
            EXPECT_NEAR(Vector3::Distance(hip, foot), legLength, 2e-3f);
            EXPECT_GT(Vector3::Dot((foot - hip).normalized(), (r.goal - hip).normalized()), 0.9999f);
        }
        // Checked for the far goals too, where the leg is almost straight and a tiny error could
        // turn the knee the wrong way.
        EXPECT_GT(BendSide(B::LeftUpperLeg, B::LeftLowerLeg, B::LeftFoot), 0.5f) << "the knee flipped backward";
        // The other leg was not touched.
        EXPECT_NEAR(h.bone(B::RightFoot)->position().y, 0.05f, 1e-4f);
    }
}

// Inside the pass a goal first reads as the animated hand with weight 0. Half weight then moves
// the hand half of the requested offset, (0, 0.1, 0.1), while full rotation weight takes the
// goal's world rotation outright.
TEST_F(IKTest, GoalsStartAtTheAnimatedPoseAndWeightsBlend) {
    Vector3 animated;
    driver->onIK = [&](Animator& a) {
        // Read before anything is set, because this is the value the final position is measured
        // from.
        animated = a.GetIKPosition(AvatarIKGoal::RightHand);
        EXPECT_FLOAT_EQ(a.GetIKPositionWeight(AvatarIKGoal::RightHand), 0.0f);
        a.SetIKPosition(AvatarIKGoal::RightHand, animated + Vector3(0, 0.2f, 0.2f));
        a.SetIKPositionWeight(AvatarIKGoal::RightHand, 0.5f);
        a.SetIKRotation(AvatarIKGoal::RightHand, Quaternion::Euler(0, 0, 90));
        a.SetIKRotationWeight(AvatarIKGoal::RightHand, 1.0f);
    };
    Step(1);
    Vector3 hand = h.bone(B::RightHand)->position();
    EXPECT_LT(Vector3::Distance(hand, animated + Vector3(0, 0.1f, 0.1f)), 1e-3f);
    EXPECT_LT(Quaternion::Angle(h.bone(B::RightHand)->rotation(), Quaternion::Euler(0, 0, 90)), 0.05f);
    // Elbows bend the opposite way to knees, so the sign is negative here.
    EXPECT_LT(BendSide(B::RightUpperArm, B::RightLowerArm, B::RightHand), 0.0f) << "the elbow should stay behind";
    EXPECT_EQ(driver->passes, 1);
}

// A call from ordinary code must leave a diagnostic and change nothing, which is why the weight
// still reads 0 afterwards.
TEST_F(IKTest, SettingGoalsOutsideTheIKPassIsRefused) {
    Step(1);
    h.animator->SetIKPositionWeight(AvatarIKGoal::LeftFoot, 1.0f);
    EXPECT_TRUE(log.HasDiagnosticContaining("inside OnAnimatorIK only"));
    EXPECT_FLOAT_EQ(h.animator->GetIKPositionWeight(AvatarIKGoal::LeftFoot), 0.0f);
}

// Shows why foot goals are used with body placement: lowering the hips by 0.15 m takes the free
// right foot from 0.05 to -0.10, while the weighted left leg bends its knee to keep the foot at
// 0.05.
TEST_F(IKTest, BodyPositionMovesTheSkeletonAndFootGoalsHold) {
    Vector3 hipsBefore;
    driver->onIK = [&](Animator& a) {
        hipsBefore = a.bodyPosition();
        // The foot's place is taken before the body moves and handed back as the goal afterwards,
        // which is what plants it.
        Vector3 leftFoot = a.GetIKPosition(AvatarIKGoal::LeftFoot);
        a.SetBodyPosition(hipsBefore + Vector3(0, -0.15f, 0));
        a.SetIKPosition(AvatarIKGoal::LeftFoot, leftFoot);
        a.SetIKPositionWeight(AvatarIKGoal::LeftFoot, 1.0f);
    };
    Step(1);
    EXPECT_NEAR(h.animator->bodyPosition().y, hipsBefore.y - 0.15f, 1e-4f);
    EXPECT_NEAR(h.bone(B::LeftFoot)->position().y, 0.05f, 1e-3f);   // planted by IK
    EXPECT_NEAR(h.bone(B::RightFoot)->position().y, -0.10f, 1e-3f);  // followed the hips down
    EXPECT_GT(BendSide(B::LeftUpperLeg, B::LeftLowerLeg, B::LeftFoot), 0.0f);
}

// Moves the body first and reads the goals later. The bones are sampled directly at the start of
// the pass to learn where the clip put them, and the goals must still answer with those places.
TEST_F(IKTest, GoalsReadAfterABodyMoveReportTheAnimatedPose) {
    // Goals nobody read before the hips moved (a hand, a foot) still answer where the clip put
    // them, not where the move carried them.
    Vector3 hand, foot, readHand, readFoot;
    Quaternion handRot, readHandRot;
    driver->onIK = [&](Animator& a) {
        hand = h.bone(B::RightHand)->position();
        handRot = h.bone(B::RightHand)->rotation();
        foot = h.bone(B::RightFoot)->position();
        a.SetBodyPosition(a.bodyPosition() + Vector3(0.05f, -0.2f, 0.1f));
        // The second move would expose a saved pose that is taken again on each call, since by now
        // the bones have already been carried along. Together the moves come to (0.05, -0.15,
        // 0.1).
        a.SetBodyPosition(a.bodyPosition() + Vector3(0, 0.05f, 0));
        readHand = a.GetIKPosition(AvatarIKGoal::RightHand);
        readHandRot = a.GetIKRotation(AvatarIKGoal::RightHand);
        readFoot = a.GetIKPosition(AvatarIKGoal::RightFoot);
    };
    Step(1);
    EXPECT_LT(Vector3::Distance(readHand, hand), 1e-4f);
    EXPECT_LT(Vector3::Distance(readFoot, foot), 1e-4f);
    EXPECT_LT(Quaternion::Angle(readHandRot, handRot), 0.01f);
    // Reading a goal gives it no weight, so the real hand still follows the body by the full sum
    // of both moves.
    EXPECT_LT(Vector3::Distance(h.bone(B::RightHand)->position(), hand + Vector3(0.05f, -0.15f, 0.1f)), 1e-3f)
        << "an unweighted hand rides with the body";
}

TEST_F(IKTest, GoalRotationsReadTheAnimatedPoseEachPass) {
    // The foot is turned by the clip; the body faces +X. Each pass the goal starts at the foot as
    // the clip posed it, whatever the goal was set to the pass before.
    const std::string foot = "Hips/LeftUpperLeg/LeftLowerLeg/LeftFoot";
    // The transition has zero duration, so after the switch the foot has exactly the second clip's
    // pose and no blend of the two.
    h.animator->SetController(Controller(
        R"({"parameters": [{"name": "kick", "type": "Bool"}],
            "layers": [{"states": [
              {"name": "Tilt", "clip": "tilt", "transitions": [{"to": "Kick", "conditions": [{"parameter": "kick", "mode": "If"}], "duration": 0}]},
              {"name": "Kick", "clip": "kick"}]}]})",
        {{"tilt", PoseClip("Tilt", {{foot, {25, 0, 0}}})}, {"kick", PoseClip("Kick", {{foot, {-40, 0, 10}}})}}));
    // A turned body makes world and local rotations differ, so a goal answered in the wrong space
    // would fail.
    h.root->transform()->SetEulerAngles({0, 90, 0});
    Quaternion read;
    driver->onIK = [&](Animator& a) {
        read = a.GetIKRotation(AvatarIKGoal::LeftFoot);
        a.SetIKRotation(AvatarIKGoal::LeftFoot, Quaternion::Euler(0, 0, 60));
        a.SetIKRotationWeight(AvatarIKGoal::LeftFoot, 1.0f);
    };
    // Builds the expected world rotation from the parent bone and the clip's local angles. The
    // parent can be read after the step because no position weight is set, so the leg itself is
    // not moved by IK.
    auto animatedFoot = [&](Vector3 localEuler) {
        return h.bone(B::LeftLowerLeg)->rotation() * Quaternion::Euler(localEuler);
    };
    // One pass would not be enough: from the second on, a goal carried over, or read from the bone
    // as IK left it, would give the 60 degree roll and not the clip's tilt.
    for (int pass = 0; pass < 3; ++pass) {
        Step(1);
        EXPECT_LT(Quaternion::Angle(read, animatedFoot({25, 0, 0})), 0.05f) << "pass " << pass;
        // The bone itself ended the pass at the goal.
        EXPECT_LT(Quaternion::Angle(h.bone(B::LeftFoot)->rotation(), Quaternion::Euler(0, 0, 60)), 0.05f);
    }
    h.animator->SetBool("kick", true);
    // The read value must now follow the new clip, which rules out a pose remembered from the
    // first state.
    Step(2);
    EXPECT_LT(Quaternion::Angle(read, animatedFoot({-40, 0, 10})), 0.05f);
}

// A straight chain has no bend of its own to follow, so the pole alone must choose the side. With
// two 0.5 m bones and a goal 0.6 m away, the knee moves sideways by sqrt(0.25 - 0.09) = 0.4 m,
// well above the 0.1 checked.
TEST(TwoBoneIKTest, StraightChainBendsTowardThePole) {
    auto root = std::make_unique<GameObject>("Leg");
    auto mid = std::make_unique<GameObject>("Knee");
    auto end = std::make_unique<GameObject>("Foot");
    mid->transform()->SetParent(root->transform(), false);
    end->transform()->SetParent(mid->transform(), false);
    mid->transform()->SetLocalPosition({0, -0.5f, 0});
    end->transform()->SetLocalPosition({0, -0.5f, 0});
    for (Vector3 pole : {Vector3::forward(), Vector3::back(), Vector3::right()}) {
        // Both joints are straightened before each pole; otherwise the bend left by the last solve
        // could decide the direction.
        root->transform()->SetLocalRotation(Quaternion::identity());
        mid->transform()->SetLocalRotation(Quaternion::identity());
        TwoBoneIK::Solve(*root->transform(), *mid->transform(), *end->transform(), {0, -0.6f, 0}, 1.0f, pole);
        EXPECT_LT(Vector3::Distance(end->transform()->position(), {0, -0.6f, 0}), 1e-4f);
        EXPECT_GT(Vector3::Dot(mid->transform()->position(), pole), 0.1f);
    }
    // Each object has its own unique_ptr, so the parent links are undone before those owners go
    // out of scope.
    end->transform()->SetParent(nullptr);
    mid->transform()->SetParent(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Look-at.

TEST_F(IKTest, LookAtWeightsShareTheTurnBetweenBodyAndHead) {
    const Vector3 target(3, 1.6f, 3);  // 45 degrees to the right
    // Measures how far the head is from looking at the target, in degrees. It uses the head's
    // current position, which shifts when the spine turns, so it is evaluated after each step.
    auto headAim = [&] {
        Vector3 want = (target - h.bone(B::Head)->position()).normalized();
        return Vector3::Angle(h.bone(B::Head)->forward(), want);
    };
    auto spineYaw = [&] {
        Vector3 f = h.bone(B::Spine)->forward();
        return std::atan2(f.x, f.z) * Mathf::Rad2Deg;
    };
    // The overall weight scales the whole look-at, while body and head set how much each part
    // takes on. The eye weight is held at 0 below, and clamp 0 leaves the turn unrestricted.
    struct Row { float weight, body, head, clamp; };
    for (Row r : {Row{0, 0, 1, 0}, Row{1, 0, 1, 0}, Row{1, 1, 1, 0}, Row{0.5f, 0, 1, 0}, Row{1, 0.5f, 1, 0}}) {
        driver->onIK = [&](Animator& a) {
            a.SetLookAtPosition(target);
            a.SetLookAtWeight(r.weight, r.body, r.head, 0.0f, r.clamp);
        };
        Step(1);
        SCOPED_TRACE(::testing::Message() << "weight " << r.weight << " body " << r.body << " head " << r.head);
        // The angle an unturned head would have to cover serves as the reference for the zero and
        // half weight cases.
        float start = Vector3::Angle(Vector3::forward(), target - h.bone(B::Head)->position());
        if (r.weight == 0) {
            EXPECT_NEAR(headAim(), start, 0.5f);
            EXPECT_NEAR(spineYaw(), 0.0f, 1e-3f);
        } else if (r.weight == 1 && r.head == 1) {
            // Holds for each body share tried: whatever the spine has already turned, the head
            // makes up the rest and must not add its full turn on top.
            EXPECT_LT(headAim(), 0.5f);  // the head looks straight at it
        } else {
            EXPECT_GT(headAim(), 5.0f);  // half weight: part of the way
            EXPECT_LT(headAim(), start - 5.0f);
        }
        // The bound grows with the body weight: more than 5 degrees for a full share and 2.5 for a
        // half one. With no share the spine must not move, even while the head turns.
        if (r.body == 0) EXPECT_NEAR(spineYaw(), 0.0f, 1e-3f);
        else EXPECT_GT(spineYaw(), 5.0f * r.body);  // the spine takes its share toward +X
    }
    // Clamped: a target behind turns the head by at most the clamp cone.
    driver->onIK = [&](Animator& a) {
        a.SetLookAtPosition({0, 1.6f, -5});
        a.SetLookAtWeight(1.0f, 0.0f, 1.0f, 0.0f, 0.5f);
    };
    Step(1);
    // With clamp 0.5 the limit checked is 90 degrees plus half a degree of tolerance. Without a
    // clamp, facing a target straight behind would take the head to nearly 180.
    EXPECT_LE(Vector3::Angle(h.bone(B::Head)->forward(), Vector3::forward()), 90.5f);
}

}  // namespace

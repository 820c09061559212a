// Far skeletons posed every few frames: the bones of a character past the far distance change
// only on its beat (and then match a near twin exactly), while its property curves, events and
// state stay frame-exact; coming near poses it at once.
#include "AnimationTestRig.h"
#include "engine/animation/AnimationSystem.h"
#include "support/SceneFixture.h"

using namespace engine;
using namespace animtest;
using B = HumanBodyBones;

namespace {

const char* kOneState = R"({
  "parameters": [],
  "layers": [{"name": "Base Layer", "defaultState": "Go", "states": [{"name": "Go", "clip": "go"}]}]
})";

// The spine rises over a 1 s loop, the probe's alpha falls with it, and "roll" fires half-way.
std::shared_ptr<AnimationClip> GoClip() {
    auto c = MoveClip("Go", "Hips/Spine", {0, 0.1f, 0}, {0, 0.5f, 0});
    PropertyCurve alpha;
    alpha.component = "EventProbe";
    alpha.field = "alpha";
    alpha.curve = AnimationCurve::Linear(0, 1, 1, 0);
    c->curves.push_back(alpha);
    AnimationEvent roll;
    roll.time = 0.5f;
    roll.functionName = "roll";
    c->events.push_back(roll);
    c->Finish();
    return c;
}

class FarPoseTest : public test::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        auto ctrl = Controller(kOneState, {{"go", GoClip()}});
        ASSERT_TRUE(ctrl);
        for (Humanoid* h : {&nearOne, &farOne}) {
            *h = BuildHumanoid(h == &nearOne ? "Near" : "Far");
            h->animator->SetController(ctrl);
        }
        farOne.root->transform()->SetPosition({0, 0, 100});
        nearProbe = nearOne.root->AddComponent<EventProbe>();
        farProbe = farOne.root->AddComponent<EventProbe>();
        AnimationSystem& sys = AnimationSystem::Get();
        sys.farDistance = 30.0f;
        sys.farInterval = 3;
        sys.SetViewer([](Vector3& eye) {
            eye = Vector3::zero();
            return true;
        });
    }
    void TearDown() override {
        AnimationSystem::Get().SetViewer(nullptr);
        SceneFixture::TearDown();
    }
    float Spine(const Humanoid& h) const { return h.bone(B::Spine)->localPosition().y; }

    Humanoid nearOne, farOne;
    EventProbe* nearProbe = nullptr;
    EventProbe* farProbe = nullptr;
};

TEST_F(FarPoseTest, FarBonesWaitForTheirBeatWhileEverythingElseKeepsTime) {
    Step(1);  // binds and poses both at once, far or not
    EXPECT_EQ(Spine(farOne), Spine(nearOne));
    int nearMoves = 0, farMoves = 0;
    const int frames = 60;
    for (int f = 0; f < frames; ++f) {
        float nearBefore = Spine(nearOne), farBefore = Spine(farOne);
        Step(1);
        nearMoves += Spine(nearOne) != nearBefore;
        if (Spine(farOne) != farBefore) {
            ++farMoves;
            EXPECT_EQ(Spine(farOne), Spine(nearOne)) << "frame " << f;  // a beat poses it exactly
        }
        EXPECT_EQ(farProbe->alpha, nearProbe->alpha) << "frame " << f;
        EXPECT_EQ(AnimationSystem::Get().posedLastFrame() + AnimationSystem::Get().heldLastFrame(), 2);
    }
    EXPECT_EQ(nearMoves, frames);
    EXPECT_EQ(farMoves, frames / 3);
    EXPECT_EQ(farProbe->Count("roll"), nearProbe->Count("roll"));
    EXPECT_GE(farProbe->Count("roll"), 1);
    EXPECT_TRUE(farOne.animator->GetCurrentAnimatorStateInfo(0).normalizedTime ==
                nearOne.animator->GetCurrentAnimatorStateInfo(0).normalizedTime);

    // Walking into range: posed the very next frame, and every frame from then on.
    farOne.root->transform()->SetPosition({0, 0, 10});
    for (int f = 0; f < 4; ++f) {
        Step(1);
        EXPECT_EQ(Spine(farOne), Spine(nearOne)) << "frame " << f;
    }
    // Without a viewer nobody is far.
    AnimationSystem::Get().SetViewer(nullptr);
    farOne.root->transform()->SetPosition({0, 0, 100});
    for (int f = 0; f < 4; ++f) {
        Step(1);
        EXPECT_EQ(Spine(farOne), Spine(nearOne)) << "frame " << f;
    }
}

}  // namespace

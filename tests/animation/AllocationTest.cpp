// Sampling, blending, root motion and IK run every frame for every character: once an Animator
// has bound its clips they must not touch the heap.
#include <atomic>
#include <cstdlib>
#include <new>

#include "AnimationTestRig.h"
#include "support/SceneFixture.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

// Counting replacements of the global allocation functions (the whole test binary uses them).
// An address-sanitizer build keeps its own allocator, and the count is not taken there.
#if defined(__SANITIZE_ADDRESS__)
#define BRAWLER_COUNT_ALLOCATIONS 0
#else
#define BRAWLER_COUNT_ALLOCATIONS 1
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

using namespace engine;
using namespace animtest;

namespace {

class FootPlanter : public Component {
public:
    void OnAnimatorIK(int) override {
        auto* a = GetComponent<Animator>();
        for (AvatarIKGoal g : {AvatarIKGoal::LeftFoot, AvatarIKGoal::RightFoot}) {
            a->SetIKPosition(g, a->GetIKPosition(g) + Vector3(0, 0.1f, 0.05f));
            a->SetIKPositionWeight(g, 1.0f);
            a->SetIKRotationWeight(g, 0.5f);
        }
        a->SetLookAtPosition({2, 1.5f, 4});
        a->SetLookAtWeight(1.0f, 0.3f, 1.0f);
    }
};

using AllocationTest = test::SceneFixture;

TEST_F(AllocationTest, AnimatorPassesDoNotAllocateOnceBound) {
    if (!BRAWLER_COUNT_ALLOCATIONS) GTEST_SKIP() << "the sanitizer's allocator is not counted";
    Humanoid h = BuildHumanoid();
    auto walk = PoseClip("Walk", {{"Hips/Spine", {0, 10, 0}}, {"Hips/LeftUpperLeg", {20, 0, 0}}});
    auto ctrl = Controller(R"({
      "parameters": [{"name": "velocity", "type": "Float"}, {"name": "armed", "type": "Bool"}],
      "layers": [
        {"states": [
          {"name": "Move", "blendTree": {"type": "1D", "parameter": "velocity", "children": [
            {"clip": "idle", "threshold": 0}, {"clip": "walk", "threshold": 1}]},
           "transitions": [{"to": "Still", "conditions": [{"parameter": "armed", "mode": "If"}], "duration": 0.1}]},
          {"name": "Still", "clip": "idle",
           "transitions": [{"to": "Move", "conditions": [{"parameter": "armed", "mode": "IfNot"}], "duration": 0.1}]}]},
        {"name": "Armed", "weight": 0.5, "mask": ["Spine"], "states": [{"name": "Aim", "clip": "walk"}]}
      ]})", {{"idle", PoseClip("Idle", {{"Hips/Spine", {0, 0, 0}}})}, {"walk", walk}});
    ASSERT_TRUE(ctrl);
    h.animator->SetController(ctrl);
    h.root->AddComponent<FootPlanter>();
    Animator* a = h.animator;
    auto pass = [&](int i) {
        a->SetFloat("velocity", 0.5f + 0.4f * std::sin(i * 0.1f));
        a->SetBool("armed", (i / 20) % 2 == 1);
        a->EvaluatePass(1.0f / 60.0f);
        a->RootMotionPass();
        a->IKPass();
    };
    for (int i = 0; i < 60; ++i) pass(i);  // warm up: bind, take every transition once
    g_allocations = 0;
    g_counting = true;
    for (int i = 60; i < 300; ++i) pass(i);
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
}

}  // namespace

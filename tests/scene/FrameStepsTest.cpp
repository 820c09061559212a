// The frame visits a component only in the steps its type has, in the same order as before;
// and whether an object is active in the hierarchy follows every switch and every move.
#include <string>
#include <vector>

#include "engine/scene/Reflect.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {

// Checks scene bookkeeping that has to stay right while objects change: the component lists for
// the frame steps, the active state and the tag lookups. Small components append "object.step" to
// this shared log when the engine calls them, so the order of entries is the order of calls.
// Nothing empties the log between tests, so a test clears it just before the frame it examines.
// The expected answers come from tables of rows or, for tags, from a plain walk of the scene.
std::vector<std::string> g_log;

class OnlyLate : public Component {
public:
    void LateUpdate() override { g_log.push_back(gameObject()->name() + ".Late"); }
};

// The step comes from a base between it and Component.
class StepsBase : public Component {
public:
    void Update() override { g_log.push_back(gameObject()->name() + ".Update"); }
};
class InheritsUpdate : public StepsBase {};

// An override kept private still counts.
class PrivateFixed : public Component {
private:
    void FixedUpdate() override { g_log.push_back(gameObject()->name() + ".Fixed"); }
};

// Start is not one of the per-frame steps, so this type's step value is 0, yet its Start must
// still run.
class NoSteps : public Component {
public:
    void Start() override { g_log.push_back(gameObject()->name() + ".Start"); }
};

// Not registered: the engine cannot know, so it visits it in every step.
class Unregistered : public Component {
public:
    void Update() override { g_log.push_back(gameObject()->name() + ".Update"); }
};

}  // namespace

// The second argument repeats the direct C++ base, which is how InheritsUpdate is tied to
// StepsBase. Unregistered must stay out of this list, or the test would lose its only type with
// unknown steps.
BRAWLER_COMPONENT(OnlyLate, Component) {}
BRAWLER_COMPONENT(StepsBase, Component) {}
BRAWLER_COMPONENT(InheritsUpdate, StepsBase) {}
BRAWLER_COMPONENT(PrivateFixed, Component) {}
BRAWLER_COMPONENT(NoSteps, Component) {}

namespace {

using FrameStepsTest = test::SceneFixture;

TEST_F(FrameStepsTest, EachStepListHoldsTheComponentsWhoseTypeHasThatStep) {
    struct Row {
        const TypeInfo* type;
        unsigned steps;
    };
    const Row rows[] = {
        {TypeRegistry::Of<OnlyLate>(), ComponentSteps::kLateUpdate},
        {TypeRegistry::Of<StepsBase>(), ComponentSteps::kUpdate},
        {TypeRegistry::Of<InheritsUpdate>(), ComponentSteps::kUpdate},
        {TypeRegistry::Of<PrivateFixed>(), ComponentSteps::kFixedUpdate},
        {TypeRegistry::Of<NoSteps>(), 0},
        {TypeRegistry::Of<Transform>(), 0},
    };
    for (const Row& r : rows) {
        ASSERT_TRUE(r.type);
        // An exact comparison, so a step too many fails just as a missing one does.
        EXPECT_EQ(r.type->steps, r.steps) << r.type->name;
    }

    GameObject* a = Make("A");
    auto* late = a->AddComponent<OnlyLate>();
    auto* inherits = a->AddComponent<InheritsUpdate>();
    auto* fixed = a->AddComponent<PrivateFixed>();
    auto* none = a->AddComponent<NoSteps>();
    auto* unknown = a->AddComponent<Unregistered>();
    // Compares pointers, so it tells whether this very component is listed, not where in the list
    // it stands.
    auto has = [&](Scene::Step step, Component* c) {
        auto& list = scene->SteppedComponents(step);
        return std::find(list.begin(), list.end(), c) != list.end();
    };
    EXPECT_TRUE(has(Scene::Step::LateUpdate, late));
    EXPECT_FALSE(has(Scene::Step::Update, late) || has(Scene::Step::FixedUpdate, late));
    EXPECT_TRUE(has(Scene::Step::Update, inherits));
    EXPECT_FALSE(has(Scene::Step::LateUpdate, inherits));
    EXPECT_TRUE(has(Scene::Step::FixedUpdate, fixed));
    for (auto step : {Scene::Step::Update, Scene::Step::FixedUpdate, Scene::Step::LateUpdate}) {
        EXPECT_FALSE(has(step, none));
        EXPECT_TRUE(has(step, unknown));
    }

    // What runs, in one frame with one physics step; destroyed components leave every list.
    g_log.clear();
    Step(1, 0.02);
    // Start comes first although NoSteps was added fourth. The two updates belong to
    // InheritsUpdate and Unregistered, and the fixed step follows Update in this frame.
    // Unregistered is visited in the other steps too, but it overrides only Update and so logs
    // nothing there.
    EXPECT_EQ(g_log, (std::vector<std::string>{"A.Start", "A.Update", "A.Update", "A.Fixed", "A.Late"}));
    // Destroyed at once, so the lists are checked with no frame in between to tidy them.
    DestroyImmediate(unknown);
    DestroyImmediate(late);
    for (auto step : {Scene::Step::Update, Scene::Step::FixedUpdate, Scene::Step::LateUpdate}) {
        EXPECT_FALSE(has(step, unknown));
        EXPECT_FALSE(has(step, late));
    }
    g_log.clear();
    Step(1, 0.02);
    // Start does not repeat, and the one remaining update is InheritsUpdate's.
    EXPECT_EQ(g_log, (std::vector<std::string>{"A.Update", "A.Fixed"}));
}

TEST_F(FrameStepsTest, ActiveInHierarchyFollowsSwitchesAndMoves) {
    GameObject* root = Make("Root");
    GameObject* mid = Make("Mid", root->transform());
    GameObject* leaf = Make("Leaf", mid->transform());
    GameObject* other = Make("Other");
    auto* stepper = leaf->AddComponent<InheritsUpdate>();
    (void)stepper;
    Step();
    struct Row {
        const char* what;
        std::function<void()> act;
        bool leafActive;
        bool updates;  // whether the leaf's component gets its frame step afterwards
    };
    // The rows build on each other, so their order matters. When the leaf returns under Mid, Mid's
    // own switch is still on but Root is off, so the leaf is inactive until the next row turns
    // Root on. Making the leaf a root later frees it from Mid, which is off by then.
    const Row rows[] = {
        {"root off", [&] { root->SetActive(false); }, false, false},
        {"leaf moved to an active root", [&] { leaf->transform()->SetParent(other->transform()); }, true, true},
        {"its new root off", [&] { other->SetActive(false); }, false, false},
        {"back under the inactive branch", [&] { leaf->transform()->SetParent(mid->transform()); }, false, false},
        {"root on again", [&] { root->SetActive(true); }, true, true},
        {"mid off", [&] { mid->SetActive(false); }, false, false},
        {"leaf made a root", [&] { leaf->transform()->SetParent(nullptr); }, true, true},
        {"leaf itself off", [&] { leaf->SetActive(false); }, false, false},
    };
    for (const Row& r : rows) {
        // Asked before the change too, so a kept answer is there to go stale.
        (void)leaf->activeInHierarchy();
        r.act();
        EXPECT_EQ(leaf->activeInHierarchy(), r.leafActive) << r.what;
        g_log.clear();
        Step();
        // The query and the frame are judged separately: a right answer from activeInHierarchy()
        // does not prove that the frame skips or visits the component accordingly.
        bool updated = std::find(g_log.begin(), g_log.end(), "Leaf.Update") != g_log.end();
        EXPECT_EQ(updated, r.updates) << r.what;
    }
}

TEST_F(FrameStepsTest, ADeepChainAnswersWithoutRecursion) {
    GameObject* top = Make("N0");
    GameObject* go = top;
    // Each object hangs under the one before, giving a chain 50000 deep. A recursive walk would
    // need a stack frame per level and could exhaust the stack, both when asking at the bottom and
    // when switching the top.
    for (int i = 1; i < 50000; ++i) go = Make("N", go->transform());
    EXPECT_TRUE(go->activeInHierarchy());
    top->SetActive(false);
    EXPECT_FALSE(go->activeInHierarchy());
    top->SetActive(true);
    EXPECT_TRUE(go->activeInHierarchy());
}

}  // namespace

namespace {

// What the tag lookups must answer: a walk of the whole scene in scene order.
std::vector<GameObject*> TaggedByWalking(Scene& scene, const std::string& tag) {
    std::vector<GameObject*> out;
    for (GameObject* go : scene.ObjectsInOrder(false))
        if (go->CompareTag(tag)) out.push_back(go);
    return out;
}

TEST_F(FrameStepsTest, TagLookupsAnswerAsAWalkOfTheSceneThroughEveryKindOfChange) {
    // The fixed seed gives the same parents and changes on every run, so a failure can be
    // repeated.
    Random::InitState(7);
    const char* tags[] = {"Enemy", "Player", "Untagged"};
    // Destroying an object takes its children along, so an entry can die without being picked
    // itself. The loop below relies on get() returning null for such entries.
    std::vector<Ref<GameObject>> made;
    for (int i = 0; i < 40; ++i) {
        // Objects 0 to 3 and every multiple of 3 start as roots; the others get a random earlier
        // parent. For i = 5 the index is drawn from 0 to 4, since the upper bound is excluded and
        // made[5] does not exist yet.
        GameObject* parent = i > 3 && i % 3 ? made[static_cast<size_t>(Random::Range(0, i))].get() : nullptr;
        GameObject* go = Make("O" + std::to_string(i), parent ? parent->transform() : nullptr);
        go->SetTag(tags[i % 3]);
        made.emplace_back(go);
    }
    Step();
    auto check = [&](const char* after) {
        for (const char* tag : tags) {
            // Compares whole vectors, so order and duplicates count as well as membership.
            EXPECT_EQ(scene->FindGameObjectsWithTag(tag), TaggedByWalking(*scene, tag)) << after << ", tag " << tag;
            auto walked = TaggedByWalking(*scene, tag);
            // The single lookup must give the first match in scene order, or null when nothing
            // carries the tag.
            EXPECT_EQ(scene->FindWithTag(tag), walked.empty() ? nullptr : walked.front()) << after << ", tag " << tag;
        }
    };
    check("start");
    for (int round = 0; round < 200; ++round) {
        GameObject* go = made[static_cast<size_t>(Random::Range(0, static_cast<int>(made.size())))].get();
        GameObject* other = made[static_cast<size_t>(Random::Range(0, static_cast<int>(made.size())))].get();
        if (!go) continue;
        const char* what = "";
        // Draws 0 to 6, so 6 alone reaches the default branch.
        switch (Random::Range(0, 7)) {
            case 0: what = "tag"; go->SetTag(tags[Random::Range(0, 3)]); break;
            case 1: what = "active"; go->SetActive(!go->activeSelf()); break;
            case 2:
                what = "reparent";
                // A target below go is skipped, because moving an object under its own descendant
                // would close a loop in the hierarchy.
                if (other && !other->transform()->IsChildOf(go->transform())) go->transform()->SetParent(other->transform());
                break;
            case 3: what = "to root"; go->transform()->SetParent(nullptr); break;
            case 4: what = "sibling"; go->transform()->SetAsFirstSibling(); break;
            case 5:
                what = "destroy";
                // Only rounds divisible by 5 really destroy, which keeps the scene from emptying
                // early; other rounds check an unchanged scene.
                if (round % 5 == 0) DestroyImmediate(go);
                break;
            default:
                what = "new";
                made.emplace_back(Make("New", go->transform()));
                made.back()->SetTag(tags[round % 3]);
                break;
        }
        // No frame runs between the change and the check, so lookups must be right immediately.
        check(what);
    }
}

}  // namespace

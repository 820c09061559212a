/*
 * Checks the order and number of callbacks that components and engine systems get from the frame
 * loop. Recorder components append "<object>.<callback>" strings to the shared g_events log, and
 * the tests build a scene, advance it with Step and compare the log with the expected sequence.
 * SetUp empties the log before a test, and tests clear it again after their setup frames so that
 * just the frames of interest are compared. The last tests hand local systems to the loop by
 * address and remove them before those locals end.
 */
#include <string>
#include <vector>

#include "engine/scene/Reflect.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {

std::vector<std::string> g_events;

// Records every callback as "<object>.<callback>".
class Recorder : public Component {
public:
    int ExtraOrder = 0;
    void Awake() override { rec("Awake"); }
    void OnEnable() override { rec("OnEnable"); }
    void Start() override { rec("Start"); }
    void Update() override { rec("Update"); }
    void FixedUpdate() override {
        rec("FixedUpdate");
        ++fixedSteps;
    }
    void LateUpdate() override { rec("LateUpdate"); }
    void OnDisable() override { rec("OnDisable"); }
    void OnDestroy() override { rec("OnDestroy"); }
    void OnApplicationPause(bool paused) override { rec(paused ? "Pause" : "Resume"); }
    void OnApplicationQuit() override { rec("Quit"); }
    // Suspends at the co_await and logs when resumed, then ends, so one BeginEndWait call gives
    // one EndOfFrame event.
    Routine WaitEnd() {
        co_await WaitForEndOfFrame();
        rec("EndOfFrame");
    }
    void BeginEndWait() { StartCoroutine(WaitEnd()); }
    int fixedSteps = 0;

private:
    // Reads the owner's name at the moment of the call, so gameObject() must still be valid inside
    // OnDestroy.
    void rec(const char* what) { g_events.push_back(gameObject()->name() + "." + what); }
};

// Runs before everything else, like the input-gathering component.
class EarlyRecorder : public Recorder {};

}  // namespace

// Scene data names components by their registered type, so the "type": "Recorder" entries in
// kTwoObjects depend on this line.
BRAWLER_COMPONENT(Recorder, Component) { r.Method("BeginEndWait", &Recorder::BeginEndWait); }
// A lower order runs earlier: -1000 puts this type ahead of Recorder, which sets no order.
BRAWLER_COMPONENT(EarlyRecorder, Recorder) { r.ExecutionOrder(-1000); }

namespace {

class LifecycleTest : public test::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        g_events.clear();
    }
    // Gives the first position of an event. A missing one becomes the largest size_t, so an
    // EXPECT_LT with the missing event on its left fails.
    static size_t indexOf(const std::string& e) {
        for (size_t i = 0; i < g_events.size(); ++i)
            if (g_events[i] == e) return i;
        return static_cast<size_t>(-1);
    }
    static int count(const std::string& e) {
        int n = 0;
        for (auto& x : g_events) n += x == e;
        return n;
    }
};

const char* kTwoObjects = R"({
  "objects": [
    {"name": "A", "components": [{"type": "Recorder"}]},
    {"name": "B", "components": [{"type": "Recorder"}],
     "children": [{"name": "C", "active": false, "components": [{"type": "Recorder"}]}]}
  ]
})";

TEST_F(LifecycleTest, LoadedSceneWakesEverythingBeforeAnyStart) {
    ASSERT_TRUE(Load(kTwoObjects));
    // Wake-ups happen during the load; starts wait for the first frame.
    EXPECT_EQ(g_events, (std::vector<std::string>{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable"}));
    Step();
    ASSERT_LT(indexOf("B.OnEnable"), indexOf("A.Start"));
    EXPECT_LT(indexOf("A.Start"), indexOf("A.Update"));
    EXPECT_LT(indexOf("B.Start"), indexOf("A.Update"));  // every start before any frame step
    EXPECT_EQ(count("C.Awake"), 0);                         // inactive objects do not wake
}

TEST_F(LifecycleTest, ObjectActivatedLaterWakesThenStartsNextFrame) {
    ASSERT_TRUE(Load(kTwoObjects));
    Step();
    g_events.clear();
    // Awake and OnEnable run inside SetActive, before it returns; Start is left for the next Step.
    scene->FindByPath("B/C")->SetActive(true);
    EXPECT_EQ(g_events, (std::vector<std::string>{"C.Awake", "C.OnEnable"}));
    Step();
    EXPECT_LT(indexOf("C.Start"), indexOf("A.Update"));
    EXPECT_EQ(count("C.Update"), 1);
}

TEST_F(LifecycleTest, FrameOrderWithEndOfFrameAfterLateStep) {
    GameObject* a = Make("A");
    auto* r = a->AddComponent<Recorder>();
    Step();  // start
    g_events.clear();
    // Started between frames, so the wait ends in the very next frame, after LateUpdate.
    r->BeginEndWait();
    Step();  // 2/60 s have passed: this frame holds the first 0.02 s physics step
    EXPECT_EQ(g_events,
              (std::vector<std::string>{"A.Update", "A.FixedUpdate", "A.LateUpdate", "A.EndOfFrame"}));
    g_events.clear();
    Step();  // 0.0133 s left over + 0.0167 s: a step, 0.01 s left
    Step();  // 0.0267 s: a step, 0.0067 s left
    EXPECT_EQ(count("A.FixedUpdate"), 2);
    EXPECT_EQ(count("A.EndOfFrame"), 0);  // resumed once, then finished
}

TEST_F(LifecycleTest, PhysicsStepsPerFrameFollowTimeScale) {
    struct Row {
        float timeScale;
        int frames;
        int expectedSteps;
    };
    // 60 frames of 1/60 s = 1 s of real time; 0.02 s steps.
    for (Row row : {Row{1.f, 60, 50}, Row{0.1f, 60, 5}, Row{0.f, 60, 0}, Row{2.f, 30, 50}}) {
        FrameLoop::ResetForTests();
        scene = SceneManager::CreateEmptyScene("t");
        auto* r = Make("A")->AddComponent<Recorder>();
        Step();  // start
        // The start frame already put 1/60 s in hand, which is less than one physics step. With
        // scale 0.1 the 60 frames add 0.1 s, so 0.1167 s gives 5 steps of 0.02 s; the tolerance of
        // 1 covers rounding and that remainder.
        r->fixedSteps = 0;
        Time::SetTimeScale(row.timeScale);
        Step(row.frames);
        EXPECT_NEAR(r->fixedSteps, row.expectedSteps, 1) << "time scale " << row.timeScale;
    }
}

TEST_F(LifecycleTest, ExecutionOrderPutsEarlyComponentFirstThenSceneOrder) {
    Make("First")->AddComponent<Recorder>();
    Make("Second")->AddComponent<Recorder>();
    // Made last, yet expected first, so creation order cannot explain the result.
    Make("Input")->AddComponent<EarlyRecorder>();
    Step();
    g_events.clear();
    Step();
    // The dot in ".Update" matters: "First.FixedUpdate" and "First.LateUpdate" also end in
    // "Update", but not in ".Update".
    std::vector<std::string> updates;
    for (auto& e : g_events)
        if (e.ends_with(".Update")) updates.push_back(e);
    EXPECT_EQ(updates, (std::vector<std::string>{"Input.Update", "First.Update", "Second.Update"}));
}

TEST_F(LifecycleTest, DisableAndDestroyCallbacks) {
    GameObject* a = Make("A");
    GameObject* child = Make("Kid", a->transform());
    a->AddComponent<Recorder>();
    child->AddComponent<Recorder>();
    Step();
    g_events.clear();
    a->SetActive(false);
    EXPECT_EQ(g_events, (std::vector<std::string>{"A.OnDisable", "Kid.OnDisable"}));
    Step();
    EXPECT_EQ(count("A.Update"), 0);
    a->SetActive(true);
    // Drops the OnEnable events of the reactivation, so the counts below come from the destruction
    // alone.
    g_events.clear();
    Destroy(a);
    EXPECT_EQ(g_events.size(), 0u);  // at the end of the frame, not at once
    Step();
    EXPECT_EQ(count("A.OnDisable"), 1);
    EXPECT_EQ(count("A.OnDestroy"), 1);
    EXPECT_EQ(count("Kid.OnDestroy"), 1);
    // Destroying the parent takes the child with it, leaving no objects.
    EXPECT_EQ(scene->objectCount(), 0u);
}

TEST_F(LifecycleTest, ComponentDisabledBeforeItsFirstFrameStartsWhenEnabled) {
    auto* r = Make("A")->AddComponent<Recorder>();
    // Start is postponed, not lost: two frames pass without it, then it comes once, in the same
    // frame as the first Update.
    r->SetEnabled(false);
    Step(2);
    EXPECT_EQ(count("A.Start"), 0);
    r->SetEnabled(true);
    Step();
    EXPECT_EQ(count("A.Start"), 1);
    EXPECT_EQ(count("A.Update"), 1);
}

}  // namespace

namespace {

// A system that adds another from inside a phase, as the overlay does when it is shown.
class CountingSystem : public EngineSystem {
public:
    const char* SystemName() const override { return "counting"; }
    void PlatformEvents() override { ++events; }
    void Render() override { ++renders; }
    int events = 0, renders = 0;
};

class AddingSystem : public EngineSystem {
public:
    const char* SystemName() const override { return "adding"; }
    // Runs on each PlatformEvents call, so the test takes a single Step; a second would add the
    // same eight addresses again.
    void PlatformEvents() override {
        for (auto& s : added) FrameLoop::AddSystem(&s);
    }
    CountingSystem added[8];
};

TEST_F(LifecycleTest, SystemsAddedInsideAPhaseJoinFromTheNextPhase) {
    AddingSystem adder;
    FrameLoop::AddSystem(&adder);
    Step();
    for (auto& s : adder.added) {
        EXPECT_EQ(s.events, 0);  // added during phase 1: not called in it
        EXPECT_EQ(s.renders, 1);
    }
    FrameLoop::RemoveSystem(&adder);
    for (auto& s : adder.added) FrameLoop::RemoveSystem(&s);
}

// Records where the frame loop calls it around the components' pause and close handlers.
class LeavingSystem : public EngineSystem {
public:
    const char* SystemName() const override { return "leaving"; }
    void ApplicationPause(bool paused) override { g_events.push_back(paused ? "system.Pause" : "system.Resume"); }
    void AfterApplicationPause(bool paused) override {
        g_events.push_back(paused ? "system.AfterPause" : "system.AfterResume");
    }
    void ApplicationQuit() override { g_events.push_back("system.Quit"); }
};

TEST_F(LifecycleTest, PauseAndCloseReachActiveComponentsBetweenTheSystemHooks) {
    ASSERT_TRUE(Load(kTwoObjects));
    Make("Off")->AddComponent<Recorder>()->SetEnabled(false);
    LeavingSystem system;
    // ASSERT returns from the test at once, so one placed between here and RemoveSystem would skip
    // the removal of this local.
    FrameLoop::AddSystem(&system);
    Step();
    g_events.clear();
    FrameLoop::ApplicationPause(true);
    FrameLoop::ApplicationPause(false);
    // Components hear the quit first and the system last, while for a pause the system is called
    // on both sides of them.
    FrameLoop::ApplicationQuit();
    FrameLoop::RemoveSystem(&system);
    // C is on an inactive object and Off is disabled: neither hears anything.
    EXPECT_EQ(g_events, (std::vector<std::string>{"system.Pause", "A.Pause", "B.Pause", "system.AfterPause",
                                                  "system.Resume", "A.Resume", "B.Resume", "system.AfterResume",
                                                  "A.Quit", "B.Quit", "system.Quit"}));
}

}  // namespace

#include "engine/scene/FrameLoop.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/EngineSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Lifecycle.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/Time.h"

namespace engine {
namespace {

std::vector<EngineSystem*>& systems() {
    static std::vector<EngineSystem*> s;
    return s;
}

FrameStats g_stats;

// Systems may add or remove systems from inside a phase (the overlay adds its phase markers
// when it is shown): every phase walks an unchanging snapshot of the list, so that is safe and
// takes effect from the next phase on. The snapshot is made again only when the list changes;
// a phase holds it by a shared pointer, so a change mid-phase leaves the walked one alone.
using Snapshot = std::shared_ptr<const std::vector<EngineSystem*>>;
Snapshot& currentSnapshot() {
    static Snapshot s = std::make_shared<const std::vector<EngineSystem*>>();
    return s;
}
void systemsChanged() { currentSnapshot() = std::make_shared<const std::vector<EngineSystem*>>(systems()); }
template <class F>
void forEachSystem(F&& call) {
    Snapshot held = currentSnapshot();
    for (EngineSystem* s : *held) call(s);
}

using Clock = std::chrono::steady_clock;

// Adds the time since the last mark to a phase.
struct PhaseTimer {
    Clock::time_point last = Clock::now();
    void Mark(FramePhase phase) {
        auto now = Clock::now();
        g_stats.phaseMicros[static_cast<int>(phase)] = std::chrono::duration<double, std::micro>(now - last).count();
        last = now;
    }
};

// Steps every started, enabled, active component through one phase. New components join at the
// next frame; destroyed ones are skipped (their slots are null or flagged).
template <class F>
void stepComponents(Scene::Step which, F&& step) {
    Scene* scene = SceneManager::GetActiveScene();
    if (!scene) return;
    std::vector<Component*>& list = scene->SteppedComponents(which);
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if (!c || !c->life().started || c->life().destroyed || !c->enabled()) continue;
        GameObject* go = c->gameObject();
        if (go->beingDestroyed || !go->activeInHierarchy()) continue;
        step(c);
        // A scene change requested here happens at the end of the frame; but if the scene was
        // torn down immediately (tests), stop stepping it.
        if (SceneManager::GetActiveScene() != scene) return;
    }
}

}  // namespace

void FrameLoop::AddSystem(EngineSystem* system) {
    auto& s = systems();
    if (std::find(s.begin(), s.end(), system) != s.end()) return;
    s.push_back(system);
    std::stable_sort(s.begin(), s.end(), [](EngineSystem* a, EngineSystem* b) { return a->Priority() < b->Priority(); });
    systemsChanged();
}

void FrameLoop::RemoveSystem(EngineSystem* system) {
    if (std::erase(systems(), system)) systemsChanged();
}

const std::vector<EngineSystem*>& FrameLoop::Systems() { return systems(); }

const FrameStats& FrameLoop::stats() { return g_stats; }

const char* FramePhaseName(FramePhase phase) {
    static const char* const names[] = {"platform events", "start", "update", "sequences", "physics",
                                        "animation", "late update", "render", "end of frame"};
    int i = static_cast<int>(phase);
    return i >= 0 && i < static_cast<int>(FramePhase::Count) ? names[i] : "?";
}

void FrameLoop::RunFrame(double realDeltaSeconds) {
    auto t0 = Clock::now();
    PhaseTimer timer;
    Time::State& ts = Time::state();
    ts.frameCount += 1;
    ts.unscaledDeltaTime = static_cast<float>(realDeltaSeconds);
    ts.unscaledTime += realDeltaSeconds;
    ts.deltaTime = std::min(ts.unscaledDeltaTime, ts.maximumDeltaTime) * ts.timeScale;
    ts.time += ts.deltaTime;

    // 1. Platform events and pointer dispatch.
    forEachSystem([&](EngineSystem* s) { s->PlatformEvents(); });
    timer.Mark(FramePhase::PlatformEvents);

    // 2. Start for components enabled since the last frame.
    Lifecycle::RunPendingStarts();
    timer.Mark(FramePhase::Start);

    // 3. Frame step.
    stepComponents(Scene::Step::Update, [](Component* c) { c->Update(); });
    timer.Mark(FramePhase::Update);

    // 4. Due timed sequences and scheduled operations.
    Scheduler::RunDue();
    timer.Mark(FramePhase::Sequences);

    // 5. Physics steps. The accumulator holds game time not yet simulated.
    g_stats.physicsSteps = 0;
    ts.fixedAccumulator += ts.deltaTime;
    const float savedDelta = ts.deltaTime;
    // Bound the catch-up so a long stall cannot spiral (the cap is the same as deltaTime's).
    int maxSteps = std::max(1, static_cast<int>(std::ceil(ts.maximumDeltaTime / std::max(ts.fixedDeltaTime, 1e-4f))) + 1);
    while (ts.fixedAccumulator >= ts.fixedDeltaTime - 1e-7f && g_stats.physicsSteps < maxSteps) {
        float dt = ts.fixedDeltaTime;
        ts.fixedAccumulator -= dt;
        ts.fixedTime += dt;
        ts.inFixedStep = true;
        ts.deltaTime = dt;  // inside the physics step deltaTime reads the step length
        forEachSystem([&](EngineSystem* s) { s->BeforeFixedStep(dt); });
        stepComponents(Scene::Step::FixedUpdate, [](Component* c) { c->FixedUpdate(); });
        forEachSystem([&](EngineSystem* s) { s->PhysicsStep(dt); });
        ts.inFixedStep = false;
        ++g_stats.physicsSteps;
    }
    if (ts.fixedAccumulator > ts.fixedDeltaTime) ts.fixedAccumulator = 0;  // dropped after a stall
    ts.deltaTime = savedDelta;
    timer.Mark(FramePhase::Physics);

    // 6. Animation, root motion, inverse kinematics.
    forEachSystem([&](EngineSystem* s) { s->Animate(ts.deltaTime); });
    timer.Mark(FramePhase::Animation);

    // 7. Late step.
    stepComponents(Scene::Step::LateUpdate, [](Component* c) { c->LateUpdate(); });
    forEachSystem([&](EngineSystem* s) { s->AfterLateUpdate(); });
    timer.Mark(FramePhase::LateUpdate);

    // 8. Render.
    forEachSystem([&](EngineSystem* s) { s->Render(); });
    timer.Mark(FramePhase::Render);

    // 9. End of frame.
    Scheduler::RunEndOfFrame();
    forEachSystem([&](EngineSystem* s) { s->EndOfFrame(); });
    Lifecycle::RunDueDestroys();
    if (Scene* scene = SceneManager::GetActiveScene()) scene->CompactComponents();
    SceneManager::ProcessPendingLoad();
    timer.Mark(FramePhase::EndOfFrame);

    g_stats.lastFrameMicros = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

void FrameLoop::ApplicationPause(bool paused) {
    forEachSystem([&](EngineSystem* s) { s->ApplicationPause(paused); });
    if (Scene* scene = SceneManager::GetActiveScene()) {
        std::vector<Ref<Component>> comps;
        for (GameObject* go : scene->ObjectsInOrder(false))
            for (auto& c : go->components()) comps.emplace_back(c.get());
        for (auto& r : comps)
            if (Component* c = r.get(); c && c->isActiveAndEnabled() && c->life().awoken) c->OnApplicationPause(paused);
    }
    forEachSystem([&](EngineSystem* s) { s->AfterApplicationPause(paused); });
}

void FrameLoop::ApplicationQuit() {
    if (Scene* scene = SceneManager::GetActiveScene()) {
        std::vector<Ref<Component>> comps;
        for (GameObject* go : scene->ObjectsInOrder(false))
            for (auto& c : go->components()) comps.emplace_back(c.get());
        for (auto& r : comps)
            if (Component* c = r.get(); c && c->isActiveAndEnabled() && c->life().awoken) c->OnApplicationQuit();
    }
    forEachSystem([&](EngineSystem* s) { s->ApplicationQuit(); });
}

void FrameLoop::ResetForTests() {
    SceneManager::UnloadAll();
    Scheduler::Clear();
    Lifecycle::ClearPending();
    Time::Reset();
    g_stats = {};
}

}  // namespace engine

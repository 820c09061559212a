// Engine overhead per object: one frame of a scene of N objects with two components each (one
// doing a little math in its frame step, one in its physics step).
#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneModule.h"

using namespace engine;

namespace {

class BenchSpin : public Component {
public:
    float Speed = 45.f;  // deg per second
    void Update() override { transform()->Rotate(Vector3(0, Speed * Time::deltaTime(), 0)); }
};

class BenchDrift : public Component {
public:
    Vector3 Velocity{0.1f, 0, 0.05f};  // m/s
    void FixedUpdate() override {
        Vector3 p = transform()->localPosition() + Velocity * Time::fixedDeltaTime();
        if (p.sqrMagnitude() > 400.f) p = Vector3::zero();
        transform()->SetLocalPosition(p);
    }
};

}  // namespace

BRAWLER_COMPONENT(BenchSpin, Component) { r.Field("Speed", &BenchSpin::Speed); }
BRAWLER_COMPONENT(BenchDrift, Component) { r.Field("Velocity", &BenchDrift::Velocity); }

static void BM_FrameOfObjects(benchmark::State& state) {
    LogRouter::SetEchoToStderr(false);
    FrameLoop::ResetForTests();
    SceneManager::CreateEmptyScene("bench");
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        GameObject* go = GameObject::Create("Object " + std::to_string(i));
        go->transform()->SetPosition(Vector3(static_cast<float>(i % 40), 0, static_cast<float>(i / 40)));
        go->AddComponent<BenchSpin>();
        go->AddComponent<BenchDrift>();
    }
    FrameLoop::RunFrame(1.0 / 60.0);  // starts
    for (auto _ : state) FrameLoop::RunFrame(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["per_object"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    FrameLoop::ResetForTests();
}
BENCHMARK(BM_FrameOfObjects)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

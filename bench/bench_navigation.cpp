// Navigation costs: baking a block city, and one crowd update for 50 and 300 agents walking its
// streets to random destinations (with the level of detail on, focus at the city centre, and
// with every agent treated as near for comparison).
//
// Instructions per agent per update: run under callgrind, which counts only the timed loop
// (the collection is switched on around it), and divide by iterations x agents:
//   valgrind --tool=callgrind --collect-atstart=no ./brawler_bench
//       --benchmark_filter=BM_CrowdUpdate/50/1 --benchmark_min_time=0.05   (one case per run)
#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/navigation/Navigation.h"
#include "engine/navigation/backend/CrowdSystem.h"
#include "engine/scene/SceneModule.h"

using namespace engine;

namespace {

struct City {
    int blocks;
    float building = 16.0f;  // m
    float street = 8.0f;     // m
    float pitch() const { return building + street; }
    float half() const { return (static_cast<float>(blocks) * pitch() + street) * 0.5f; }
    void AddTo(NavMeshBuilder& b) const {
        b.AddBox({0, -0.5f, 0}, Quaternion::identity(), {half() * 2, 1, half() * 2});
        for (int i = 0; i < blocks; ++i)
            for (int j = 0; j < blocks; ++j) {
                const float h = 8.0f + static_cast<float>((i * 7 + j * 3) % 6) * 4.0f;
                const float x = -half() + street + building * 0.5f + pitch() * static_cast<float>(i);
                const float z = -half() + street + building * 0.5f + pitch() * static_cast<float>(j);
                b.AddBox({x, h * 0.5f, z}, Quaternion::identity(), {building, h, building}, 1, false);
                // A low wall and a turned kiosk on the pavement, so the streets are not empty.
                b.AddBox({x + building * 0.5f + 2.0f, 0.5f, z}, Quaternion::identity(), {0.4f, 1.0f, 3.0f}, 1, false);
                b.AddBox({x, 1.5f, z - building * 0.5f - 2.5f}, Quaternion::Euler(0, 30, 0), {1.5f, 3, 1.5f}, 1, false);
            }
    }
    // A random point on the streets (most draws land on a street; the mesh sample snaps the rest).
    Vector3 RandomStreetPoint() const {
        const float along = Random::Range(-half() + 1, half() - 1);
        const int line = Random::Range(0, blocks + 1);
        const float across = -half() + street * 0.5f + pitch() * static_cast<float>(line) + Random::Range(-2.0f, 2.0f);
        return Random::Range(0, 2) == 0 ? Vector3(along, 0, across) : Vector3(across, 0, along);
    }
};

void BM_NavMeshBakeBlockCity(benchmark::State& state) {
    LogRouter::SetEchoToStderr(false);
    City city{static_cast<int>(state.range(0))};
    NavMeshBuilder b;
    b.settings = NavMeshBuildSettings::LoadFromContent();
    city.AddTo(b);
    int polys = 0;
    int tiles = 0;
    for (auto _ : state) {
        auto data = b.Bake("");
        polys = data ? data->polygonCount() : 0;
        tiles = data ? data->tileCount() : 0;
        benchmark::DoNotOptimize(data);
    }
    state.counters["polygons"] = polys;
    state.counters["tiles"] = tiles;
    state.counters["side_m"] = city.half() * 2;
}
BENCHMARK(BM_NavMeshBakeBlockCity)->Arg(4)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_NavMeshCacheLoadBlockCity(benchmark::State& state) {
    LogRouter::SetEchoToStderr(false);
    City city{10};
    NavMeshBuilder b;
    b.name = "bench-city";
    city.AddTo(b);
    const std::string dir = NavMeshBuilder::DefaultCacheDir();
    b.Bake(dir);  // fills the cache
    for (auto _ : state) {
        auto data = b.Bake(dir);
        if (!data || !data->loadedFromCache()) state.SkipWithError("cache missed");
        benchmark::DoNotOptimize(data);
    }
}
BENCHMARK(BM_NavMeshCacheLoadBlockCity)->Unit(benchmark::kMillisecond);

// range(0) agents; range(1) = 1 for the level of detail, 0 for every agent near.
void BM_CrowdUpdate(benchmark::State& state) {
    LogRouter::SetEchoToStderr(false);
    FrameLoop::ResetForTests();
    Random::InitState(7);
    Scene* scene = SceneManager::CreateEmptyScene("bench-crowd");
    City city{10};
    NavMeshBuilder b;
    b.name = "bench-crowd-city";
    b.settings = NavMeshBuildSettings::LoadFromContent();
    city.AddTo(b);
    NavMeshCrowdSettings cs = NavMeshCrowdSettings::LoadFromContent();
    cs.levelOfDetail = state.range(1) != 0;
    NavMesh::SetCrowdSettings(cs);
    NavMesh::AddNavMeshData(b.Bake(NavMeshBuilder::DefaultCacheDir()));
    NavMesh::SetFocusPoint({0, 0, 0});

    const int n = static_cast<int>(state.range(0));
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < n; ++i) {
        NavMeshHit hit;
        if (!NavMesh::SamplePosition(city.RandomStreetPoint(), hit, 4, NavMesh::AllAreas)) continue;
        GameObject* go = scene->CreateObject("Agent " + std::to_string(i));
        go->transform()->SetPosition(hit.position);
        NavMeshAgent* a = go->AddComponent<NavMeshAgent>();
        a->speed = Random::Range(1.5f, 4.0f);
        agents.push_back(a);
    }
    auto& crowd = navbackend::CrowdSystem::Instance();
    const float dt = 1.0f / 60.0f;
    auto frame = [&] {
        for (NavMeshAgent* a : agents) {
            if (a->hasPath()) continue;
            NavMeshHit hit;
            if (NavMesh::SamplePosition(city.RandomStreetPoint(), hit, 4, NavMesh::AllAreas)) a->SetDestination(hit.position);
        }
        Time::state().time += dt;
        crowd.Animate(dt);
    };
    for (int i = 0; i < 120; ++i) frame();  // paths planned, agents under way

    CALLGRIND_TOGGLE_COLLECT;
    for (auto _ : state) frame();
    CALLGRIND_TOGGLE_COLLECT;
    // Google Benchmark may run the loop several times while it settles the iteration count;
    // under valgrind each run tells how many agent updates callgrind has counted so far.
    static double measuredAgentUpdates = 0;
    measuredAgentUpdates += static_cast<double>(state.iterations()) * static_cast<double>(agents.size());
    if (RUNNING_ON_VALGRIND) std::fprintf(stderr, "callgrind agent-updates so far: %.0f\n", measuredAgentUpdates);

    state.counters["agents"] = static_cast<double>(agents.size());
    state.counters["near"] = crowd.stats().nearAgents;
    state.counters["mid"] = crowd.stats().midAgents;
    state.counters["far"] = crowd.stats().farAgents;
    state.counters["per_agent_ns"] = benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(agents.size()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    NavMesh::RemoveAllNavMeshData();
    NavMesh::ClearFocusPoint();
    FrameLoop::ResetForTests();
}
BENCHMARK(BM_CrowdUpdate)->Args({50, 1})->Args({300, 1})->Args({50, 0})->Args({300, 0})->Unit(benchmark::kMicrosecond);

}  // namespace

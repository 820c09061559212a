// The renderer's CPU side for a city-sized scene: 5,000 renderers on a grid of blocks (a few
// shared meshes and materials, as generated levels have), a street-level camera that turns, and
// the sun with shadows. Reports draw calls and triangles per frame beside the time.
#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/render/Render.h"
#include "engine/scene/SceneModule.h"

using namespace engine;

namespace {

struct City {
    Camera* camera = nullptr;
    Light* sun = nullptr;

    explicit City(int objects) {
        LogRouter::SetEchoToStderr(false);
        FrameLoop::ResetForTests();
        SceneManager::CreateEmptyScene("bench_city");
        QualitySettings::ResetForTests();
        QualitySettings::SetQualityLevel(2, true);
        std::shared_ptr<Mesh> meshes[3] = {MeshPrimitives::Cube(), MeshPrimitives::Sphere(0.5f, 16), MeshPrimitives::Cube(0.5f)};
        std::shared_ptr<Material> mats[4];
        for (auto& m : mats) m = std::make_shared<Material>();
        int side = 1;
        while (side * side < objects) ++side;
        for (int i = 0; i < objects; ++i) {
            GameObject* go = GameObject::Create("Prop");
            float x = static_cast<float>(i % side) * 4.0f - side * 2.0f;
            float z = static_cast<float>(i / side) * 4.0f - side * 2.0f;
            go->transform()->SetPosition({x, 1.0f, z});
            go->transform()->SetLocalScale({2.0f, 1.0f + static_cast<float>(i % 7), 2.0f});
            auto* r = go->AddComponent<MeshRenderer>();
            r->SetMesh(meshes[i % 3]);
            r->SetMaterial(mats[(i / 3) % 4]);
        }
        GameObject* cam = GameObject::Create("Main Camera");
        cam->transform()->SetPosition({0, 2, 0});
        camera = cam->AddComponent<Camera>();
        camera->farClipPlane = 400;
        GameObject* light = GameObject::Create("Sun");
        light->transform()->SetEulerAngles({50, -30, 0});
        sun = light->AddComponent<Light>();
    }
    ~City() {
        FrameLoop::ResetForTests();
        QualitySettings::ResetForTests();
    }
};

void BM_RenderQueue_City(benchmark::State& state) {
    City city(static_cast<int>(state.range(0)));
    RenderQueue queue;
    float yaw = 0;
    RenderStats last;
    for (auto _ : state) {
        yaw += 7.0f;
        city.camera->transform()->SetEulerAngles({5, yaw, 0});
        queue.Build(*city.camera, MeshRenderer::all(), QualitySettings::current(), city.sun, Decal::all());
        benchmark::DoNotOptimize(queue.instances.data());
        last = queue.stats;
    }
    state.counters["renderers"] = last.renderers;
    state.counters["visible"] = last.visibleRenderers;
    state.counters["draw_calls"] = last.drawCalls;
    state.counters["triangles"] = static_cast<double>(last.triangles);
    state.counters["shadow_casters"] = last.shadowCasters;
    state.counters["shadow_draw_calls"] = last.shadowDrawCalls;
    state.counters["shadow_triangles"] = static_cast<double>(last.shadowTriangles);
}
BENCHMARK(BM_RenderQueue_City)->Arg(5000)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Moving objects: every transform changes each frame, so world bounds and matrices are recomputed.
void BM_RenderQueue_CityAllMoving(benchmark::State& state) {
    City city(static_cast<int>(state.range(0)));
    RenderQueue queue;
    float t = 0;
    for (auto _ : state) {
        t += 0.01f;
        for (MeshRenderer* r : MeshRenderer::all()) {
            Vector3 p = r->transform()->position();
            r->transform()->SetPosition({p.x, 1.0f + std::sin(t + p.x) * 0.1f, p.z});
        }
        queue.Build(*city.camera, MeshRenderer::all(), QualitySettings::current(), city.sun, Decal::all());
        benchmark::DoNotOptimize(queue.instances.data());
    }
    state.counters["draw_calls"] = queue.stats.drawCalls;
    state.counters["triangles"] = static_cast<double>(queue.stats.triangles);
}
BENCHMARK(BM_RenderQueue_CityAllMoving)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace

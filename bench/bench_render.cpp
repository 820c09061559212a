// The renderer's CPU side for a city-sized scene: 5,000 renderers on a grid of blocks (a few
// shared meshes and materials, as generated levels have), a street-level camera that turns, and
// the sun with shadows. Reports draw calls and triangles per frame beside the time.
//
// BM_RenderQueue_CityCrowd is the generated city level seen from its street camera with N
// citizens standing in view, at the Medium quality level. It reports the draw calls of the
// camera and shadow passes together and their ratio to the baseline: the same frame built the
// way it was before skinned batching and levels of detail (one draw per character per pass, all
// at full detail).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/render/Render.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/SceneModule.h"

using namespace engine;

namespace {

// One benchmark scene for as long as the object lives. Building and destroying it resets
// process-wide engine state, so two must not be alive at once. The camera and sun pointers are
// borrowed from components on scene objects and are never deleted here.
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
        // Finds the smallest square grid that holds all objects: 5000 gives 71 (70 * 70 is only
        // 4900) and 1000 gives 32. The last row may be left partly empty.
        int side = 1;
        while (side * side < objects) ++side;
        for (int i = 0; i < objects; ++i) {
            GameObject* go = GameObject::Create("Prop");
            // Shifts the grid so it surrounds the origin, where the camera stands. With side 71, x
            // runs from -142 to 138.
            float x = static_cast<float>(i % side) * 4.0f - side * 2.0f;
            float z = static_cast<float>(i / side) * 4.0f - side * 2.0f;
            go->transform()->SetPosition({x, 1.0f, z});
            // Heights cycle through scales 1 to 7, so the props differ in bounds as well as in
            // place.
            go->transform()->SetLocalScale({2.0f, 1.0f + static_cast<float>(i % 7), 2.0f});
            auto* r = go->AddComponent<MeshRenderer>();
            // The mesh changes with each object and the material with every third, so any twelve
            // objects in a row use all 12 mesh and material pairs. However many objects there are,
            // the scene has no more pairs than that.
            r->SetMesh(meshes[i % 3]);
            r->SetMaterial(mats[(i / 3) % 4]);
        }
        GameObject* cam = GameObject::Create("Main Camera");
        cam->transform()->SetPosition({0, 2, 0});
        camera = cam->AddComponent<Camera>();
        // Even the far corner of the 5000-object grid is only about 201 units away, so the far
        // plane cuts off no prop and what is in view depends on the camera's heading.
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
    // Built outside the timed loop, so scene set-up does not count towards the result.
    City city(static_cast<int>(state.range(0)));
    RenderQueue queue;
    float yaw = 0;
    RenderStats last;
    for (auto _ : state) {
        // Seven degrees a frame shares no factor with 360, so the camera takes 360 different
        // headings before one repeats.
        yaw += 7.0f;
        city.camera->transform()->SetEulerAngles({5, yaw, 0});
        queue.Build(*city.camera, MeshRenderer::all(), QualitySettings::current(), city.sun, Decal::all());
        benchmark::DoNotOptimize(queue.instances.data());
        // Overwritten on each pass, so the counters below describe the last heading reached, not
        // an average over the turn.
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
            // Height is set from a fixed base of 1 rather than added to, so props swing between
            // 0.9 and 1.1 and never drift. x is kept, so each column keeps its own phase. These
            // moves are inside the timed loop and count towards the reported time along with the
            // build.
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

// The city level with a crowd on the street in front of its camera.
struct CityCrowd {
    Camera* camera = nullptr;
    Light* sun = nullptr;
    int characters = 0;
    // Set as the constructor's last step. If a prefab fails to load, the constructor returns early
    // and this stays false; camera and sun may still be null then, so check it before using them.
    bool ok = false;

    explicit CityCrowd(int count) {
        LogRouter::SetEchoToStderr(false);
        FrameLoop::ResetForTests();
        SceneManager::CreateEmptyScene("bench_city_crowd");
        QualitySettings::ResetForTests();
        QualitySettings::SetQualityLevel(1, true);  // Medium
        std::string error;
        auto level = Assets::Load<Prefab>("prefabs/city/level.json", error);
        if (!level) {
            std::fprintf(stderr, "bench_render: %s\n", error.c_str());
            return;
        }
        Instantiate(level->root(), Vector3::zero(), Quaternion::identity());
        // The street view of scenes/city.json.
        GameObject* cam = GameObject::Create("Main Camera");
        cam->transform()->SetPositionAndRotation({47, 1.7f, 52}, Quaternion::Euler(4, 35, 0));
        camera = cam->AddComponent<Camera>();
        camera->fieldOfView = 60;
        camera->nearClipPlane = 0.2f;
        camera->farClipPlane = 500;
        GameObject* light = GameObject::Create("Sun");
        light->transform()->SetEulerAngles({48, -38, 0});
        sun = light->AddComponent<Light>();
        sun->shadows = LightShadows::Soft;

        // All three prefabs load before anyone is placed, so a failed load leaves no partial
        // crowd.
        std::shared_ptr<Prefab> citizens[3];
        for (int k = 0; k < 3; ++k) {
            citizens[k] = Assets::Load<Prefab>("characters/citizen" + std::to_string(k) + ".json", error);
            if (!citizens[k]) {
                std::fprintf(stderr, "bench_render: %s\n", error.c_str());
                return;
            }
        }
        // Ten abreast, rows from 4 m to about 60 m ahead, spread inside the view.
        const Vector3 forward = Quaternion::Euler(0, 35, 0) * Vector3::forward();
        // Both directions use the camera's yaw of 35 but not its pitch of 4, so they are level and
        // every citizen stands at y 0. If the camera moves or turns, change these and the start
        // point below with it.
        const Vector3 right = Quaternion::Euler(0, 35, 0) * Vector3::right();
        for (int i = 0; i < count; ++i) {
            int row = i / 10, col = i % 10;
            float ahead = 4.0f + 2.8f * static_cast<float>(row);
            // A row widens with its distance, which keeps its ends about 24 degrees to either side
            // of the view direction. Row 0 is 4 m ahead and spans -1.8 to 1.8 m; row 19, the last
            // for 200 citizens, is 57.2 m ahead and spans about 25.7 m each way.
            float across = (static_cast<float>(col) - 4.5f) / 4.5f * 0.45f * ahead;
            Vector3 at = Vector3(47, 0, 52) + forward * ahead + right * across;
            // Steps of 37 degrees give scattered but repeatable facings; citizen 10 faces 370 %
            // 360 = 10 degrees.
            Instantiate(citizens[i % 3]->root(), at, Quaternion::Euler(0, static_cast<float>(i * 37 % 360), 0));
        }
        characters = count;
        ok = true;
    }
    ~CityCrowd() {
        FrameLoop::ResetForTests();
        QualitySettings::ResetForTests();
    }
};

void BM_RenderQueue_CityCrowd(benchmark::State& state) {
    CityCrowd city(static_cast<int>(state.range(0)));
    if (!city.ok) {
        state.SkipWithError("the generated city or citizens did not load (build the content first)");
        return;
    }
    RenderQueue queue;
    // Nothing moves between passes, so each one builds from the same scene and view.
    for (auto _ : state) {
        queue.Build(*city.camera, MeshRenderer::all(), QualitySettings::current(), city.sun, Decal::all());
        benchmark::DoNotOptimize(queue.instances.data());
    }
    RenderStats now = queue.stats;
    // A second queue, built once after the timed loop, so the comparison adds nothing to the
    // measured time. Its two switches must be set before Build.
    RenderQueue baseline;
    baseline.batchSkinned = false;
    baseline.useLods = false;
    baseline.Build(*city.camera, MeshRenderer::all(), QualitySettings::current(), city.sun, Decal::all());
    RenderStats before = baseline.stats;
    int calls = now.drawCalls + now.shadowDrawCalls;
    int baseCalls = before.drawCalls + before.shadowDrawCalls;
    state.counters["characters"] = city.characters;
    state.counters["visible"] = now.visibleRenderers;
    state.counters["draw_calls"] = now.drawCalls;
    state.counters["shadow_draw_calls"] = now.shadowDrawCalls;
    state.counters["all_draw_calls"] = calls;
    state.counters["baseline_draw_calls"] = baseCalls;
    // Below 1 means fewer draw calls than the baseline: 50 against 200 gives 0.25. An empty
    // baseline reports 0 instead of dividing by zero.
    state.counters["ratio_to_baseline"] = baseCalls > 0 ? static_cast<double>(calls) / baseCalls : 0.0;
    // Camera and shadow passes added together, unlike the counter of the same name in the
    // benchmarks above, which leaves shadow triangles out.
    state.counters["triangles"] = static_cast<double>(now.triangles + now.shadowTriangles);
    state.counters["baseline_triangles"] = static_cast<double>(before.triangles + before.shadowTriangles);
    std::printf("city crowd of %d: %d draw calls (%d camera + %d shadow), baseline %d (%d + %d), ratio %.3f; "
                "triangles %.2f M, baseline %.2f M\n",
                city.characters, calls, now.drawCalls, now.shadowDrawCalls, baseCalls, before.drawCalls,
                before.shadowDrawCalls, baseCalls > 0 ? static_cast<double>(calls) / baseCalls : 0.0,
                static_cast<double>(now.triangles + now.shadowTriangles) / 1e6,
                static_cast<double>(before.triangles + before.shadowTriangles) / 1e6);
}
// With a fixed iteration count the library does not rerun the function to find one, so the level
// is not loaded again, nor the summary printed again, just for calibration.
BENCHMARK(BM_RenderQueue_CityCrowd)->Arg(200)->Arg(50)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

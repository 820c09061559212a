// The crowd frame: the city level with N citizens (each with its kinematic ragdoll rig) and M
// parked cars, stepped headless the way the game runs. Start-up and a few warm-up frames run
// uninstrumented; only the measured frames are counted when it runs under callgrind with
// --instr-atstart=no (bench/crowd_callgrind.sh), so instructions per frame read directly.
//
//   brawler_crowd [--scene NAME|PATH] [--citizens N] [--cars M] [--warmup W] [--frames F]
#include <valgrind/callgrind.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/SceneModule.h"

using namespace engine;

namespace {

struct Options {
    std::string scene = "city";
    int citizens = 0;
    int cars = 0;
    int warmup = 30;
    int frames = 60;
};

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "brawler_crowd: '%s' needs a value\n", argv[i]);
            return false;
        }
        const char* v = argv[++i];
        if (name == "--scene") o.scene = v;
        else if (name == "--citizens") o.citizens = std::atoi(v);
        else if (name == "--cars") o.cars = std::atoi(v);
        else if (name == "--warmup") o.warmup = std::atoi(v);
        else if (name == "--frames") o.frames = std::atoi(v);
        else {
            std::fprintf(stderr, "brawler_crowd: unknown option '%s'\n", name.c_str());
            return false;
        }
    }
    return o.citizens >= 0 && o.cars >= 0 && o.warmup >= 0 && o.frames > 0;
}

// Spots come from the generated city layout, so the crowd stands on the pavements and the cars
// in the parking lanes the level was built with.
struct Spot {
    Vector3 position;
    float yaw = 0;
};

std::vector<Spot> spots(const nlohmann::json& layout, const char* kind) {
    std::vector<Spot> out;
    if (!layout.contains("spots") || !layout["spots"].contains(kind)) return out;
    for (auto& s : layout["spots"][kind]) {
        auto& p = s["position"];
        out.push_back({Vector3(p[0].get<float>(), p[1].get<float>(), p[2].get<float>()), s.value("yaw", 0.f)});
    }
    return out;
}

PrefabRef load(const char* path) {
    PrefabRef ref;
    ref.path = path;
    std::string error;
    ref.asset = Assets::Load<Prefab>(ref.path, error);
    if (!ref) {
        std::fprintf(stderr, "brawler_crowd: %s: %s\n", path, error.c_str());
        std::exit(2);
    }
    return ref;
}

void spawnCrowd(const Options& o) {
    auto text = Content::ReadText("city/layout.json");
    nlohmann::json layout = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (layout.is_discarded()) layout = nlohmann::json();
    std::vector<Spot> people = spots(layout, "spawn_citizen");
    std::vector<Spot> parked = spots(layout, "parked_car");
    if ((o.citizens && people.empty()) || (o.cars && parked.empty())) {
        std::fprintf(stderr, "brawler_crowd: the city layout has no citizen or parked-car spots\n");
        std::exit(2);
    }
    const char* const citizenPrefabs[] = {"characters/citizen0.json", "characters/citizen1.json",
                                          "characters/citizen2.json"};
    const char* const carPrefabs[] = {"vehicles/traffic_compact.json", "vehicles/traffic_taxi.json",
                                      "vehicles/traffic_van.json"};
    // Up to nine citizens a spot, 1.2 m apart: a loose group on the pavement.
    for (int i = 0; i < o.citizens; ++i) {
        const Spot& s = people[static_cast<size_t>(i) % people.size()];
        int k = i / static_cast<int>(people.size());
        Vector3 offset(static_cast<float>(k % 3 - 1) * 1.2f, 0, static_cast<float>((k / 3) % 3 - 1) * 1.2f);
        if (!Instantiate(load(citizenPrefabs[i % 3]), s.position + offset, Quaternion::Euler(0, s.yaw, 0))) std::exit(2);
    }
    for (int i = 0; i < o.cars; ++i) {
        const Spot& s = parked[static_cast<size_t>(i) % parked.size()];
        if (!Instantiate(load(carPrefabs[i % 3]), s.position + Vector3(0, 0.05f, 0), Quaternion::Euler(0, s.yaw, 0))) std::exit(2);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) return 1;
    EngineConfig config;
    config.headless = true;
    config.seed = 1;
    config.dataDir = "/tmp/brawler-crowd-bench";
    Application::SetConfig(config);
    Random::InitState(config.seed);
    if (auto file = Content::Resolve("project.json")) ProjectSettings::LoadFromFile(*file);
    if (!SceneManager::LoadBuildList()) return 2;
    if (!ModuleRegistry::InstallAll(config)) return 4;
    if (!SceneManager::LoadSceneNow(std::string_view(o.scene))) {
        std::fprintf(stderr, "%s\n", SceneManager::lastError().c_str());
        return 3;
    }
    spawnCrowd(o);

    for (int i = 0; i < o.warmup; ++i) FrameLoop::RunFrame(Application::NextFrameSeconds());
    auto t0 = std::chrono::steady_clock::now();
    CALLGRIND_START_INSTRUMENTATION;
    for (int i = 0; i < o.frames; ++i) FrameLoop::RunFrame(Application::NextFrameSeconds());
    CALLGRIND_STOP_INSTRUMENTATION;
    double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();

    Scene* scene = SceneManager::GetActiveScene();
    nlohmann::json summary;
    summary["scene"] = scene ? scene->name() : "";
    summary["citizens"] = o.citizens;
    summary["cars"] = o.cars;
    summary["frames"] = o.frames;
    summary["frame_us_mean"] = us / o.frames;
    summary["objects"] = scene ? scene->objectCount() : 0;
    summary["state_hash"] = scene ? SceneDump::StateHash(*scene) : "";
    std::printf("%s\n", summary.dump().c_str());
    SceneManager::UnloadAll();
    ModuleRegistry::ShutdownAll();
    return 0;
}

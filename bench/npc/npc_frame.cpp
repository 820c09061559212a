// The chasing crowd: level 1 with N more of its hostiles (the shipped enemy template: the
// gunman, its clip player with the six brain clips, a navigation agent, the wanderer, the brain
// and its health bar) placed around the player, all seeing it and running at it. Callgrind
// counts only the measured frames (bench/npc_callgrind.sh).
//
//   brawler_npc [--enemies N] [--warmup W] [--frames F]
#include <valgrind/callgrind.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/animation/Animation.h"
#include "engine/core/Random.h"
#include "engine/scene/SceneModule.h"
#include "engine/scene/Find.h"
#include "game/npc/AdvanceEnemyAttack.h"

using namespace engine;

namespace {

struct Options {
    int enemies = 0;
    int warmup = 60;
    int frames = 30;
};

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (i + 1 >= argc) return false;
        int v = std::atoi(argv[++i]);
        if (name == "--enemies") o.enemies = v;
        else if (name == "--warmup") o.warmup = v;
        else if (name == "--frames") o.frames = v;
        else return false;
    }
    return o.enemies >= 0 && o.warmup >= 0 && o.frames > 0;
}

template <class T>
AssetRef<T> load(const char* path) {
    AssetRef<T> ref;
    ref.path = path;
    std::string error;
    ref.asset = Assets::Load<T>(ref.path, error);
    if (!ref.asset) {
        std::fprintf(stderr, "brawler_npc: %s: %s\n", path, error.c_str());
        std::exit(2);
    }
    return ref;
}

void spawnHostiles(int n) {
    GameObject* player = FindWithTag("Player");
    if (!player) std::exit(2);
    const Vector3 centre = player->transform()->position();
    PrefabRef hostile;
    hostile.path = "prefabs/enemies/hostile.json";
    hostile.asset = load<Prefab>("prefabs/enemies/hostile.json").asset;
    // Rings of 12, 25 m out and 2 m apart: all chasing for the whole measurement.
    for (int i = 0; i < n; ++i) {
        const float a = static_cast<float>(i % 12) / 12.f * 6.2831853f;
        const float r = 25.f + 2.f * static_cast<float>(i / 12);
        const Vector3 at = centre + Vector3(std::cos(a) * r, 0, std::sin(a) * r);
        GameObject* e = Instantiate(hostile, at, Quaternion::LookRotation(centre - at));
        if (!e) std::exit(2);
        auto* brain = e->GetComponent<AdvanceEnemyAttack>();
        if (!brain) std::exit(2);
        // Seeing all round and far, and fighting only at 1 m: they run at the player throughout.
        brain->ActivationDistance = 200.f;
        brain->atckStayDist = 1.f;
        brain->atckBckwrdDist = 0.5f;
        brain->angleOfFOV = 360.f;
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: brawler_npc [--enemies N] [--warmup W] [--frames F]\n");
        return 1;
    }
    EngineConfig config;
    config.headless = true;
    config.seed = 1;
    config.dataDir = "/tmp/brawler-npc-bench";
    Application::SetConfig(config);
    Random::InitState(config.seed);
    if (auto file = Content::Resolve("project.json")) ProjectSettings::LoadFromFile(*file);
    if (!SceneManager::LoadBuildList()) return 2;
    if (!ModuleRegistry::InstallAll(config)) return 4;
    if (!SceneManager::LoadSceneNow(std::string_view("level1"))) {
        std::fprintf(stderr, "%s\n", SceneManager::lastError().c_str());
        return 3;
    }
    FrameLoop::RunFrame(Application::NextFrameSeconds());
    spawnHostiles(o.enemies);

    for (int i = 0; i < o.warmup; ++i) FrameLoop::RunFrame(Application::NextFrameSeconds());
    auto t0 = std::chrono::steady_clock::now();
    CALLGRIND_START_INSTRUMENTATION;
    for (int i = 0; i < o.frames; ++i) FrameLoop::RunFrame(Application::NextFrameSeconds());
    CALLGRIND_STOP_INSTRUMENTATION;
    double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();

    int running = 0;
    for (AdvanceEnemyAttack* b : FindObjectsOfType<AdvanceEnemyAttack>())
        if (b->anim && b->anim->IsPlaying("Run")) ++running;
    Scene* scene = SceneManager::GetActiveScene();
    nlohmann::json summary;
    summary["enemies"] = o.enemies;
    summary["running"] = running;
    summary["frames"] = o.frames;
    summary["frame_us_mean"] = us / o.frames;
    summary["objects"] = scene ? scene->objectCount() : 0;
    // The state of every object: what a change that only makes the frame cheaper must keep.
    summary["state_hash"] = scene ? SceneDump::StateHash(*scene) : "";
    std::printf("%s\n", summary.dump().c_str());
    SceneManager::UnloadAll();
    ModuleRegistry::ShutdownAll();
    return 0;
}

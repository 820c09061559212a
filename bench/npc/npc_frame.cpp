// The chasing crowd: level 1 with N hostiles (the generated gunman, its clip player with the six
// brain clips, a navigation agent and the brain) placed around the player, all seeing it and
// running at it. Callgrind counts only the measured frames (bench/npc_callgrind.sh).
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
#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/core/Random.h"
#include "engine/navigation/NavMeshAgent.h"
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
    PrefabRef gunman;
    gunman.path = "characters/gunman.json";
    gunman.asset = load<Prefab>("characters/gunman.json").asset;
    const char* clips[][2] = {{"Run", "anim/human/run.json"},       {"Walk", "anim/human/walk.json"},
                              {"Idle", "anim/human/idle.json"},     {"Attack", "anim/human/attack.json"},
                              {"Run Backwards", "anim/human/run_backwards.json"},
                              {"Reloading", "anim/human/reloading.json"}};
    std::vector<AssetRef<AnimationClip>> loaded;
    for (auto& c : clips) loaded.push_back(load<AnimationClip>(c[1]));
    // Rings of 12, 25 m out and 2 m apart: all chasing for the whole measurement.
    for (int i = 0; i < n; ++i) {
        const float a = static_cast<float>(i % 12) / 12.f * 6.2831853f;
        const float r = 25.f + 2.f * static_cast<float>(i / 12);
        const Vector3 at = centre + Vector3(std::cos(a) * r, 0, std::sin(a) * r);
        GameObject* e = Instantiate(gunman, at, Quaternion::LookRotation(centre - at));
        if (!e) std::exit(2);
        e->SetTag("Enemy");
        if (auto* animator = e->GetComponent<Animator>()) animator->SetEnabled(false);
        auto* clipPlayer = e->AddComponent<Animation>();
        for (size_t k = 0; k < loaded.size(); ++k) clipPlayer->AddClip(loaded[k].asset, clips[k][0]);
        e->AddComponent<NavMeshAgent>();
        GameObject* head = GameObject::Create("Head", e->transform());
        head->transform()->SetLocalPosition({0, 1.6f, 0.4f});
        auto* brain = e->AddComponent<AdvanceEnemyAttack>();
        brain->raycastPoint = head->transform();
        brain->firePoint = head->transform();
        brain->obstacles = LayerMask::GetMask({"Player", "Walls", "Default"});
        brain->ActivationDistance = 200.f;
        brain->atckStayDist = 1.f;
        brain->atckBckwrdDist = 0.5f;
        brain->runSpeed = 4.f;
        brain->walkSpeed = 1.5f;
        brain->enmyRotSpeed = 5.f;
        brain->navMshAngSped = 300.f;
        brain->angleOfFOV = 360.f;
        brain->bulletDelay = 1.f;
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
    std::printf("%s\n", summary.dump().c_str());
    SceneManager::UnloadAll();
    ModuleRegistry::ShutdownAll();
    return 0;
}

// The shipped playground with the player holding a gun, stepped headless the way the game runs,
// for callgrind (bench/guns_callgrind.sh). One frame of 0.02 s is one physics step. Start-up and
// warm-up frames run uninstrumented (callgrind --instr-atstart=no).
//
//   brawler_guns [--bullets N] [--holes H] [--warmup W] [--frames F] [--armed 0|1]
//     N bullets of the shipped template in flight (fired up into the sky, so none lands while
//     measured) and H holes on the target wall, on top of the armed player in the playground.
//     --armed 0 leaves every gun on the pivot, none in the hand.
#include <valgrind/callgrind.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/SceneModule.h"
#include "game/player/ThirdPersonController.h"
#include "game/weapons/Bullet.h"
#include "game/weapons/Weapon.h"

using namespace engine;

namespace {

struct Options {
    int bullets = 0;
    int holes = 0;
    int warmup = 60;
    int frames = 60;
    bool armed = true;
};

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const int v = std::atoi(argv[i + 1]);
        if (name == "--bullets") o.bullets = v;
        else if (name == "--holes") o.holes = v;
        else if (name == "--warmup") o.warmup = v;
        else if (name == "--frames") o.frames = v;
        else if (name == "--armed") o.armed = v != 0;
        else {
            std::fprintf(stderr, "brawler_guns: unknown option '%s'\n", name.c_str());
            return false;
        }
    }
    return o.bullets >= 0 && o.holes >= 0 && o.frames > 0 && o.warmup >= 0 && argc % 2 == 1;
}

PrefabRef Load(const char* path) {
    std::string error;
    PrefabRef ref{path, Assets::Load<Prefab>(path, error)};
    if (!ref) {
        std::fprintf(stderr, "brawler_guns: %s: %s\n", path, error.c_str());
        std::exit(2);
    }
    return ref;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) return 1;
    LogRouter::SetEchoToStderr(false);
    EngineConfig config;
    config.headless = true;
    config.seed = 1;
    config.dataDir = "/tmp/brawler-guns-bench";
    Application::SetConfig(config);
    Random::InitState(config.seed);
    if (auto file = Content::Resolve("project.json")) ProjectSettings::LoadFromFile(*file);
    if (!SceneManager::LoadBuildList()) return 2;
    if (!ModuleRegistry::InstallAll(config)) return 4;
    if (!SceneManager::LoadSceneNow(std::string_view("playground"))) return 3;
    FrameLoop::RunFrame(0.02);

    // The player holds the pistol, as after a pickup and a switch (--armed 0: the same scene
    // with the guns still on the pivot, none in the hand, for the price of arming).
    ThirdPersonController* player = ThirdPersonController::Instance();
    if (!player || player->Weapons.empty()) return 5;
    if (o.armed) {
        player->Weapons[0]->Unlocked = true;
        player->_NextWeapon();
    }

    GameObject* wall = FindGameObject("Target Wall");
    if (!wall) return 6;
    const PrefabRef hole = Load("effects/bullet_hole.json");
    for (int i = 0; i < o.holes; ++i) {
        const Vector3 at = wall->transform()->TransformPoint(
            Vector3(-3.f + 0.06f * static_cast<float>(i % 100), 0.5f + 0.02f * static_cast<float>(i / 100), 0.21f));
        GameObject* h = Instantiate(hole, at, Quaternion::Euler(90, 90, 0));
        h->transform()->SetParent(wall->transform(), true);
    }
    const PrefabRef bullet = Load("prefabs/guns/bullet.json");
    const Vector3 from = player->transform()->position() + Vector3(0, 2, 0);
    for (int i = 0; i < o.bullets; ++i)
        Instantiate(bullet, from + Vector3(0.2f * static_cast<float>(i), 0, 0), Quaternion::Euler(-85.f, 9.f * i, 0));

    for (int i = 0; i < o.warmup; ++i) FrameLoop::RunFrame(0.02);
    // Slow enough that every bullet is still flying after the measured frames.
    int flying = static_cast<int>(FindObjectsOfType<Bullet>().size());
    auto t0 = std::chrono::steady_clock::now();
    CALLGRIND_START_INSTRUMENTATION;
    for (int i = 0; i < o.frames; ++i) FrameLoop::RunFrame(0.02);
    CALLGRIND_STOP_INSTRUMENTATION;
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();

    nlohmann::json summary;
    summary["bullets_before"] = flying;
    summary["bullets_after"] = FindObjectsOfType<Bullet>().size();
    summary["holes"] = o.holes;
    summary["armed"] = player->IsArmed;
    summary["frames"] = o.frames;
    summary["frame_us_mean"] = us / o.frames;
    std::printf("%s\n", summary.dump().c_str());
    SceneManager::UnloadAll();
    ModuleRegistry::ShutdownAll();
    return 0;
}

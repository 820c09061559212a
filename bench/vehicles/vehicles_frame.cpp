// The vehicles' and the player's animation frame, stepped headless the way the game runs, for
// callgrind (bench/vehicles_callgrind.sh). One frame of 0.02 s is exactly one physics step, so
// instructions per frame are instructions per physics step. Start-up and warm-up frames run
// uninstrumented (callgrind --instr-atstart=no).
//
//   brawler_vehicles --cars N        N shipped player cars driving circles on flat ground
//   brawler_vehicles --player [--no-feet] [--step]
//                                    the shipped brawler standing (on a 0.3 m step with --step),
//                                    with or without foot placement
//   common: [--warmup W] [--frames F]
#include <valgrind/callgrind.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/InputFeed.h"
#include "engine/physics/Physics.h"
#include "engine/scene/SceneModule.h"
#include "game/input/VelInputSystem.h"
#include "game/mission/GameManagerAndUI.h"
#include "game/player/AdvancedRagdollController.h"
#include "game/player/ThirdPersonController.h"
#include "game/player/VelFootPlacement.h"
#include "game/vehicles/Vehicle.h"

using namespace engine;

namespace {

struct Options {
    int cars = 0;
    bool player = false;
    bool feet = true;
    bool step = false;
    int warmup = 60;
    int frames = 60;
};

// The three flags stand alone; any other name takes the next argument as its value. atoi turns
// text without a number into 0, so "--cars x" means no cars, while "--frames x" is refused by the
// final test.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (name == "--player") { o.player = true; continue; }
        if (name == "--no-feet") { o.feet = false; continue; }
        if (name == "--step") { o.step = true; continue; }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "brawler_vehicles: '%s' needs a value\n", argv[i]);
            return false;
        }
        const int v = std::atoi(argv[++i]);
        if (name == "--cars") o.cars = v;
        else if (name == "--warmup") o.warmup = v;
        else if (name == "--frames") o.frames = v;
        else {
            std::fprintf(stderr, "brawler_vehicles: unknown option '%s'\n", name.c_str());
            return false;
        }
    }
    // Zero frames are refused because the summary divides by the frame count.
    return o.cars >= 0 && o.warmup >= 0 && o.frames > 0;
}

// The box is placed by its centre: the ground, centred at -0.5 and 1 m high, has its top at 0. The
// player's ground masks include the Terrain layer set here.
GameObject* Box(const char* name, Vector3 centre, Vector3 size) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(centre);
    go->AddComponent<BoxCollider>()->size = size;
    go->SetLayer(LayerMask::NameToLayer("Terrain"));
    return go;
}

// Ends the process when the prefab cannot be loaded, so callers use the result without a check.
// yaw is in degrees.
GameObject* Spawn(const char* prefab, Vector3 at, float yaw) {
    std::string error;
    auto p = Assets::Load<Prefab>(prefab, error);
    if (!p) {
        std::fprintf(stderr, "brawler_vehicles: %s: %s\n", prefab, error.c_str());
        std::exit(2);
    }
    return Instantiate(p->root(), at, Quaternion::Euler(0, yaw, 0));
}

void Build(const Options& o) {
    SceneManager::CreateEmptyScene("vehicles_bench");
    Box("Ground", {0, -0.5f, 0}, {800, 1, 800});
    GameObject* gm = GameObject::Create("GameManager");
    gm->AddComponent<GameManagerAndUI>()->Speed = 4.f;
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>();
    GameObject::Create("Input")->AddComponent<VelInputSystem>();
    // Cars 30 m apart in a grid, each driving its own circle.
    for (int i = 0; i < o.cars; ++i) {
        // Five cars to a row: car 7 gets column 2 and row 1, so x = 60 - 60 = 0 and z = 30 - 60 =
        // -30.
        GameObject* car = Spawn("prefabs/player_car.json", Vector3((i % 5) * 30.f - 60.f, 0.05f, (i / 5) * 30.f - 60.f), 0.f);
        car->GetComponent<Vehicle>()->IsOn = true;
    }
    if (o.player) {
        // The step spans x from -4 to 0 with its top at 0.3. The player stands at x = 0, on its
        // edge, so one side of the body is over the step and the other over the lower ground.
        if (o.step) Box("Step", {-2.f, 0.15f, 5.f}, {4, 0.3f, 8});
        GameObject* p = Spawn("characters/brawler0.json", {0.f, o.step ? 0.3f : 0.02f, 5.f}, 0.f);
        p->SetTag("Player");
        auto* rb = p->AddComponent<Rigidbody>();
        rb->mass = 80.f;
        // Without this the physics could tip the upright capsule over.
        rb->constraints = RigidbodyConstraints::FreezeRotation;
        auto* capsule = p->AddComponent<CapsuleCollider>();
        capsule->radius = 0.4f;
        capsule->height = 2.2f;
        // Half the height, which puts the capsule's lower end at the object's origin, so the spawn
        // height is also the height of that end.
        capsule->center = {0, 1.1f, 0};
        p->AddComponent<AudioSource>()->playOnAwake = false;
        p->AddComponent<ThirdPersonController>()->WhatIsGround = LayerMask::GetMask({"Default", "Terrain", "Walls"});
        p->AddComponent<AdvancedRagdollController>();
        // With --no-feet the component is not added at all, so two runs differ by the whole cost
        // of foot placement.
        if (o.feet) {
            auto* feet = p->AddComponent<VelFootPlacement>();
            feet->GroundLayers = LayerMask::GetMask({"Default", "Terrain", "Walls"});
            feet->FootHeight = 0.108f;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) return 1;
    // The bare scene lacks the level's pages; their warnings are not what is measured.
    LogRouter::SetEchoToStderr(false);
    EngineConfig config;
    config.headless = true;
    // The config and Random get the same fixed seed, so that runs with the same options can be
    // compared.
    config.seed = 1;
    config.dataDir = "/tmp/brawler-vehicles-bench";
    Application::SetConfig(config);
    Random::InitState(config.seed);
    if (auto file = Content::Resolve("project.json")) ProjectSettings::LoadFromFile(*file);
    if (!SceneManager::LoadBuildList()) return 2;
    if (!ModuleRegistry::InstallAll(config)) return 4;
    Build(o);
    // Constant values on both axes keep the cars turning in circles. Without cars the axes are
    // left alone, so the player gets no input from here.
    if (o.cars) {
        InputFeed::VirtualAxis("Vertical", 0.6f);
        InputFeed::VirtualAxis("Horizontal", 0.4f);
    }

    for (int i = 0; i < o.warmup; ++i) FrameLoop::RunFrame(0.02);
    // The clock also covers the instrumentation switches, and callgrind slows the program down, so
    // compare frame_us_mean only between runs made the same way.
    auto t0 = std::chrono::steady_clock::now();
    CALLGRIND_START_INSTRUMENTATION;
    for (int i = 0; i < o.frames; ++i) FrameLoop::RunFrame(0.02);
    CALLGRIND_STOP_INSTRUMENTATION;
    double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();

    nlohmann::json summary;
    summary["cars"] = o.cars;
    summary["player"] = o.player;
    summary["feet"] = o.feet;
    summary["frames"] = o.frames;
    summary["frame_us_mean"] = us / o.frames;
    // The mean covers the vehicles that have a rigid body and is 0 when there are none. A value
    // near 0 with cars present shows that they did not drive.
    float speed = 0.f;
    int n = 0;
    for (Vehicle* v : FindObjectsOfType<Vehicle>())
        if (v->rb) speed += v->rb->speed(), ++n;
    summary["car_speed_mean"] = n ? speed / n : 0.f;
    std::printf("%s\n", summary.dump().c_str());
    SceneManager::UnloadAll();
    ModuleRegistry::ShutdownAll();
    return 0;
}

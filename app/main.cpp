// The game's single executable: parses the run mode, starts the engine modules, runs the
// frames, and ends with one JSON summary line on standard output.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/RunOptions.h"
#include "app/ScreenshotMode.h"
#include "app/TouchMode.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/InputScript.h"
#include "engine/scene/SceneModule.h"
#include "engine/storage/Storage.h"

using namespace engine;

namespace {

bool loadStartScene(const std::string& scene) {
    if (scene.empty()) return SceneManager::LoadSceneNow(0);
    bool numeric = std::all_of(scene.begin(), scene.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (numeric && scene.size() < 6) return SceneManager::LoadSceneNow(std::stoi(scene));
    return SceneManager::LoadSceneNow(std::string_view(scene));
}

}  // namespace

int main(int argc, char** argv) {
    RunOptions options;
    if (auto code = ParseRunOptions(argc, argv, options)) return *code;

    EngineConfig config;
    config.headless = options.headless;
    ScreenshotMode::Configure(config);
    TouchMode::Configure(config);
    config.seed = options.seed;
    config.dataDir = options.dataDir.empty() ? PreferenceStore::DefaultDirectory().string() : options.dataDir;
    Application::SetConfig(config);

    Random::InitState(options.seed);
    if (auto file = Content::Resolve("project.json")) ProjectSettings::LoadFromFile(*file);
    if (!SceneManager::LoadBuildList()) return 2;

    if (!ModuleRegistry::InstallAll(config)) return 4;
    if (!options.inputScript.empty() && !InputScript::LoadFile(options.inputScript)) return 2;

    std::optional<uint64_t> frames = options.frames;
    if (!config.headless && !Application::hasWindow()) {
        Diag::Warning("this build has no window backend yet; running headless");
        config.headless = true;
        Application::SetConfig(config);
    }
    if (config.headless && !frames) frames = 600;

    if (!loadStartScene(options.scene)) {
        // The scene manager has already said why, once.
        ModuleRegistry::ShutdownAll();
        return 3;
    }

    double totalMicros = 0, worstMicros = 0;
    uint64_t ran = 0;
    while (!Application::quitRequested() && (!frames || ran < *frames)) {
        FrameLoop::RunFrame(Application::NextFrameSeconds());
        double us = FrameLoop::stats().lastFrameMicros;
        totalMicros += us;
        worstMicros = std::max(worstMicros, us);
        ++ran;
    }
    bool screenshotWritten = ScreenshotMode::Finish();
    FrameLoop::ApplicationQuit();

    Scene* scene = SceneManager::GetActiveScene();
    if (!options.dumpFile.empty() && scene) {
        std::ofstream out(options.dumpFile);
        if (!out) Diag::Error("--dump: cannot write '" + options.dumpFile + "'");
        else out << SceneDump::ToJson(*scene).dump(1) << "\n";
    }

    nlohmann::json summary;
    summary["frames"] = ran;
    summary["game_time"] = Time::time();
    summary["scene"] = scene ? scene->name() : "";
    summary["frame_us_mean"] = ran ? totalMicros / static_cast<double>(ran) : 0.0;
    summary["frame_us_worst"] = worstMicros;
    summary["state_hash"] = scene ? SceneDump::StateHash(*scene) : "";
    std::printf("%s\n", summary.dump().c_str());

    SceneManager::UnloadAll();
    ModuleRegistry::ShutdownAll();
    return screenshotWritten ? 0 : 5;
}

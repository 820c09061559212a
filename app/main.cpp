// The game's single executable: parses the run mode, wires the engine services into the frame
// loop, runs the frames, and ends with one JSON summary line on standard output.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/RunOptions.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/SceneModule.h"
#include "engine/storage/Storage.h"

using namespace engine;

namespace {

// Preference values reach disk at the end of any frame that changed them, and on pause and close.
class PreferenceFlush final : public EngineSystem {
public:
    const char* SystemName() const override { return "preferences"; }
    int Priority() const override { return 1000; }  // after every other end-of-frame step
    void EndOfFrame() override { PreferenceStore::Flush(); }
    void ApplicationPause(bool paused) override {
        if (paused) PreferenceStore::Flush();
    }
    void ApplicationQuit() override { PreferenceStore::Flush(); }
};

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

    if (!options.headless) {
        // The window, renderer and audio backends join the frame loop as they are built; until
        // then a windowed run says so and runs the same frames headless.
        Diag::Warning("no window backend in this build yet; running headless");
        options.headless = true;
    }
    uint64_t frames = options.frames.value_or(600);

    Random::InitState(options.seed);
    if (auto file = Content::Resolve("project.json")) ProjectSettings::LoadFromFile(*file);
    if (!SceneManager::LoadBuildList()) return 2;

    PreferenceStore::Open(options.dataDir.empty() ? PreferenceStore::DefaultDirectory() : options.dataDir);
    PreferenceFlush prefs;
    FrameLoop::AddSystem(&prefs);

    if (!loadStartScene(options.scene)) {
        std::fprintf(stderr, "%s\n", SceneManager::lastError().c_str());
        return 3;
    }

    double totalMicros = 0, worstMicros = 0;
    for (uint64_t f = 0; f < frames; ++f) {
        FrameLoop::RunFrame(options.headlessFrameSeconds);
        double us = FrameLoop::stats().lastFrameMicros;
        totalMicros += us;
        worstMicros = std::max(worstMicros, us);
    }
    FrameLoop::ApplicationQuit();

    Scene* scene = SceneManager::GetActiveScene();
    if (!options.dumpFile.empty() && scene) {
        std::ofstream out(options.dumpFile);
        if (!out) Diag::Error("--dump: cannot write '" + options.dumpFile + "'");
        else out << SceneDump::ToJson(*scene).dump(1) << "\n";
    }

    nlohmann::json summary;
    summary["frames"] = Time::frameCount();
    summary["game_time"] = Time::time();
    summary["scene"] = scene ? scene->name() : "";
    summary["frame_us_mean"] = frames ? totalMicros / static_cast<double>(frames) : 0.0;
    summary["frame_us_worst"] = worstMicros;
    summary["state_hash"] = scene ? SceneDump::StateHash(*scene) : "";
    std::printf("%s\n", summary.dump().c_str());

    SceneManager::UnloadAll();
    PreferenceStore::Close();
    return 0;
}

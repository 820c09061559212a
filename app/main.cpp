// The game's single executable: parses the run mode, starts the engine modules, runs the
// frames, and ends with one JSON summary line on standard output.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "app/ProcessMemory.h"
#include "app/RunOptions.h"
#include "app/RunRecording.h"
#include "app/RunState.h"
#include "app/ScreenshotMode.h"
#include "app/StartScene.h"
#include "app/TouchMode.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/InputScript.h"
#include "engine/render/AdaptiveQuality.h"
#include "engine/render/QualitySettings.h"
#include "engine/scene/SceneModule.h"
#include "engine/storage/Storage.h"
#include "game/bot/AutoPlayer.h"

using namespace engine;

namespace {

bool Set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// Without an X or Wayland display SDL can still open a window on a driver nobody looks at; an
// explicit SDL_VIDEODRIVER is a choice we leave alone.
bool DisplayAvailable() { return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("SDL_VIDEODRIVER"); }

}  // namespace

int main(int argc, char** argv) {
    RunOptions options;
    if (auto code = ParseRunOptions(argc, argv, options)) return *code;

    // A replay starts the way the recorded run did; only the seed may be changed, to see where
    // the randomness first matters.
    std::optional<RunRecording> replay;
    if (!options.replayFile.empty()) {
        std::string error;
        replay = RunRecording::LoadFile(options.replayFile, &error);
        if (!replay) {
            std::fprintf(stderr, "--replay: %s\n", error.c_str());
            return kExitUsage;
        }
        if (!options.seedGiven) options.seed = replay->seed;
        options.scene = replay->scene;
        options.windowWidth = replay->width;
        options.windowHeight = replay->height;
        options.headlessFrameSeconds = replay->frameSeconds;
        options.ads = replay->ads;
        const uint64_t recorded = replay->frames.size();
        options.frames = options.frames ? std::min(*options.frames, recorded) : recorded;
        if (*options.frames == 0) {
            std::fprintf(stderr, "--replay: %s holds no frames\n", options.replayFile.c_str());
            return kExitUsage;
        }
    }

    EngineConfig config;
    config.headless = options.headless;
    config.windowWidth = options.windowWidth;
    config.windowHeight = options.windowHeight;
    ScreenshotMode::Configure(config);
    TouchMode::Configure(config);
    config.seed = options.seed;
    if (!options.ads.empty()) config.options["ads"] = options.ads;
    if (!options.adaptiveQuality) config.options["quality.adaptive"] = "0";
    config.headlessFrameSeconds = options.headlessFrameSeconds;
    config.dataDir = options.dataDir.empty() ? PreferenceStore::DefaultDirectory().string() : options.dataDir;
    if (!config.headless && !DisplayAvailable()) {
        std::fprintf(stderr,
                     "no display (DISPLAY and WAYLAND_DISPLAY are not set), so a window would show nothing: add "
                     "--headless to run without a picture, --screenshot FILE to render offscreen to a PNG, or start "
                     "it under xvfb-run\n");
        return kExitNoDisplay;
    }
    Application::SetConfig(config);

    Random::InitState(options.seed);
    RunState::MarkSeeded();
    if (auto file = Content::Resolve("project.json")) ProjectSettings::LoadFromFile(*file);
    if (!SceneManager::LoadBuildList()) return kExitUsage;

    if (!ModuleRegistry::InstallAll(config)) return kExitEngine;
    if (!options.inputScript.empty() && !InputScript::LoadFile(options.inputScript)) return kExitUsage;

    std::optional<uint64_t> frames = options.frames;
    if (!config.headless && !Application::hasWindow()) {
        Diag::Warning("this build has no window backend yet; running headless");
        config.headless = true;
    }
    if (!config.headless) TouchMode::FollowTouchScreen(config);
    Application::SetConfig(config);
    if (options.soak) {
        if (!config.headless) {
            std::fprintf(stderr, "--soak: runs headless only (add --headless)\n");
            ModuleRegistry::ShutdownAll();
            return kExitUsage;
        }
        const double wanted = options.soakHours * 3600.0 / config.headlessFrameSeconds;
        frames = frames ? std::min<uint64_t>(*frames, static_cast<uint64_t>(wanted)) : static_cast<uint64_t>(wanted);
        if (*frames == 0) frames = 1;
    }
    // The bot ends its own run; an hour of game time is far more than it needs for its levels.
    if (config.headless && !frames && options.autoplayLevels)
        frames = static_cast<uint64_t>(3600.0 / config.headlessFrameSeconds);
    if (config.headless && !frames) frames = 600;

    if (!StartScene::Load(options.scene)) {
        // StartScene or the scene loader has already said why, once.
        ModuleRegistry::ShutdownAll();
        return kExitNoScene;
    }

    RunRecording record;
    const bool recording = !options.recordFile.empty();
    if (recording) {
        record.seed = options.seed;
        record.scene = options.scene;
        record.width = options.windowWidth;
        record.height = options.windowHeight;
        record.frameSeconds = config.headlessFrameSeconds;
        record.ads = options.ads;
        InputRecorder::Record();
    }
    if (replay) {
        std::vector<InputRecorder::Frame> events;
        events.reserve(replay->frames.size());
        for (auto& f : replay->frames) events.push_back(std::move(f.events));
        InputRecorder::Replay(std::move(events));
    }
    std::optional<uint64_t> firstDifference;

    std::optional<AutoPlayer> bot;
    if (options.autoplayLevels) {
        AutoPlayer::Settings settings;
        settings.levels = options.autoplayLevels;
        settings.soak = options.soak;
        settings.seed = options.seed;
        if (options.soak) {
            // Every scene of the build list gets its turn, twice over even in a short soak.
            const double total = options.soakHours * 3600.0;
            const int scenes = std::max(1, SceneManager::sceneCountInBuildSettings());
            settings.soakSceneSeconds = std::clamp(total / (2.0 * scenes + 1.0), 2.0, 300.0);
        }
        bot.emplace(settings);
    }
    const ProcessMemory memoryAtStart = ProcessMemory::Now();
    std::vector<ProcessMemory> memoryByHour;  // the soak's figure at each hour of game time
    double nextHour = 3600.0;
    // Growth is counted from the end of the first round of every scene: what a scene allocates
    // once (caches, pools, the first load of each asset) is not a leak.
    std::optional<ProcessMemory> memoryWarm;
    double warmAt = 0;
    // The same moment of every round: the front panel just loaded, whatever came before it gone.
    // Growth is read off these, as the figure at an arbitrary moment depends on the scene then.
    struct Sample {
        double hours;
        uint64_t kb;
    };
    std::vector<Sample> atFrontPanel;
    const Scene* lastScene = nullptr;
    if (bot && options.soak) {
        const int scenes = std::max(1, SceneManager::sceneCountInBuildSettings());
        warmAt = std::min(options.soakHours * 3600.0 / 2.0, bot->settings().soakSceneSeconds * (scenes + 1));
    }

    // Frame time says nothing about a headless run, so only a window adapts.
    AdaptiveQuality::Settings adaptive;
    auto adaptiveOption = config.options.find("quality.adaptive");
    adaptive.enabled = !config.headless && (adaptiveOption == config.options.end() || adaptiveOption->second != "0");
    AdaptiveQuality::Configure(adaptive);

    double totalMicros = 0, worstMicros = 0;
    uint64_t ran = 0;
    while (!Application::quitRequested() && (!frames || ran < *frames)) {
        // Frames count from 1, as in input scripts. A windowed replay still paces itself on the
        // clock, but runs the recorded times.
        double seconds = Application::NextFrameSeconds();
        if (replay) seconds = replay->frames[ran].seconds;
        if (bot) {
            if (bot->finished() && !options.soak) break;
            bot->Step(seconds);
        }
        FrameLoop::RunFrame(seconds);
        if (options.soak && !memoryWarm && Time::unscaledTime() >= warmAt) memoryWarm = ProcessMemory::Now();
        if (options.soak) {
            const Scene* now = SceneManager::GetActiveScene();
            if (now && now != lastScene && now->name() == "front_panel")
                atFrontPanel.push_back({Time::unscaledTime() / 3600.0, ProcessMemory::Now().residentKb});
            lastScene = now;
        }
        if (options.soak && Time::unscaledTime() >= nextHour) {
            memoryByHour.push_back(ProcessMemory::Now());
            nextHour += 3600.0;
        }
        double us = FrameLoop::stats().lastFrameMicros;
        totalMicros += us;
        worstMicros = std::max(worstMicros, us);
        AdaptiveQuality::Feed(us / 1000.0, seconds);
        if (recording || replay) {
            const Scene* active = SceneManager::GetActiveScene();
            std::string hash = active ? RunState::FrameHash(*active, ran) : "";
            if (recording) record.frames.push_back({seconds, std::move(hash), {}});
            else if (!firstDifference && hash != replay->frames[ran].hash) {
                firstDifference = ran + 1;
                std::fprintf(stderr, "replay: frame %llu differs from the recording (state hash %s, recorded %s)\n",
                             static_cast<unsigned long long>(ran + 1), hash.c_str(), replay->frames[ran].hash.c_str());
            }
        }
        ++ran;
    }
    if (replay && !firstDifference && ran < *frames) {
        firstDifference = ran + 1;
        std::fprintf(stderr, "replay: the run ended after %llu frames; the recording goes on to %llu\n",
                     static_cast<unsigned long long>(ran), static_cast<unsigned long long>(*frames));
    }
    bool recordWritten = true;
    if (recording) {
        const auto& events = InputRecorder::recorded();
        for (size_t i = 0; i < record.frames.size() && i < events.size(); ++i) record.frames[i].events = events[i];
        std::string error;
        recordWritten = Content::WriteFileAtomic(options.recordFile, record.ToText(), &error);
        if (!recordWritten) Diag::Error("--record: " + error);
    }
    InputRecorder::Stop();
    bool screenshotWritten = ScreenshotMode::Finish();
    FrameLoop::ApplicationQuit();

    Scene* scene = SceneManager::GetActiveScene();
    bool dumpWritten = true;
    if (!options.dumpFile.empty() && scene) {
        // Strings set at run time may hold bytes that are not UTF-8; the dump replaces them
        // rather than failing.
        std::string text = SceneDump::ToJson(*scene).dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
        std::string error;
        dumpWritten = Content::WriteFileAtomic(options.dumpFile, text, &error);
        if (!dumpWritten) Diag::Error("--dump: " + error);
    }

    nlohmann::json summary;
    summary["frames"] = ran;
    summary["game_time"] = Time::time();
    summary["scene"] = scene ? scene->name() : "";
    summary["frame_us_mean"] = ran ? totalMicros / static_cast<double>(ran) : 0.0;
    summary["frame_us_worst"] = worstMicros;
    summary["state_hash"] = scene ? RunState::Hash(*scene) : "";
    if (bot) summary["autoplay"] = bot->Report();
    // A window that adapted says where it ended, so a slow machine's run shows what it gave up.
    if (adaptive.enabled)
        summary["adaptive_quality"] = {{"steps_down", AdaptiveQuality::stepsDown()},
                                       {"render_scale_factor", AdaptiveQuality::renderScaleFactor()},
                                       {"quality_level", QualitySettings::GetQualityLevel()}};
    if (options.soak) {
        const ProcessMemory end = ProcessMemory::Now();
        const double hours = Time::unscaledTime() / 3600.0;
        nlohmann::json soak;
        soak["game_hours"] = hours;
        const ProcessMemory warm = memoryWarm.value_or(memoryAtStart);
        const double warmHours = memoryWarm ? warmAt / 3600.0 : 0.0;
        soak["rss_start_kb"] = memoryAtStart.residentKb;
        soak["rss_warm_kb"] = warm.residentKb;
        soak["warm_game_hours"] = warmHours;
        soak["rss_end_kb"] = end.residentKb;
        soak["rss_peak_kb"] = end.peakKb;
        // From the first front panel after the first round of every scene to the last one.
        nlohmann::json panels = nlohmann::json::array();
        const Sample* first = nullptr;
        const Sample* last = nullptr;
        for (const Sample& sample : atFrontPanel) {
            panels.push_back({{"game_hours", sample.hours}, {"kb", sample.kb}});
            if (sample.hours >= warmHours && !first) first = &sample;
            last = &sample;
        }
        soak["rss_at_front_panel"] = panels;
        soak["rss_growth_kb_per_hour"] =
            first && last && last->hours > first->hours
                ? (static_cast<double>(last->kb) - static_cast<double>(first->kb)) / (last->hours - first->hours)
                : 0.0;
        nlohmann::json byHour = nlohmann::json::array();
        for (const ProcessMemory& m : memoryByHour) byHour.push_back(m.residentKb);
        soak["rss_by_hour_kb"] = byHour;
        summary["soak"] = soak;
    }
    if (replay) {
        summary["replay_frames"] = ran;
        summary["replay_first_difference"] = firstDifference ? nlohmann::json(*firstDifference) : nlohmann::json();
    }
    std::printf("%s\n", summary.dump().c_str());

    SceneManager::UnloadAll();
    ModuleRegistry::ShutdownAll();
    // An output the run was asked for and could not write fails the run, a dump as a screenshot.
    if (!(screenshotWritten && dumpWritten && recordWritten)) return kExitScreenshot;
    return firstDifference ? kExitReplayDiffers : kExitOk;
}

// Scene data from anywhere must be refused cleanly or loaded whole: never a crash, a hang or
// half a scene.
#include <string_view>

#include "engine/core/Log.h"
#include "engine/scene/SceneModule.h"
#include "fuzz/FuzzTargets.h"

int FuzzSceneLoader(const uint8_t* data, size_t size) {
    static bool quiet = (engine::LogRouter::SetEchoToStderr(false), true);
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (engine::SceneManager::LoadSceneFromJson(text, "fuzz.json")) {
        for (int i = 0; i < 3; ++i) engine::FrameLoop::RunFrame(1.0 / 60.0);
        engine::SceneDump::StateHash(*engine::SceneManager::GetActiveScene());
    }
    engine::FrameLoop::ResetForTests();
    return 0;
}

#ifdef BRAWLER_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return FuzzSceneLoader(data, size); }
#endif

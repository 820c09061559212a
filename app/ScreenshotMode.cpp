/*
 * Carries one file name through a run: Configure puts it into the engine settings before startup,
 * and Finish captures the picture after the last frame.
 */
#include "app/ScreenshotMode.h"

#include <cstdio>

#include "engine/render/Camera.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/SceneModule.h"

void ScreenshotMode::Configure(engine::EngineConfig& config) {
    if (file.empty()) return;
    config.screenshotPath = file;
    config.headless = true;
}

bool ScreenshotMode::Finish() {
    if (file.empty()) return true;
    // Tested before the capture, so a scene without a camera fails with a reason; there may be no
    // active scene either.
    if (engine::Camera::allCamerasCount() == 0) {
        engine::Scene* scene = engine::SceneManager::GetActiveScene();
        std::fprintf(stderr,
                     "screenshot: '%s' not written: scene '%s' has no enabled camera, so nothing was drawn\n",
                     file.c_str(), scene ? scene->name().c_str() : "");
        return false;
    }
    if (!engine::Screenshot::Capture(file)) return false;
    std::fprintf(stderr, "screenshot: wrote %s\n", file.c_str());
    return true;
}

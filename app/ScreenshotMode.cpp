#include "app/ScreenshotMode.h"

#include <cstdio>

#include "engine/render/Screenshot.h"

void ScreenshotMode::Configure(engine::EngineConfig& config) {
    if (file.empty()) return;
    config.screenshotPath = file;
    config.headless = true;
}

bool ScreenshotMode::Finish() {
    if (file.empty()) return true;
    if (!engine::Screenshot::Capture(file)) return false;
    std::fprintf(stderr, "screenshot: wrote %s\n", file.c_str());
    return true;
}

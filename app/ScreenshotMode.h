#pragma once
// `--screenshot FILE --frames N`: run without a window, render every frame offscreen, and write
// the last frame as a PNG when the frames are done.
#include <string>

#include "engine/scene/Application.h"

class ScreenshotMode {
public:
    static inline std::string file;  // filled by the command line; "" = not asked

    // A screenshot run is headless as far as window and sound go; the render module sees the
    // path and starts its offscreen context.
    static void Configure(engine::EngineConfig& config);
    // Writes the PNG; true when none was asked for or it was written.
    static bool Finish();
};

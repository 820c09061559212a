// Bakes the breakable props' fragments into content/fracture/.
#include <chrono>
#include <cstdio>

#include "engine/core/Log.h"
#include "tools/common/ContentOutput.h"
#include "tools/fracture/FractureBaker.h"

int main(int argc, char** argv) {
    auto out = tools::ContentOutput::FromArgs(argc, argv, "brawler_fracture_bake");
    if (!out) return 2;
    // The tool's removal lines are for whoever runs it by hand; the build log stays short.
    engine::LogRouter::SetEchoToStderr(false);
    auto t0 = std::chrono::steady_clock::now();
    bool ok = tools::FractureBaker::BakeAll(*out);
    engine::LogRouter::SetEchoToStderr(true);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("brawler_fracture_bake: %d files, %.2f MB, %.0f ms\n", out->FilesWritten(),
                static_cast<double>(out->BytesWritten()) / 1e6, ms);
    return ok && engine::Diag::ErrorCount() == 0 ? 0 : 1;
}

// Writes content/sprites/{hud,menu}.{png,json}: the interface art as sprite atlases.
#include <chrono>
#include <cstdio>

#include "engine/core/Log.h"
#include "tools/common/ContentOutput.h"
#include "tools/uiart/AtlasBuilder.h"
#include "tools/uiart/UiArt.h"

int main(int argc, char** argv) {
    auto out = tools::ContentOutput::FromArgs(argc, argv, "brawler_uiart_gen");
    // Without an output there is nothing to write to, so the run ends with 2. A sheet that fails
    // to build or write gives 1 instead.
    if (!out) return 2;
    const auto t0 = std::chrono::steady_clock::now();
    // The path serves both as the name passed to the atlas and as the stem of its two files. The
    // sprites are built through a function pointer, so a sheet's art is made only when its turn
    // comes.
    struct Sheet {
        const char* path;
        std::vector<tools::SpriteArt> (*build)();
    };
    const Sheet sheets[] = {{"sprites/hud", tools::UiArt::HudSprites}, {"sprites/menu", tools::UiArt::MenuSprites}};
    bool ok = true;
    for (const Sheet& sheet : sheets) {
        const tools::AtlasBuilder::Result atlas = tools::AtlasBuilder::Build(sheet.path, sheet.build());
        if (!atlas.Ok) {
            engine::Diag::Error(atlas.Error);
            // A failed sheet is skipped and remembered, so the other one is still tried.
            ok = false;
            continue;
        }
        // The atlas file goes last: it is the declared output, so it only exists with its texture.
        ok &= out->Write(std::string(sheet.path) + ".png", atlas.Png);
        ok &= out->Write(std::string(sheet.path) + ".json", atlas.Json);
        std::printf("brawler_uiart_gen: %s %dx%d\n", sheet.path, atlas.Width, atlas.Height);
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("brawler_uiart_gen: %d files, %.2f MB, %.0f ms\n", out->FilesWritten(),
                static_cast<double>(out->BytesWritten()) / 1e6, ms);
    return ok ? 0 : 1;
}

#include "app/RunOptions.h"

#include "app/ScreenshotMode.h"
#include "app/TouchMode.h"

#include <CLI/CLI.hpp>

std::optional<int> ParseRunOptions(int argc, char** argv, RunOptions& out) {
    CLI::App cli{"Big City Brawler"};
    cli.add_flag("--headless", out.headless, "run without a window or audio device");
    uint64_t frames = 0;
    auto* framesOpt = cli.add_option("--frames", frames, "stop after N frames")->check(CLI::PositiveNumber);
    cli.add_option("--seed", out.seed, "seed of the engine-wide random generator");
    cli.add_option("--scene", out.scene, "build index, scene name, or path of a scene file");
    cli.add_option("--data-dir", out.dataDir, "folder of the preference store");
    cli.add_option("--dump", out.dumpFile, "write every object and its fields as JSON at exit");
    cli.add_option("--input-script", out.inputScript, "timeline of input events (docs/input-script.md)")
        ->check(CLI::ExistingFile);
    cli.add_option("--screenshot", ScreenshotMode::file, "render offscreen and write the last frame as a PNG");
    TouchMode::AddOption(cli);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }
    if (*framesOpt) out.frames = frames;
    return std::nullopt;
}

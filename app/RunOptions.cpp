/*
 * Turns argv into a RunOptions: the options are declared with the place their value goes, the
 * library parses them, the numeric texts are converted and range-checked, and last the
 * combinations that contradict each other are turned down. Fields of out are written as the checks
 * pass, so a refused call can leave some of them changed. The --screenshot and --touch values go
 * to static members of ScreenshotMode and TouchMode instead of out.
 */
#include "app/RunOptions.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>
#include <limits>

#include "app/ScreenshotMode.h"
#include "app/TouchMode.h"

namespace {

// Digits only: no sign, no spaces, no exponent. nullopt when it is not one or does not fit.
std::optional<uint64_t> WholeNumber(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too large for 64 bits ends here: 18446744073709551616 gives result_out_of_range and
    // so nullopt. Leading zeros are fine, 007 being 7.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Hands back the exit code so that a failed check can print its line and leave in one statement.
int Refuse(const char* line) {
    std::fprintf(stderr, "%s\n", line);
    return kExitUsage;
}

}  // namespace

// Nullopt means carry on; a value means end the run with that code. The value can be 0, after
// --help, so a caller has to test whether there is one and not whether it is zero.
std::optional<int> ParseRunOptions(int argc, char** argv, RunOptions& out) {
    CLI::App cli{"Big City Brawler"};
    cli.add_flag("--headless", out.headless, "run without a window or audio device");
    // Taken as text and checked here: the library's own range message would print the limits of a double.
    std::string framesText, seedText;
    // The returned pointers are kept because they later tell whether the option was given at all,
    // which decides if its text is converted or the default in out stays.
    auto* framesOpt = cli.add_option("--frames", framesText, "stop after N frames (1 or more; headless default 600)");
    auto* seedOpt = cli.add_option("--seed", seedText, "seed of the engine-wide random generator (0..4294967295, default 1)");
    cli.add_option("--scene", out.scene, std::string("build index, scene name, or path of a scene file (default ") +
                                             kDefaultStartScene + ")");
    cli.add_option("--data-dir", out.dataDir, "folder of the preference store");
    cli.add_option("--dump", out.dumpFile, "write every object and its fields as JSON at exit");
    cli.add_option("--input-script", out.inputScript, "timeline of input events (docs/input-script.md)")
        ->check(CLI::ExistingFile);
    cli.add_option("--record", out.recordFile, "write every input event, frame time and per-frame state hash to FILE");
    cli.add_option("--replay", out.replayFile, "run a recording's input frame for frame and check its state hashes")
        ->check(CLI::ExistingFile);
    cli.add_option("--screenshot", ScreenshotMode::file, "render offscreen and write the last frame as a PNG");
    std::string sizeText;
    auto* sizeOpt = cli.add_option("--size", sizeText, "window or screenshot size in pixels, WIDTHxHEIGHT (default 1280x720)");
    cli.add_option("--ads", out.ads, "adverts: fill (every request shows the placeholder advert), nofill or offline")
        ->check(CLI::IsMember({"fill", "nofill", "offline"}));
    std::string adaptiveText = "on";
    cli.add_option("--adaptive-quality", adaptiveText,
                   "on (default): a window lowers render scale and quality while frames run over budget and raises "
                   "them when there is room; off: the chosen quality stays")
        ->check(CLI::IsMember({"on", "off"}));
    std::string autoplayText;
    auto* autoplayOpt = cli.add_option("--autoplay", autoplayText,
                                       "a bot plays from the front panel through the menu into the levels: LEVELS is how many "
                                       "it starts (default 2)")
                            ->expected(0, 1);
    std::string soakText;
    auto* soakOpt = cli.add_option("--soak", soakText,
                                   "headless: the bot plays and random touches poke every scene for HOURS of game time, "
                                   "reporting memory (resident set) at start, at its peak and at the end");
    std::string frameTimeText;
    auto* frameTimeOpt = cli.add_option("--frame-time", frameTimeText,
                                        "headless: seconds of real time each frame advances, 0.001 to 0.1 (default 1/60); "
                                        "longer frames play hours of game time faster");
    TouchMode::AddOption(cli);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // The library reports --help by throwing as well, with exit code 0; cli.exit prints the
        // help and returns that 0. Real errors get kExitUsage in place of the library's own codes.
        if (e.get_exit_code() == 0) return cli.exit(e);  // --help
        std::fprintf(stderr, "%s (--help lists the options)\n", e.what());
        return kExitUsage;
    }
    // Comparing with one word is enough: the check above lets only on and off through, and the
    // text keeps its initial "on" when the option is left out.
    out.adaptiveQuality = adaptiveText == "on";
    if (*framesOpt) {
        auto n = WholeNumber(framesText);
        if (!n || *n < 1) return Refuse("--frames: expected a whole number of frames, 1 or more");
        out.frames = *n;
    }
    if (*seedOpt) {
        auto n = WholeNumber(seedText);
        // Compared at 64 bits, before the cast: 4294967296 would otherwise be cut down to seed 0.
        if (!n || *n > std::numeric_limits<uint32_t>::max())
            return Refuse("--seed: expected a whole number from 0 to 4294967295");
        out.seed = static_cast<uint32_t>(*n);
        // Kept apart from the value, as --seed 1 would look the same as the default.
        out.seedGiven = true;
    }
    if (*sizeOpt) {
        // Splits at the first x of either case, so 2340x1080 gives 2340 and 1080. Without an x
        // both halves stay nullopt. "640x" leaves an empty height and 1x2x3 leaves "2x3", and
        // WholeNumber turns both down.
        const size_t x = sizeText.find_first_of("xX");
        auto w = x == std::string::npos ? std::nullopt : WholeNumber(sizeText.substr(0, x));
        auto h = x == std::string::npos ? std::nullopt : WholeNumber(sizeText.substr(x + 1));
        if (!w || !h || *w < 16 || *h < 16 || *w > 8192 || *h > 8192)
            return Refuse("--size: expected WIDTHxHEIGHT, each 16 to 8192 pixels (for example 2340x1080)");
        out.windowWidth = static_cast<int>(*w);
        out.windowHeight = static_cast<int>(*h);
    }
    if (*autoplayOpt) {
        // A bare --autoplay is allowed by expected(0, 1) and leaves the text empty, which counts
        // as 2 levels.
        auto n = autoplayText.empty() ? std::optional<uint64_t>(2) : WholeNumber(autoplayText);
        if (!n || *n < 1 || *n > 100) return Refuse("--autoplay: expected a number of levels from 1 to 100");
        out.autoplayLevels = static_cast<int>(*n);
    }
    if (*frameTimeOpt) {
        double step = 0;
        auto [end, ec] = std::from_chars(frameTimeText.data(), frameTimeText.data() + frameTimeText.size(), step);
        // The range is written as a negated "inside" test because from_chars also reads "nan": it
        // fails both comparisons and is refused, where asking for below 0.001 or above 0.1 would
        // let it pass. The end test refuses trailing text such as "0.05s".
        if (ec != std::errc() || end != frameTimeText.data() + frameTimeText.size() || !(step >= 0.001 && step <= 0.1))
            return Refuse("--frame-time: expected seconds per frame from 0.001 to 0.1 (for example 0.05)");
        out.headlessFrameSeconds = step;
    }
    if (*soakOpt) {
        double hours = 0;
        auto [end, ec] = std::from_chars(soakText.data(), soakText.data() + soakText.size(), hours);
        // As for the frame time, !(hours > 0) catches nan along with zero and negatives; infinity
        // is stopped by the upper limit.
        if (ec != std::errc() || end != soakText.data() + soakText.size() || !(hours > 0) || hours > 1000)
            return Refuse("--soak: expected hours of game time, more than 0 and at most 1000 (for example 0.05)");
        out.soak = true;
        out.soakHours = hours;
        // A soak needs the bot, and main creates one only for a level count other than 0. A count
        // given with --autoplay was stored above and stays.
        if (!out.autoplayLevels) out.autoplayLevels = 2;
    }
    if ((out.autoplayLevels || out.soak) && (!out.replayFile.empty() || !out.inputScript.empty()))
        return Refuse("--autoplay: the bot makes its own input, so --input-script and --replay cannot be added to it");
    if (!out.replayFile.empty() && !out.inputScript.empty())
        return Refuse("--replay: the recording holds the run's input, so --input-script cannot be added to it");
    // The window size has a default, so its value cannot show that --size was given; the option
    // itself is asked instead.
    if (!out.replayFile.empty() && (!out.scene.empty() || *sizeOpt))
        return Refuse("--replay: the recording names its scene and screen size; leave out --scene and --size");
    return std::nullopt;
}

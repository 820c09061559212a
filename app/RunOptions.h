#pragma once
// What the command line asked for, and the exit codes a run ends with.
#include <cstdint>
#include <optional>
#include <string>

// The scene `./play` starts in when no --scene is given: a build index, name or file, as --scene
// takes it.
inline constexpr const char* kDefaultStartScene = "0";

// Exit codes (README.md lists them for players).
enum ExitCode : int {
    kExitOk = 0,
    kExitUsage = 2,       // a bad option or value, an input script or build list that cannot be used
    kExitNoScene = 3,     // the start scene cannot be found or loaded
    kExitEngine = 4,      // an engine module failed to start
    kExitScreenshot = 5,  // an output the run was asked for (picture, dump, recording) was not written
    kExitNoDisplay = 6,   // a windowed run without a display
    kExitReplayDiffers = 7,  // --replay: a frame's state is not the recorded one
};

struct RunOptions {
    bool headless = false;
    std::optional<uint64_t> frames;  // stop after this many frames
    uint32_t seed = 1;
    bool seedGiven = false;          // --seed was on the command line (a replay keeps its own otherwise)
    std::string scene;               // build index, scene name or scene file; "" = kDefaultStartScene
    std::string dataDir;             // "" = the user's data folder
    std::string dumpFile;            // "" = no dump
    std::string inputScript;         // timeline of input events ("" = none)
    std::string recordFile;          // write the run's input, frame times and hashes here ("" = no)
    std::string replayFile;          // run a recording's input and check its hashes ("" = no)
    double headlessFrameSeconds = 1.0 / 60.0;
    int windowWidth = 1280;          // px, the window or the offscreen picture
    int windowHeight = 720;          // px
    bool adaptiveQuality = true;     // a window lowers and raises render scale and quality with frame time
    std::string ads;                 // advertising service mode: fill, nofill, offline ("" = fill)
    int autoplayLevels = 0;          // --autoplay: levels the bot starts (0 = no bot)
    bool soak = false;               // --soak: the bot plays and pokes the screen round every scene, endlessly
    double soakHours = 0;            // --soak HOURS of game time (headless frames follow from it)
};

// Parses argv; returns an exit code when the run should end at once (help, bad options). Each
// refusal is one line on stderr.
std::optional<int> ParseRunOptions(int argc, char** argv, RunOptions& out);

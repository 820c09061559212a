#pragma once
// What the command line asked for.
#include <cstdint>
#include <optional>
#include <string>

struct RunOptions {
    bool headless = false;
    std::optional<uint64_t> frames;  // stop after this many frames
    uint32_t seed = 1;
    std::string scene;               // build index, scene name or scene file; "" = build index 0
    std::string dataDir;             // "" = the user's data folder
    std::string dumpFile;            // "" = no dump
    std::string inputScript;         // timeline of input events ("" = none)
    double headlessFrameSeconds = 1.0 / 60.0;
};

// Parses argv; returns an exit code when the run should end at once (help, bad options).
std::optional<int> ParseRunOptions(int argc, char** argv, RunOptions& out);

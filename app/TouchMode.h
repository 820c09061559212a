#pragma once
// `--touch`: play a level with the on-screen touch layout on a desktop, as on a phone (a touch
// screen chooses it by itself). The level manager reads the engine option at wake-up and switches
// the level to touch input; a mouse click or a real touch screen then drives the on-screen controls.
#include "engine/scene/Application.h"

namespace CLI {
class App;
}

class TouchMode {
public:
    static inline bool enabled = false;  // filled by the command line

    // Adds the flag to the command line.
    static void AddOption(CLI::App& cli);
    // Hands the choice to the level through the engine option "touch" ("1" = touch layout).
    static void Configure(engine::EngineConfig& config);
    // Once the window is open: a touch screen plays the touch layout without being asked.
    static void FollowTouchScreen(engine::EngineConfig& config);
};

#include "app/TouchMode.h"

#include <CLI/CLI.hpp>

#include "game/mission/GameManagerAndUI.h"

void TouchMode::AddOption(CLI::App& cli) {
    cli.add_flag("--touch", enabled, "use the on-screen touch layout (the left mouse button presses the controls)");
}

void TouchMode::Configure(engine::EngineConfig& config) {
    if (enabled) config.options[GameManagerAndUI::kTouchOption] = "1";
}

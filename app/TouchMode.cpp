/*
 * Sets the touch option to "1" in the engine settings when the flag was given or a touch screen is
 * found; otherwise the option stays as it was.
 */
#include "app/TouchMode.h"

#include <CLI/CLI.hpp>

#include "engine/input/Input.h"
#include "game/mission/GameManagerAndUI.h"

void TouchMode::AddOption(CLI::App& cli) {
    cli.add_flag("--touch", enabled, "use the on-screen touch layout (the left mouse button presses the controls)");
}

void TouchMode::Configure(engine::EngineConfig& config) {
    if (enabled) config.options[GameManagerAndUI::kTouchOption] = "1";
}

void TouchMode::FollowTouchScreen(engine::EngineConfig& config) {
    if (engine::Input::touchSupported()) config.options[GameManagerAndUI::kTouchOption] = "1";
}

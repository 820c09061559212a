/*
 * Translates between pad control enums and their text names through two constant tables indexed by
 * enum value. Name to enum is a linear, case-sensitive search; enum to name is a bounds-checked
 * lookup.
 */
#include "engine/input/Gamepad.h"

#include <array>

namespace engine {
namespace {

// The order must match GamepadButton, since the position is the enum value: "leftshoulder" at
// index 9 is LeftShoulder. A missing name would still compile and leave an empty entry at the end.
constexpr std::array<std::string_view, kGamepadButtonCount> kButtonNames = {
    "a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick", "leftshoulder",
    "rightshoulder", "dpup", "dpdown", "dpleft", "dpright"};
constexpr std::array<std::string_view, kGamepadAxisCount> kAxisNames = {
    "leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"};

}  // namespace

std::optional<GamepadButton> GamepadButtonFromName(std::string_view name) {
    for (size_t i = 0; i < kButtonNames.size(); ++i)
        if (kButtonNames[i] == name) return static_cast<GamepadButton>(i);
    return std::nullopt;
}

std::optional<GamepadAxis> GamepadAxisFromName(std::string_view name) {
    for (size_t i = 0; i < kAxisNames.size(); ++i)
        if (kAxisNames[i] == name) return static_cast<GamepadAxis>(i);
    return std::nullopt;
}

std::string_view GamepadButtonName(GamepadButton b) {
    int i = static_cast<int>(b);
    // Count and values cast from outside the enum give "?", which the name lookup does not accept
    // back.
    return i >= 0 && i < kGamepadButtonCount ? kButtonNames[static_cast<size_t>(i)] : std::string_view("?");
}

std::string_view GamepadAxisName(GamepadAxis a) {
    int i = static_cast<int>(a);
    return i >= 0 && i < kGamepadAxisCount ? kAxisNames[static_cast<size_t>(i)] : std::string_view("?");
}

}  // namespace engine

#pragma once
// Game pad controls, named as SDL's game-controller database names them ("a", "leftshoulder",
// "dpup", "leftx", "righttrigger"), so a map written against any pad reads the same.
#include <optional>
#include <string_view>

namespace engine {

enum class GamepadButton : int {
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DpadUp, DpadDown, DpadLeft, DpadRight, Count
};
// Sticks read -1..1 with +x to the right and +y DOWN (the pad's own convention); triggers 0..1.
enum class GamepadAxis : int { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

inline constexpr int kGamepadButtonCount = static_cast<int>(GamepadButton::Count);
inline constexpr int kGamepadAxisCount = static_cast<int>(GamepadAxis::Count);

std::optional<GamepadButton> GamepadButtonFromName(std::string_view name);
std::optional<GamepadAxis> GamepadAxisFromName(std::string_view name);
std::string_view GamepadButtonName(GamepadButton b);
std::string_view GamepadAxisName(GamepadAxis a);

}  // namespace engine

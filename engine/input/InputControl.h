#pragma once
// One physical control a named button or key axis can be bound to. Written in the input map as:
//   a key name            "Space", "LeftShift", "G", "Alpha1", "UpArrow"   (see KeyCode.h)
//   a mouse button        "Mouse0" (left), "Mouse1" (right), "Mouse2" (middle), "Mouse3", "Mouse4"
//   a pad button          "pad a", "pad start", "pad leftshoulder", "pad dpup"
//   a pad trigger         "pad lefttrigger", "pad righttrigger"  (pressed past the map's threshold)
//   a pad stick direction "pad leftx+", "pad lefty-"             (pushed past the threshold)
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct InputControl {
    enum class Kind { Key, MouseButton, PadButton, PadAxisPositive, PadAxisNegative };

    Kind kind = Kind::Key;
    int code = 0;      // KeyCode, mouse button 0..7, GamepadButton or GamepadAxis
    std::string name;  // as written in the map, for messages

    // Nullopt when the text names no control.
    static std::optional<InputControl> Parse(std::string_view text);
};

inline constexpr int kMouseButtonCount = 8;

}  // namespace engine

/*
 * Turns one control's text into a kind and a code, trying pad names first, then mouse buttons,
 * then key names.
 */
#include "engine/input/InputControl.h"

#include "engine/input/Gamepad.h"
#include "engine/input/KeyCode.h"

namespace engine {

std::optional<InputControl> InputControl::Parse(std::string_view text) {
    InputControl c;
    c.name = std::string(text);
    // The "pad " prefix settles the family: text that starts with it and names no pad control is
    // refused below, never tried as a key.
    if (text.starts_with("pad ")) {
        std::string_view rest = text.substr(4);
        if (auto b = GamepadButtonFromName(rest)) {
            c.kind = Kind::PadButton;
            c.code = static_cast<int>(*b);
            return c;
        }
        // Triggers only travel one way, so they are named without a sign.
        if (rest == "lefttrigger" || rest == "righttrigger") {
            c.kind = Kind::PadAxisPositive;
            c.code = static_cast<int>(*GamepadAxisFromName(rest));
            return c;
        }
        // The last character picks the direction, so "pad leftx-" looks up "leftx" and gives
        // PadAxisNegative.
        if (rest.size() > 1 && (rest.back() == '+' || rest.back() == '-')) {
            if (auto a = GamepadAxisFromName(rest.substr(0, rest.size() - 1))) {
                c.kind = rest.back() == '+' ? Kind::PadAxisPositive : Kind::PadAxisNegative;
                c.code = static_cast<int>(*a);
                return c;
            }
        }
        return std::nullopt;
    }
    // Exactly one digit fits: "Mouse7" is button 7, while "Mouse8" and "Mouse10" go on to the key
    // lookup.
    if (text.size() == 6 && text.starts_with("Mouse") && text[5] >= '0' && text[5] < '0' + kMouseButtonCount) {
        c.kind = Kind::MouseButton;
        c.code = text[5] - '0';
        return c;
    }
    if (auto k = KeyCodeFromName(text)) {
        c.kind = Kind::Key;
        c.code = static_cast<int>(*k);
        return c;
    }
    return std::nullopt;
}

}  // namespace engine

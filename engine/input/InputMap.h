#pragma once
// The input map: named buttons and axes and the controls behind them, read from content
// (content/input.json; the format is in docs/input-script.md next to the script format).
// Parsing is all or nothing: a file with any bad entry is refused whole, each fault reported
// with the file and the key path, and the map in use stays as it was.
#include <map>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Gamepad.h"
#include "engine/input/InputControl.h"

namespace engine {

class InputMap {
public:
    struct Button {
        std::string name;
        std::vector<InputControl> controls;  // held while any of them is held
    };
    // One contribution to an axis; an axis reads the source with the largest magnitude.
    struct AxisSource {
        enum class Type { Keys, Mouse, Gamepad };
        enum class MouseAxis { X, Y, Wheel };
        Type type = Type::Keys;
        std::vector<InputControl> positive;  // Keys: push toward +1
        std::vector<InputControl> negative;  // Keys: push toward -1
        MouseAxis mouseAxis = MouseAxis::X;  // Mouse: px moved this frame (x right, y up) or wheel notches
        GamepadAxis padAxis = GamepadAxis::LeftX;
        float sensitivity = 1;  // Keys: units per real second toward the target; Mouse/Gamepad: scale
        float gravity = 0;      // Keys: units per real second back to 0 when nothing is held
        float dead = 0;         // 0..<1; Keys: values below it read 0; Gamepad: zone rescaled out
        bool snap = false;      // Keys: jump to 0 first when the opposite direction is pressed
        bool invert = false;    // negate the value
    };
    struct Axis {
        std::string name;
        std::vector<AxisSource> sources;
    };

    std::vector<Button> buttons;
    std::vector<Axis> axes;
    bool mouseAsTouch = false;       // the left mouse button also acts as one touch
    float padButtonThreshold = 0.5f;  // 0..1, trigger / stick travel at which it counts as pressed

    // Fills out (only on success). file names the source in every diagnostic.
    static bool Parse(std::string_view jsonText, const std::string& file, InputMap& out);

    int FindButton(std::string_view name) const;  // -1 when absent
    int FindAxis(std::string_view name) const;    // -1 when absent
    // By the hash of the name (Input::StringToHash); -1 when absent.
    int FindButtonById(int id) const;
    int FindAxisById(int id) const;

private:
    void Index();
    std::map<std::string, int, std::less<>> buttonIndex_;
    std::map<std::string, int, std::less<>> axisIndex_;
    std::unordered_map<int, int> buttonById_;
    std::unordered_map<int, int> axisById_;
};

}  // namespace engine

#pragma once
// The logo's lettering: capitals drawn as centre-line strokes (lines and elliptic arcs on a
// cap-height grid) so text becomes one distance field that takes any stroke weight, outline
// and shadow. Only the capitals the game's titles use are designed; other characters are a
// space with a warning from the caller.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Vector2.h"

namespace tools {

class StrokeFont {
public:
    struct Stroke {
        std::vector<engine::Vector2> Points;  // polyline, px
        engine::Vector2 Min, Max;             // bounds of the points, px
    };

    std::vector<Stroke> Strokes;  // laid-out text, px
    float Width = 0.0f;           // px from the first letter's left edge to the last's right edge

    // Lays text out with its baseline's left end at origin. capHeight: px; tracking: px between
    // letters; shear: italic slant, x += shear * (y - origin.y). Unknown characters come back in
    // `unknown` (and take a space).
    static StrokeFont Lay(std::string_view text, engine::Vector2 origin, float capHeight, float tracking, float shear,
                          std::string* unknown = nullptr);

    // Unsigned distance from p to the nearest stroke centre line, px.
    float Distance(engine::Vector2 p) const;
    // Moves every stroke by d (centring a line once its width is known).
    void Offset(engine::Vector2 d);
};

}  // namespace tools

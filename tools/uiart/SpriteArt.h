#pragma once
// One generated sprite before packing: its picture and what the atlas file says about it.
#include <array>
#include <string>

#include "tools/uiart/RasterImage.h"

namespace tools {

struct SpriteArt {
    std::string Name;                // the sprite's name in the atlas file
    RasterImage Image;               // the picture, one pixel per canvas unit at its design size
    std::array<int, 4> Border{};     // px kept unstretched when sliced: left, bottom, right, top
    bool HasPivot = false;           // write Pivot (otherwise the engine's centre default)
    std::array<float, 2> Pivot{0.5f, 0.5f};  // 0..1 of the rect
};

}  // namespace tools

#pragma once
// Packs generated sprites into one texture and writes the pair engine/ui reads: the atlas PNG
// and the JSON that names each sprite's rect, nine-slice border and pivot (docs/ui-formats.md).
#include <cstdint>
#include <string>
#include <vector>

#include "tools/uiart/SpriteArt.h"

namespace tools {

class AtlasBuilder {
public:
    struct Result {
        bool Ok = false;
        std::string Error;              // why not, naming the atlas and sprite
        int Width = 0, Height = 0;      // px of the texture
        std::vector<uint8_t> Png;       // the texture file
        std::string Json;               // the atlas file
    };

    // contentPath: where the atlas file goes without extension ("sprites/hud"); its texture is
    // the same path with ".png".
    static Result Build(const std::string& contentPath, const std::vector<SpriteArt>& sprites);

    // PNG bytes of an RGBA8 image given top row first.
    static std::vector<uint8_t> EncodePng(const std::vector<uint8_t>& rgbaTopDown, int width, int height);
};

}  // namespace tools

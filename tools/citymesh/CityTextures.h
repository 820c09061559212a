#pragma once
// The city's small tiling textures, drawn in code: asphalt grain, paving slabs, grass, plaster,
// brick and plate steel. They are near-white detail maps (the vertex colours give the hue), so
// one texture serves every facade or pavement colour. PNG bytes, the same on every run.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

class CityTextures {
public:
    struct Image {
        std::string name;            // file stem: "asphalt" -> city/textures/asphalt.png
        int size = 0;                // px, square
        std::vector<uint8_t> rgba;   // size * size * 4, top row first
    };

    static std::vector<std::string> Names();
    // An unknown name gives an empty image.
    static Image Make(const std::string& name);
    static std::vector<uint8_t> EncodePng(const Image& image);
};

}  // namespace tools

#pragma once
// An RGBA8 image for materials, particles and decals. Rows are stored bottom row first (the
// GPU's texture origin); PNG files load through stb_image.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Texture {
public:
    std::string name;
    int width = 0;                 // px
    int height = 0;                // px
    std::vector<uint8_t> pixels;   // width * height * 4 bytes, RGBA, bottom row first
    bool linearFilter = true;      // false = nearest texel
    bool repeat = true;            // false = clamp to edge

    Texture();
    bool valid() const {
        return width > 0 && height > 0 && pixels.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    }
    void MarkModified();
    uint64_t version() const { return version_; }
    uint64_t id() const { return id_; }

private:
    uint64_t id_;
    uint64_t version_;
};

}  // namespace engine

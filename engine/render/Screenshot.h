#pragma once
// The last rendered image, as pixels or as a PNG file (stb_image_write).
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Screenshot {
public:
    // False, with a diagnostic naming the file, when nothing was rendered or the file cannot be written.
    static bool Capture(const std::string& filePath);
    // RGBA8, top row first.
    static bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);
    static bool WritePng(const std::string& filePath, const std::vector<uint8_t>& rgba, int width, int height);
};

}  // namespace engine

#include "engine/render/Screenshot.h"

#include <stb/stb_image_write.h>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"

namespace engine {

bool Screenshot::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!Renderer::hasDevice()) {
        Diag::Error("Screenshot: no GPU backend in this run (headless); nothing to read");
        return false;
    }
    return Renderer::device()->ReadOutput(rgba, width, height);
}

bool Screenshot::WritePng(const std::string& filePath, const std::vector<uint8_t>& rgba, int width, int height) {
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        Diag::Error("Screenshot: '" + filePath + "' not written: the image is empty or malformed");
        return false;
    }
    if (!stbi_write_png(filePath.c_str(), width, height, 4, rgba.data(), width * 4)) {
        Diag::Error("Screenshot: cannot write '" + filePath + "'");
        return false;
    }
    return true;
}

bool Screenshot::Capture(const std::string& filePath) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!ReadPixels(rgba, w, h)) {
        Diag::Error("Screenshot: '" + filePath + "' not written: no rendered image");
        return false;
    }
    return WritePng(filePath, rgba, w, h);
}

}  // namespace engine

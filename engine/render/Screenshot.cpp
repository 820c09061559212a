/*
 * Turns the device's last output image into RGBA8 pixels, and such pixels into a PNG file. Capture
 * chains the two: it reads the pixels, then hands them with their size to WritePng, which encodes
 * in memory before it touches the disk. Capture stops at the first step that fails.
 */
#include "engine/render/Screenshot.h"

#include <stb/stb_image_write.h>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Content.h"

namespace engine {

bool Screenshot::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!Renderer::hasDevice()) {
        Diag::Error("Screenshot: no GPU backend in this run (headless); nothing to read");
        return false;
    }
    return Renderer::device()->ReadOutput(rgba, width, height);
}

bool Screenshot::WritePng(const std::string& filePath, const std::vector<uint8_t>& rgba, int width, int height) {
    // Both sides are widened to size_t before multiplying, so a large image cannot overflow int; a
    // 2 by 3 image must have exactly 24 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        Diag::Error("Screenshot: '" + filePath + "' not written: the image is empty or malformed");
        return false;
    }
    // Encoded in memory, then written whole or not at all: stb's own file writer does not check
    // its writes, so a full disk would leave a truncated PNG and report success.
    std::string png;
    // stb passes context back unchanged, so it carries the address of png.
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    if (!stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4)) {
        Diag::Error("Screenshot: '" + filePath + "' not written: the image could not be encoded");
        return false;
    }
    std::string error;
    if (!Content::WriteFileAtomic(filePath, png, &error)) {
        Diag::Error("Screenshot: " + error);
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

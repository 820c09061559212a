#pragma once
// Shared helpers for the render tests: an offscreen GPU for the whole test program (started on
// first use, because EGL contexts are process-wide) and pixel statistics.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"

namespace test {

// True when an offscreen context is running at the requested output size; the reason otherwise.
inline bool EnsureOffscreen(int width, int height, std::string& why) {
    static bool tried = false, ok = false;
    static std::string reason;
    if (!tried) {
        tried = true;
        ok = engine::Renderer::StartOffscreen(width, height, reason);
    }
    why = reason;
    return ok;
}

struct Region {
    double meanLuma = 0;   // 0..255
    double stdDevLuma = 0;
};

inline double Luma(const std::vector<uint8_t>& rgba, int width, int x, int y) {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    return 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
}

}  // namespace test

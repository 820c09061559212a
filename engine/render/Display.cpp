/*
 * Stores the output size and an optional screen size, and derives the sizes callers read from
 * them. Setters refuse bad sizes and keep the previous ones. The render size is computed on each
 * call, so a change of window, resolution or quality shows at once.
 */
#include "engine/render/Display.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/AdaptiveQuality.h"
#include "engine/render/QualitySettings.h"

namespace engine {

void Display::SetOutputSize(int width, int height) {
    if (width < 1 || height < 1) {
        Diag::Error("Display: output size " + std::to_string(width) + "x" + std::to_string(height) +
                    " refused (must be at least 1x1)");
        return;
    }
    outputWidth_ = width;
    outputHeight_ = height;
}

// The limit is applied when reading, not when storing: a request for 1920 in a 1280 window reads
// as 1280, and as 1920 once the window is that wide.
int Display::width() { return screenWidth_ > 0 ? std::min(screenWidth_, outputWidth_) : outputWidth_; }
int Display::height() { return screenHeight_ > 0 ? std::min(screenHeight_, outputHeight_) : outputHeight_; }

void Display::SetScreenSize(int width, int height) {
    if (width < 1 || height < 1) {
        Diag::Error("Screen.SetResolution: " + std::to_string(width) + "x" + std::to_string(height) +
                    " refused (must be at least 1x1); resolution unchanged");
        return;
    }
    screenWidth_ = width;
    screenHeight_ = height;
}

void Display::ClearScreenSize() { screenWidth_ = screenHeight_ = 0; }

int Display::renderWidth() {
    float s = QualitySettings::current().renderScale * AdaptiveQuality::renderScaleFactor();
    // A width of 1280 at a combined scale of 0.75 gives 960; the lower limit keeps a tiny scale
    // from rounding to 0 px.
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(width()) * s)));
}
int Display::renderHeight() {
    float s = QualitySettings::current().renderScale * AdaptiveQuality::renderScaleFactor();
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(height()) * s)));
}

void Display::ResetForTests() {
    outputWidth_ = 1280;
    outputHeight_ = 720;
    screenWidth_ = screenHeight_ = 0;
}

}  // namespace engine

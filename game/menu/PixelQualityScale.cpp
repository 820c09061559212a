/*
 * At start, takes the recorded screen size, or records the current one if there is none, divides
 * it by the scene's divisor and applies the result.
 */
#include "game/menu/PixelQualityScale.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "engine/scene/Reflect.h"
#include "engine/storage/PreferenceStore.h"
#include "game/menu/PreferenceKeys.h"

using namespace engine;

namespace K = PreferenceKeys;

BRAWLER_COMPONENT(PixelQualityScale, Component) { r.Field("ResolutionQuality", &PixelQualityScale::ResolutionQuality); }

void PixelQualityScale::Start() {
    int width = 0, height = 0;
    // Both keys are required; with only one present, the pair is recorded afresh.
    if (PreferenceStore::HasKey(K::ScreenResolutionWidth) && PreferenceStore::HasKey(K::ScreenResolutionHeight)) {
        width = PreferenceStore::GetInt(K::ScreenResolutionWidth);
        height = PreferenceStore::GetInt(K::ScreenResolutionHeight);
    } else {
        const Resolution now = Screen::currentResolution();
        width = now.width;
        height = now.height;
        // Grouped so that width and height are stored together, never one without the other.
        PreferenceStore::Group group;
        PreferenceStore::SetInt(K::ScreenResolutionWidth, width);
        PreferenceStore::SetInt(K::ScreenResolutionHeight, height);
    }
    start_current_resolution.width = width;
    start_current_resolution.height = height;

    // A divisor of zero or less (or not a number) would give no picture at all: treated as 1.
    float quality = ResolutionQuality;
    // Written as a negated test because NaN fails every comparison; infinity passes it and is
    // caught by isfinite.
    if (!(quality > 0.f) || !std::isfinite(quality)) {
        Diag::Warning(transform()->Path() + ": PixelQualityScale.ResolutionQuality must be above 0; 1 used");
        quality = 1.f;
    }
    // Fractions are cut off: 1920 x 1080 with a divisor of 1.75 gives 1097 x 617.
    const int newWidth = static_cast<int>(static_cast<float>(width) / quality);
    const int newHeight = static_cast<int>(static_cast<float>(height) / quality);
    Screen::SetResolution(newWidth, newHeight, true);
    GameLog::Write("Resolution: Width: " + std::to_string(newWidth) + "Height: " + std::to_string(newHeight));
}

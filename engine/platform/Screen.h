#pragma once
// The screen as the game sees it. width and height are the resolution in use: the window's size
// until SetResolution picks a smaller one, which then becomes the render resolution, scaled up
// to the window (a render scale: the window itself keeps its size). currentResolution is the
// window's (or, headless, the configured) size. Sleep timeout: NeverSleep keeps the display
// awake (screen saver off) while the game runs.
#include "engine/platform/Resolution.h"

namespace engine {

class Screen {
public:
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;

    static int width();
    static int height();
    static Resolution currentResolution();
    // Sizes above the window are clamped to it; below 1 px are refused with a diagnostic.
    static void SetResolution(int width, int height, bool fullscreen);
    static bool fullScreen();
    static void SetFullScreen(bool fullscreen);
    static int sleepTimeout() { return sleepTimeout_; }
    static void SetSleepTimeout(int value);

    static void ResetForTests();

private:
    static inline int sleepTimeout_ = SystemSetting;
    static inline bool fullScreen_ = false;
};

}  // namespace engine

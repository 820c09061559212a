/*
 * Serves the game's screen settings by passing sizes to Display and window changes to Window, and
 * keeps just the full screen flag and the sleep timeout itself. Both setters that take numbers
 * check them first and change nothing when they refuse. Calls that need a window are guarded by
 * Window::isOpen, so a run without one still records what was asked.
 */
#include "engine/platform/Screen.h"

#include "engine/input/backend/SdlInputBridge.h"

#include "engine/core/Log.h"
#include "engine/platform/Window.h"
#include "engine/render/Display.h"

namespace engine {

int Screen::width() { return Display::width(); }
int Screen::height() { return Display::height(); }

Resolution Screen::currentResolution() {
    Resolution r;
    r.width = Display::outputWidth();
    r.height = Display::outputHeight();
    r.refreshRate = Window::isOpen() ? Window::refreshRate() : 60;
    return r;
}

void Screen::SetResolution(int width, int height, bool fullscreen) {
    if (width < 1 || height < 1) {
        Diag::Error("Screen.SetResolution: " + std::to_string(width) + "x" + std::to_string(height) +
                    " refused (must be at least 1x1); resolution unchanged");
        return;
    }
    Display::SetScreenSize(width, height);
    // Pointer positions follow the render resolution so they match what cameras and UI draw.
    SetSdlScreenSize(width, height);
    SetFullScreen(fullscreen);
}

bool Screen::fullScreen() { return fullScreen_; }

void Screen::SetFullScreen(bool fullscreen) {
    if (fullscreen == fullScreen_) return;
    fullScreen_ = fullscreen;
    if (Window::isOpen()) Window::SetFullscreen(fullscreen);
}

void Screen::SetSleepTimeout(int value) {
    // The two named values are negative, so they are let through before the sign test: 30, -1 and
    // -2 pass, while 0 and -3 are refused.
    if (value != NeverSleep && value != SystemSetting && value <= 0) {
        Diag::Error("Screen.sleepTimeout: " + std::to_string(value) +
                    " refused (NeverSleep, SystemSetting or seconds > 0); unchanged");
        return;
    }
    sleepTimeout_ = value;
    // A timeout in seconds is just stored; it leaves the screen saver on.
    if (Window::isOpen()) Window::SetScreenSaverEnabled(value != NeverSleep);
}

void Screen::ResetForTests() {
    sleepTimeout_ = SystemSetting;
    fullScreen_ = false;
    Display::ResetForTests();
}

}  // namespace engine

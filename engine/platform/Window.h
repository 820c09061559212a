#pragma once
// The game's one window with its OpenGL context (SDL behind it). Static: there is one screen.
#include <string>

namespace engine {

struct WindowSettings {
    std::string title = "Big City Brawler";
    int width = 1280;   // px
    int height = 720;   // px
    bool fullscreen = false;
};

class Window {
public:
    // Opens the window and makes an OpenGL 3.3 core context (OpenGL ES 3.0 when that fails, or
    // when BRAWLER_GLES=1) current; false with the reason in error.
    static bool Open(const WindowSettings& settings, std::string& error);
    static void Close();
    static bool isOpen();
    static int width();   // drawable px
    static int height();
    static int refreshRate();
    static void SetFullscreen(bool fullscreen);
    static void SetScreenSaverEnabled(bool enabled);
    // Reads every waiting event: listeners hear each, window changes become signals.
    static void PumpEvents();
    static void Swap(bool vsync);
};

}  // namespace engine

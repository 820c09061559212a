// The window, its OpenGL context and the event pump, over SDL2.
#include <SDL.h>

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/platform/PlatformEvents.h"
#include "engine/platform/Window.h"
#include "engine/render/Display.h"

namespace engine {
namespace {
SDL_Window* g_window = nullptr;
SDL_GLContext g_context = nullptr;
// The swap interval last requested, so Swap calls SDL for it just on a change. While g_vsyncSet is
// false, g_vsync means nothing and the next Swap sets the interval whatever it is.
bool g_vsyncSet = false;
bool g_vsync = false;

void updateDrawableSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(g_window, &w, &h);
    // An empty size is dropped and Display keeps its last good one, so nothing later divides by or
    // allocates for a zero-sized output.
    if (w > 0 && h > 0) Display::SetOutputSize(w, h);
}

// Tries one kind of context on the existing window. SDL reads the attributes when the context is
// created, so all three are set again for each try. A failure is appended to error, not written
// over it, so the reasons of both tries survive.
bool tryContext(bool gles, std::string& error) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    g_context = SDL_GL_CreateContext(g_window);
    if (!g_context) {
        error += std::string(gles ? "OpenGL ES 3.0: " : "OpenGL 3.3 core: ") + SDL_GetError() + "; ";
        return false;
    }
    return true;
}
}  // namespace

bool Window::Open(const WindowSettings& settings, std::string& error) {
    // A second Open succeeds without looking at the new settings.
    if (g_window) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("SDL video: ") + SDL_GetError();
        return false;
    }
    // These attributes help choose the window's pixel format, so they must be set before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the renderer draws into its own framebuffers
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    g_window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.width,
                                settings.height, flags);
    if (!g_window) {
        error = std::string("SDL window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    const char* gles = std::getenv("BRAWLER_GLES");
    bool wantGles = gles && std::string(gles) == "1";
    std::string why;
    // Short-circuiting gives the order: with BRAWLER_GLES=1 just ES is tried, otherwise core first
    // and ES if core fails. When both fail, why reads "OpenGL 3.3 core: ...; OpenGL ES 3.0: ...;
    // ".
    if (!(wantGles ? tryContext(true, why) : (tryContext(false, why) || tryContext(true, why)))) {
        error = "no OpenGL context: " + why;
        Close();
        return false;
    }
    SDL_GL_MakeCurrent(g_window, g_context);
    updateDrawableSize();
    return true;
}

// Also cleans up a half-finished Open, where the window exists but the context does not. The
// context goes before the window it was made for, and a call with nothing open does no harm.
void Window::Close() {
    if (g_context) SDL_GL_DeleteContext(g_context);
    if (g_window) SDL_DestroyWindow(g_window);
    // g_window is still set here and marks that Open initialised the subsystems; SDL counts these
    // calls, so each init gets one quit.
    if (g_window) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    g_context = nullptr;
    g_window = nullptr;
    // The swap interval belongs to the deleted context, so the next one must have it set again.
    g_vsyncSet = false;
}

bool Window::isOpen() { return g_window != nullptr; }

int Window::width() {
    int w = 0, h = 0;
    if (g_window) SDL_GL_GetDrawableSize(g_window, &w, &h);
    return w;
}
int Window::height() {
    int w = 0, h = 0;
    if (g_window) SDL_GL_GetDrawableSize(g_window, &w, &h);
    return h;
}

int Window::refreshRate() {
    SDL_DisplayMode mode;
    // SDL reports a rate of 0 when it does not know it; that and a failed query both give 60.
    if (g_window && SDL_GetWindowDisplayMode(g_window, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
    return 60;
}

void Window::SetFullscreen(bool fullscreen) {
    if (!g_window) return;
    if (SDL_SetWindowFullscreen(g_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        Diag::Warning(std::string("Window: cannot change full screen: ") + SDL_GetError());
    // Full screen changes the drawable size, so Display learns it now, not at the next event pump.
    updateDrawableSize();
}

void Window::SetScreenSaverEnabled(bool enabled) {
    if (enabled) SDL_EnableScreenSaver();
    else SDL_DisableScreenSaver();
}

void Window::PumpEvents() {
    if (!g_window) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Listeners get the raw event before any signal it causes. The pointer is to a local that
        // the next poll overwrites, so a listener must copy what it wants to keep.
        PlatformEvents::Dispatch(&e);
        switch (e.type) {
            // Closing the last window can make SDL send both a window close and a quit, so
            // CloseRequested may be signalled twice for one click.
            case SDL_QUIT: PlatformEvents::Signal(WindowSignal::CloseRequested); break;
            case SDL_APP_WILLENTERBACKGROUND: PlatformEvents::Signal(WindowSignal::EnterBackground); break;
            case SDL_APP_DIDENTERFOREGROUND: PlatformEvents::Signal(WindowSignal::EnterForeground); break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST: PlatformEvents::Signal(WindowSignal::FocusLost); break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: PlatformEvents::Signal(WindowSignal::FocusGained); break;
                    case SDL_WINDOWEVENT_MINIMIZED: PlatformEvents::Signal(WindowSignal::Minimized); break;
                    case SDL_WINDOWEVENT_RESTORED: PlatformEvents::Signal(WindowSignal::Restored); break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED: updateDrawableSize(); break;
                    case SDL_WINDOWEVENT_CLOSE: PlatformEvents::Signal(WindowSignal::CloseRequested); break;
                    default: break;
                }
                break;
            default: break;
        }
    }
}

void Window::Swap(bool vsync) {
    if (!g_window) return;
    if (!g_vsyncSet || vsync != g_vsync) {
        SDL_GL_SetSwapInterval(vsync ? 1 : 0);
        g_vsyncSet = true;
        g_vsync = vsync;
    }
    SDL_GL_SwapWindow(g_window);
}

}  // namespace engine

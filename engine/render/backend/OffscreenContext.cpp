/*
 * Opens an EGL display and context that have no surface, and keeps both in two handles shared by
 * the whole process. Start takes the steps in the order EGL needs: display, initialise, API,
 * configuration, context, make current. A failure after initialisation goes through Stop, which
 * copes with a half-built state because it tests each handle before using it. The context handle
 * alone decides what active() answers.
 */
#include "engine/render/backend/OffscreenContext.h"

#include <epoxy/egl.h>

#include <cstdio>
#include <cstring>

namespace engine {
namespace {
EGLDisplay g_display = EGL_NO_DISPLAY;
EGLContext g_context = EGL_NO_CONTEXT;

// Reading the error also resets it in EGL, so call this once per failure, and before Stop, whose
// own EGL calls would replace the code. A value of 12297 comes out as "0x3009".
std::string eglErrorText() {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%04x", static_cast<unsigned>(eglGetError()));
    return buf;
}
}  // namespace

bool OffscreenContext::active() { return g_context != EGL_NO_CONTEXT; }

bool OffscreenContext::Start(bool gles, std::string& error) {
    // A running context is kept as it is, even if gles now asks for the other API; call Stop first
    // to switch.
    if (active()) return true;
    // Asked without a display, EGL lists its client extensions, or returns null if it has no such
    // list. The null test has to come before strstr.
    const char* clientExts = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!clientExts || !std::strstr(clientExts, "EGL_MESA_platform_surfaceless")) {
        error = "EGL: the surfaceless platform (EGL_MESA_platform_surfaceless) is not available";
        return false;
    }
    g_display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (g_display == EGL_NO_DISPLAY) {
        error = "EGL: no surfaceless display (" + eglErrorText() + ")";
        return false;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(g_display, &major, &minor)) {
        error = "EGL: initialise failed (" + eglErrorText() + ")";
        // Nothing was initialised, so the handle is cleared here and Stop has nothing to
        // terminate.
        g_display = EGL_NO_DISPLAY;
        return false;
    }
    // eglCreateContext makes a context for the API bound at that moment, so this has to come
    // before it.
    if (!eglBindAPI(gles ? EGL_OPENGL_ES_API : EGL_OPENGL_API)) {
        error = std::string("EGL: cannot bind the ") + (gles ? "OpenGL ES" : "OpenGL") + " API";
        Stop();
        return false;
    }
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                    gles ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8,
                                    EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // The call can succeed and still match nothing, hence the test on count as well.
    bool haveConfig = eglChooseConfig(g_display, configAttribs, &config, 1, &count) && count > 0;
    if (!haveConfig) {
        // Surfaceless displays may offer no pbuffer configs; a context without one is fine
        // when the display allows it.
        const char* exts = eglQueryString(g_display, EGL_EXTENSIONS);
        if (!exts || !std::strstr(exts, "EGL_KHR_no_config_context")) {
            error = "EGL: no matching configuration";
            Stop();
            return false;
        }
        config = EGL_NO_CONFIG_KHR;
    }
    EGLint desktop[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
                        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLint es[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    g_context = eglCreateContext(g_display, config, EGL_NO_CONTEXT, gles ? es : desktop);
    if (g_context == EGL_NO_CONTEXT) {
        error = std::string("EGL: cannot create an ") + (gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core") + " context (" +
                eglErrorText() + ")";
        Stop();
        return false;
    }
    if (!eglMakeCurrent(g_display, EGL_NO_SURFACE, EGL_NO_SURFACE, g_context)) {
        error = "EGL: cannot make the context current without a surface (" + eglErrorText() + ")";
        Stop();
        return false;
    }
    return true;
}

// The context is released before it is destroyed, since EGL only marks a current context for
// deletion. Clearing both handles makes a second call harmless and lets Start begin afresh.
void OffscreenContext::Stop() {
    if (g_display != EGL_NO_DISPLAY) {
        eglMakeCurrent(g_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (g_context != EGL_NO_CONTEXT) eglDestroyContext(g_display, g_context);
        eglTerminate(g_display);
    }
    g_context = EGL_NO_CONTEXT;
    g_display = EGL_NO_DISPLAY;
}

}  // namespace engine

#pragma once
// An OpenGL context without any display or window: EGL on Mesa's surfaceless platform. The
// renderer draws into its own framebuffers, so no surface is needed.
#include <string>

namespace engine {

class OffscreenContext {
public:
    // Makes the context current; gles asks for OpenGL ES 3.0 instead of OpenGL 3.3 core.
    static bool Start(bool gles, std::string& error);
    static void Stop();
    static bool active();
};

}  // namespace engine

#pragma once
// The OpenGL 3.3 core / OpenGL ES 3.0 backend over the context current on the calling thread.
#include <memory>
#include <string>

#include "engine/render/RenderDevice.h"

namespace engine {

// Null, with the reason in error, when no usable context is current (or it is older than
// OpenGL 3.3 / OpenGL ES 3.0) or the shaders do not build.
std::unique_ptr<RenderDevice> CreateGLDevice(std::string& error);

}  // namespace engine

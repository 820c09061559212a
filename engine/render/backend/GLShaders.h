#pragma once
// Shader sources shared by OpenGL 3.3 core and OpenGL ES 3.0: the device puts the version
// line and precision statements in front of each.
namespace engine::glsl {

extern const char* const kSurfaceVertex;    // meshes, instanced or skinned; particles
extern const char* const kSurfaceFragment;  // lit / unlit, shadowed, fogged
extern const char* const kDepthFragment;    // shadow map
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;

}  // namespace engine::glsl

#pragma once
// One row of the quality table (content/quality.json).
#include <string>

namespace engine {

struct QualityLevel {
    std::string name = "Default";
    bool shadows = true;          // the directional light casts shadows
    int shadowResolution = 1024;  // px, square shadow map side, 128..8192
    float shadowDistance = 40.0f; // m from the camera that shadows cover
    float renderScale = 1.0f;     // 0.25..1, scene framebuffer size over the screen size
    float drawDistance = 300.0f;  // m, renderers farther than this from the camera are not drawn
    int maxParticles = 2000;      // particles drawn per frame over all systems
};

}  // namespace engine

#pragma once
// What one frame asked of the GPU, summed over all cameras.
#include <cstdint>

namespace engine {

struct RenderStats {
    int cameras = 0;
    int renderers = 0;          // enabled renderers considered
    int visibleRenderers = 0;   // passed layer, distance and frustum tests
    int culledRenderers = 0;
    int drawCalls = 0;          // camera passes: batches, particles, decals, sky
    int64_t triangles = 0;      // camera passes
    int instances = 0;          // renderer-submeshes drawn through instanced batches
    int shadowCasters = 0;
    int shadowDrawCalls = 0;
    int64_t shadowTriangles = 0;
    int particles = 0;
    int decals = 0;

    void Add(const RenderStats& o) {
        cameras += o.cameras, renderers += o.renderers, visibleRenderers += o.visibleRenderers;
        culledRenderers += o.culledRenderers, drawCalls += o.drawCalls, triangles += o.triangles;
        instances += o.instances, shadowCasters += o.shadowCasters, shadowDrawCalls += o.shadowDrawCalls;
        shadowTriangles += o.shadowTriangles, particles += o.particles, decals += o.decals;
    }
};

}  // namespace engine

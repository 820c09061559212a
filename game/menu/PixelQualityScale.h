#pragma once
// Lowers the render resolution by a fixed divisor of the native resolution recorded at the
// first start, so the factor never compounds from one start to the next.
#include "engine/platform/Resolution.h"
#include "engine/scene/SceneModule.h"

class PixelQualityScale : public engine::Component {
public:
    // Scene data.
    float ResolutionQuality = 1.f;  // divisor of the native width and height, > 0; above 1 lowers the resolution

    void Start() override;
    const engine::Resolution& startResolution() const { return start_current_resolution; }

private:
    engine::Resolution start_current_resolution{};  // the native width and height used
};

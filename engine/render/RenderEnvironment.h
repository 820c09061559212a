#pragma once
// Scene data for RenderSettings: put one in a scene to give it its ambient light, fog and sky.
// It writes them when enabled and again each frame, so animating a field takes effect.
#include "engine/core/Color.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/Component.h"

namespace engine {

class RenderEnvironment : public Component {
public:
    Color ambientLight{0.35f, 0.38f, 0.45f, 1.0f};
    bool fog = false;
    FogMode fogMode = FogMode::ExponentialSquared;
    Color fogColor{0.62f, 0.70f, 0.80f, 1.0f};
    float fogDensity = 0.01f;        // per m
    float fogStartDistance = 20.0f;  // m
    float fogEndDistance = 300.0f;   // m
    Color skyTopColor{0.25f, 0.45f, 0.80f, 1.0f};
    Color skyHorizonColor{0.72f, 0.80f, 0.90f, 1.0f};
    Color skyGroundColor{0.35f, 0.33f, 0.30f, 1.0f};
    float sunSize = 0.03f;           // 0..1

    void Apply() const;
    void OnEnable() override { Apply(); }
    void LateUpdate() override { Apply(); }
};

}  // namespace engine

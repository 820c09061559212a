#pragma once
// The sun: a directional light shining along its object's forward axis. The first enabled one
// lights the scene and casts the shadow map; others are reported once and ignored.
#include <vector>

#include "engine/core/Color.h"
#include "engine/scene/Component.h"

namespace engine {

enum class LightShadows { None = 0, Hard = 1, Soft = 2 };

class Light : public Component {
public:
    Color color = Color::white();
    float intensity = 1.0f;                  // 0..8, multiplies colour
    LightShadows shadows = LightShadows::Soft;
    float shadowStrength = 1.0f;             // 0..1, how dark a full shadow is
    float shadowBias = 0.05f;                // m along the light, against acne
    float shadowNormalBias = 0.4f;           // shadow-map texels along the surface normal

    // The light in use (first enabled), or null.
    static Light* main();
    static const std::vector<Light*>& all();
    Vector3 direction() const;  // unit, the way the light travels

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

}  // namespace engine

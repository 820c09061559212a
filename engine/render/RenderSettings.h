#pragma once
// Scene-wide look: ambient light, fog and the sky colours. A RenderEnvironment component in a
// scene writes these; they persist until written again or reset.
#include "engine/core/Color.h"

namespace engine {

enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

class RenderSettings {
public:
    static inline Color ambientLight{0.35f, 0.38f, 0.45f, 1.0f};  // added to every lit surface
    static inline bool fog = false;
    static inline FogMode fogMode = FogMode::ExponentialSquared;
    static inline Color fogColor{0.62f, 0.70f, 0.80f, 1.0f};
    static inline float fogDensity = 0.01f;          // per m, exponential modes
    static inline float fogStartDistance = 20.0f;    // m, linear mode
    static inline float fogEndDistance = 300.0f;     // m, linear mode
    static inline Color skyTopColor{0.25f, 0.45f, 0.80f, 1.0f};
    static inline Color skyHorizonColor{0.72f, 0.80f, 0.90f, 1.0f};
    static inline Color skyGroundColor{0.35f, 0.33f, 0.30f, 1.0f};
    static inline float sunSize = 0.03f;             // 0..1, angular size of the sun disc in the sky

    static void Reset();
};

}  // namespace engine

/*
 * Checks time settings before they reach the shared state; a refused value is reported and the old
 * one stays.
 */
#include "engine/scene/Time.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"

namespace engine {

void Time::SetTimeScale(float scale) {
    // NaN compares false with everything, so it needs the isfinite test. Zero is accepted and
    // stops scaled time.
    if (!std::isfinite(scale) || scale < 0) {
        Diag::Error("Time.timeScale: " + std::to_string(scale) + " is not a valid time scale; kept " +
                    std::to_string(s_.timeScale));
        return;
    }
    s_.timeScale = scale;
}

void Time::SetFixedDeltaTime(float step) {
    if (!std::isfinite(step) || step < 0.0001f) {
        Diag::Error("Time.fixedDeltaTime: " + std::to_string(step) + " s is too small; kept " +
                    std::to_string(s_.fixedDeltaTime));
        return;
    }
    s_.fixedDeltaTime = step;
}

void Time::SetMaximumDeltaTime(float cap) {
    // Unlike the time scale, a cap of zero is refused.
    if (!std::isfinite(cap) || cap <= 0) {
        Diag::Error("Time.maximumDeltaTime: " + std::to_string(cap) + " s is not valid");
        return;
    }
    s_.maximumDeltaTime = cap;
}

}  // namespace engine

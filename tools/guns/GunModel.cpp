/*
 * Grows one box over the body's points and the slider's points, shifted to where the slider is
 * mounted.
 */
#include "tools/guns/GunModel.h"

namespace guns {

engine::Bounds GunModel::Extent() const {
    engine::Vector3 mn = engine::Vector3::one() * 1e9f, mx = engine::Vector3::one() * -1e9f;
    for (const auto& p : body.positions) mn = engine::Vector3::Min(mn, p), mx = engine::Vector3::Max(mx, p);
    for (const auto& p : slider.positions) {
        mn = engine::Vector3::Min(mn, p + sliderPosition);
        mx = engine::Vector3::Max(mx, p + sliderPosition);
    }
    engine::Bounds b;
    // With no points the limits stay inverted, 1e9 against -1e9, so the box collapses to the
    // origin.
    if (mn.x > mx.x) mn = mx = engine::Vector3::zero();
    b.SetMinMax(mn, mx);
    return b;
}

}  // namespace guns

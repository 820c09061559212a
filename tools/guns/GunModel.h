#pragma once
// The geometry of one gun in its own axes: origin at the right wrist holding the grip, +Z out
// of the muzzle, +Y up. The breech is a separate mesh so it can slide.
#include "engine/core/Bounds.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "tools/meshkit/TriMesh.h"

namespace guns {

struct GunModel {
    meshkit::TriMesh body;                 // frame, barrel, grip, stock, magazine, sights, scope
    meshkit::TriMesh slider;               // breech, in the slider's own axes
    engine::Vector3 sliderPosition;        // m: where the breech sits (and casings come out)
    engine::Vector3 muzzle;                // m: bullets leave here along +Z
    engine::Vector3 leftHand;              // m: the left wrist's target
    engine::Quaternion leftHandRotation = engine::Quaternion::identity();
    bool hasScope = false;
    engine::Vector3 scopeEye;              // m: the eyepiece of the scope (sniper only)

    // Box around body and breech together (m).
    engine::Bounds Extent() const;
};

}  // namespace guns

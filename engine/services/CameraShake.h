#pragma once
// A camera-shake effect: put it on a camera object, then ask it for one shake at a time.
//
// One shake moves the camera off its pose along the camera's own axes (position) and turns it
// about them (rotation) by smooth noise, starting from rest and fading out over `Duration`:
//   strength(t) = (1 - t / Duration) ^ Falloff, t in game seconds since the shake began
//   offset(t)   = strength(t) * (Amplitude * n_xyz(t * Frequency), RotationAmplitude * n_pyr(...))
// with n a 1-D gradient noise in -1..1 that is 0 at the start, so a shake never jumps.
//
// The offset is laid on after every late step (so after the camera rig has placed the camera)
// and taken off again once the frame has been drawn: game code never reads a shaken pose and
// whatever places the camera keeps full control of it. A new shake replaces a running one.
// Disabling the component (or deactivating its object) stops a running shake at once; asking a
// disabled one for a shake does nothing.
//
// Found by type: FindObjectOfType<CameraShake>() for the first in the scene, or
// camera->GetComponent<CameraShake>() for the one on a given camera (ViewCamera() for the main one).
#include <cstdint>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

class CameraShake : public Component {
public:
    float Amplitude = 0.12f;          // m, peak offset along each of the camera's axes, >= 0
    float RotationAmplitude = 1.2f;   // deg, peak turn about each of the camera's axes, >= 0
    float Frequency = 14.0f;          // Hz, how fast the offset wanders, > 0
    float Duration = 0.5f;            // s of game time that one shake lasts, > 0
    float Falloff = 1.5f;             // >= 0, exponent of the fade: 0 = none, 1 = linear, 2 = fast
    bool UnscaledTime = false;        // run on real time, so slow motion does not stretch a shake

    // One shake with the fields above.
    void Shake();
    // One shake with its own values (the fields are left as they are); bad values fall back to
    // the defaults above with a diagnostic.
    void ShakeWith(float amplitude, float rotationAmplitude, float frequency, float duration, float falloff);
    void StopShake();

    bool isShaking() const { return active_; }
    float elapsed() const { return elapsed_; }  // s into the running shake
    // The offset the current shake lays on at `elapsed()`: position (m, camera axes) and rotation.
    Vector3 currentPositionOffset() const;
    Vector3 currentRotationOffset() const;  // deg: pitch, yaw, roll about the camera's axes

    // The shake on the main camera (tagged "MainCamera"), or null.
    static CameraShake* ViewCamera();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Frame-loop hooks (the services module calls them).
    void AdvanceAndApply(float dt, float unscaledDt);
    void Restore();

private:
    struct Params {
        float amplitude, rotationAmplitude, frequency, duration, falloff;
    };
    float strength() const;
    float noise(int axis) const;

    Params params_{};
    bool active_ = false;
    float elapsed_ = 0;
    uint32_t shakeIndex_ = 0;  // varies the noise from one shake to the next, deterministically
    bool applied_ = false;
    Vector3 savedLocalPosition_;
    Quaternion savedLocalRotation_;
};

}  // namespace engine

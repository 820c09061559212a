#pragma once
// A spectator camera for looking around a level before anything drives a camera: the move axes
// fly it along its own forward and right, two keys lift and lower it, the look axes turn it
// (yaw about the world's up, pitch clamped short of straight up or down), and the run button
// speeds it up. It reads only the input map's named axes and buttons and raw keys, so keyboard,
// mouse and gamepad all work, and scripted input drives it in tests.
#include "engine/scene/SceneModule.h"

class FreeFlyCamera : public engine::Component {
public:
    float moveSpeed = 8.0f;           // m/s at full axis deflection
    float fastMultiplier = 4.0f;      // >= 1, speed factor while the run button is held
    float lookSensitivity = 2.0f;     // deg per unit of the look axes ("Mouse X" / "Mouse Y")
    float minPitch = -89.0f;          // deg, looking down (negative pitch looks up)
    float maxPitch = 89.0f;           // deg
    bool lookWhileMouseHeld = false;  // true: the mouse turns the view only while its right button is held
    float minHeight = 0.3f;           // m, the camera never goes below this world height

    void Start() override;
    void Update() override;

    // Puts the camera at a pose (deg): used by scene events and tests.
    void SetView(float yawDeg, float pitchDeg);
    float yaw() const { return yaw_; }
    float pitch() const { return pitch_; }

private:
    float yaw_ = 0.0f;
    float pitch_ = 0.0f;
};

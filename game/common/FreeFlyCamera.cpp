/*
 * Start turns the object's scene rotation into a yaw and a pitch, and from then on those two
 * numbers, not the transform, are what the view is built from. Turning goes through SetView, which
 * limits the angles and writes the rotation. Update turns first and moves second, so a step
 * follows the view of its own frame. It runs on unscaled time, so a slowed or frozen game clock
 * does not slow the flight.
 */
#include "game/common/FreeFlyCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/input/Input.h"
#include "engine/scene/Reflect.h"

using namespace engine;

BRAWLER_COMPONENT(FreeFlyCamera, Component) {
    r.Field("moveSpeed", &FreeFlyCamera::moveSpeed);
    r.Field("fastMultiplier", &FreeFlyCamera::fastMultiplier);
    r.Field("lookSensitivity", &FreeFlyCamera::lookSensitivity);
    r.Field("minPitch", &FreeFlyCamera::minPitch);
    r.Field("maxPitch", &FreeFlyCamera::maxPitch);
    r.Field("lookWhileMouseHeld", &FreeFlyCamera::lookWhileMouseHeld);
    r.Field("minHeight", &FreeFlyCamera::minHeight);
}

void FreeFlyCamera::Start() {
    // Take the pose the scene gave the object, whatever its roll.
    Vector3 e = transform()->eulerAngles();
    // Maps the upper half turn to negative angles: 350 becomes -10. Left at 350, the clamp in
    // SetView would swing the view to maxPitch.
    float pitch = e.x > 180.0f ? e.x - 360.0f : e.x;
    SetView(e.y, pitch);
}

void FreeFlyCamera::SetView(float yawDeg, float pitchDeg) {
    // A NaN would pass through the clamp and stay in yaw_ and pitch_, spoiling each later turn, so
    // the last good view is kept.
    if (!std::isfinite(yawDeg) || !std::isfinite(pitchDeg)) return;
    // std::clamp needs its bounds in order; scene data may give them swapped.
    float lo = std::min(minPitch, maxPitch), hi = std::max(minPitch, maxPitch);
    // fmod keeps the sign, so -30 stays -30 and the next line makes it 330.
    yaw_ = std::fmod(yawDeg, 360.0f);
    if (yaw_ < 0.0f) yaw_ += 360.0f;
    pitch_ = std::clamp(pitchDeg, lo, hi);
    transform()->SetRotation(Quaternion::Euler(pitch_, yaw_, 0.0f));
}

void FreeFlyCamera::Update() {
    const float dt = Time::unscaledDeltaTime();
    bool look = !lookWhileMouseHeld || Input::GetMouseButton(1);
    float lookX = look ? Input::GetAxis("Mouse X") : 0.0f;
    float lookY = look ? Input::GetAxis("Mouse Y") : 0.0f;
    // Pitch is subtracted because negative pitch looks up.
    if (lookX != 0.0f || lookY != 0.0f) SetView(yaw_ + lookX * lookSensitivity, pitch_ - lookY * lookSensitivity);

    float h = Input::GetAxis("Horizontal"), v = Input::GetAxis("Vertical");
    float lift = 0.0f;
    if (Input::GetKey(KeyCode::E) || Input::GetKey(KeyCode::Space)) lift += 1.0f;
    if (Input::GetKey(KeyCode::Q) || Input::GetKey(KeyCode::LeftControl)) lift -= 1.0f;
    if (h == 0.0f && v == 0.0f && lift == 0.0f) return;

    float speed = moveSpeed * (Input::GetButton("Run") ? std::max(1.0f, fastMultiplier) : 1.0f);
    Transform* t = transform();
    Vector3 move = t->forward() * v + t->right() * h + Vector3::up() * lift;
    // Caps diagonals (1 and 1 would give 1.41) but leaves shorter moves alone, so a half-pushed
    // stick flies slower.
    if (move.sqrMagnitude() > 1.0f) move = move.normalized();
    Vector3 p = t->position() + move * (speed * dt);
    p.y = std::max(p.y, minHeight);
    t->SetPosition(p);
}

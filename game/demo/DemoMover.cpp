/*
 * Each frame Update advances an angle and computes the position afresh from Centre, so bob and
 * jitter never add up to a drift. FixedUpdate only draws the jitter offset, which the frames hold
 * until the next physics step. A finished lap is passed on through a scheduled call to ReportLap,
 * which counts and logs it.
 */
#include "game/demo/DemoMover.h"

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Random.h"
#include "engine/scene/Reflect.h"

using namespace engine;

BRAWLER_COMPONENT(DemoMover, Component) {
    r.Field("OrbitRadius", &DemoMover::OrbitRadius);
    r.Field("OrbitSpeed", &DemoMover::OrbitSpeed);
    r.Field("BobHeight", &DemoMover::BobHeight);
    r.Field("Jitter", &DemoMover::Jitter);
    r.Field("Centre", &DemoMover::Centre);
    r.Field("Follow", &DemoMover::Follow);
    r.Field("Laps", &DemoMover::Laps);
    // Update schedules this method by its name string, so the two names must stay the same.
    r.Method("ReportLap", &DemoMover::ReportLap);
}

void DemoMover::Start() {
    angle_ = transform()->eulerAngles().y;
    StartCoroutine(Announce());
}

Routine DemoMover::Announce() {
    co_await WaitForSeconds(1.f);
    GameLog::Write(gameObject()->name() + " is under way");
}

void DemoMover::Update() {
    angle_ += OrbitSpeed * Time::deltaTime();
    if (angle_ - lastLapAngle_ >= 360.f) {
        // Adding 360 instead of copying angle_ keeps the overshoot: a lap noticed at 365 still
        // puts the next one at 720.
        lastLapAngle_ += 360.f;
        // Scheduled by name, like the designers' own delayed calls.
        Invoke("ReportLap", 0.f);
    }
    bobPhase_ += Time::deltaTime() * 2.f;
    float rad = angle_ * Mathf::Deg2Rad;
    // Sine on x and cosine on z make the angle a yaw: 0 lies on +Z of Centre, 90 on +X.
    Vector3 p = Centre + Vector3(std::sin(rad), 0, std::cos(rad)) * OrbitRadius + offset_;
    p.y += std::sin(bobPhase_) * BobHeight;
    transform()->SetPosition(p);
    // Needs the new position, so it comes after SetPosition. Without a target the object faces
    // along its path, a quarter turn ahead of its angle.
    if (GameObject* target = Follow.get()) transform()->LookAt(target->transform()->position());
    else transform()->SetRotation(Quaternion::Euler(0, angle_ + 90.f, 0));
}

void DemoMover::FixedUpdate() {
    if (Jitter > 0) offset_ = Random::insideUnitSphere() * Jitter;
}

void DemoMover::ReportLap() {
    ++Laps;
    GameLog::Write(gameObject()->name() + " finished lap " + std::to_string(Laps));
}

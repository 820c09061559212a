#pragma once
// The demo scene's one behaviour: an object that orbits a centre, bobs, and reports each lap in
// the game log. It exercises the frame step, the physics step, timed sequences and scheduled
// operations, so a headless run of the demo shows the loop working end to end.
#include "engine/scene/SceneModule.h"

class DemoMover : public engine::Component {
public:
    // Scene data.
    float OrbitRadius = 3.f;                 // m
    float OrbitSpeed = 90.f;                 // deg per second
    float BobHeight = 0.25f;                 // m
    float Jitter = 0.f;                      // m, random per physics step (seeded)
    engine::Vector3 Centre{0, 0, 0};         // m, world
    engine::Ref<engine::GameObject> Follow;  // optional: keeps looking at this object
    int Laps = 0;                            // completed laps (written at run time)

    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    void ReportLap();
    engine::Routine Announce();

private:
    float angle_ = 0.f;
    float lastLapAngle_ = 0.f;
    float bobPhase_ = 0.f;
    engine::Vector3 offset_{0, 0, 0};
};

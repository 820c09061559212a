/*
 * Start records the vehicle's speed and looks up its sound and wheels; the trigger callbacks then
 * switch all three between stopped and moving values. The speed is passed on by writing
 * patrolWalkSpeed, which the traffic component copies to its agent every frame, so the agent is
 * not touched here. The callbacks do nothing until Start has found a vehicle.
 */
#include "game/npc/VehicleDetection.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Reflect.h"
#include "game/npc/TrafficSystem.h"
#include "game/npc/WheelSpin.h"

using namespace engine;

BRAWLER_COMPONENT(VehicleDetection, Component) { r.Field("trafficSys", &VehicleDetection::trafficSys); }

void VehicleDetection::Start() {
    if (!trafficSys) {
        Diag::Warning(transform()->Path() + ": VehicleDetection.trafficSys is not set; the volume stops nothing");
        return;
    }
    ready_ = true;
    // The callbacks are ignored until Start has run, so this reads the vehicle's own speed and not
    // a 0 written by this volume.
    savedPatrolWalkSpeed = trafficSys->patrolWalkSpeed;
    vehicleSound = trafficSys->GetComponent<AudioSource>();
    if (!vehicleSound)
        Diag::Warning(trafficSys->transform()->Path() + ": the traffic vehicle has no AudioSource; its engine note stays as it is");

    // The wheels are looked up once: the hierarchy is fixed scene data and the volume fires often.
    Transform* root = trafficSys->transform();
    Transform* body = root->childCount() > 0 ? root->GetChild(0) : nullptr;
    int found = 0;
    for (int i = 0; i < 4; ++i) {
        // Each level tests its child count, so a missing wheel leaves null in its own slot and the
        // search goes on with the next.
        Transform* wheel = body && body->childCount() > i ? body->GetChild(i) : nullptr;
        Transform* spinner = wheel && wheel->childCount() > 0 ? wheel->GetChild(0) : nullptr;
        wheels_[size_t(i)] = spinner ? spinner->gameObject()->GetComponent<WheelSpin>() : nullptr;
        if (wheels_[size_t(i)]) ++found;
    }
    if (found < 4)
        Diag::Warning(root->Path() + ": the traffic vehicle has " + std::to_string(found) +
                      " of its 4 WheelSpin wheels (child 0 / wheel 0..3 / child 0); the others do not stop");
}

bool VehicleDetection::StopsTraffic(const Collider* other) {
    if (!other) return false;
    // The body's object carries the tag; a collider on a child of a body counts as that body.
    const Rigidbody* body = other->attachedRigidbody();
    const GameObject* go = body ? body->gameObject() : other->gameObject();
    return go->CompareTag("Enemy") || go->CompareTag("Player") || go->CompareTag("My Vehicle");
}

// Null slots are skipped: a vehicle with 2 of its 4 wheels found still stops those 2.
void VehicleDetection::SetWheels(float rotSpeed) {
    for (auto& w : wheels_)
        if (w) w->rotSpeed = rotSpeed;
}

void VehicleDetection::OnTriggerEnter(Collider* other) {
    // trafficSys is tested again because ready_ only tells that it was set at start.
    if (!ready_ || !trafficSys || !StopsTraffic(other)) return;
    trafficSys->patrolWalkSpeed = 0.f;
    if (vehicleSound) vehicleSound->pitch = kStoppedPitch;
    SetWheels(0.f);
}

void VehicleDetection::OnTriggerExit(Collider* other) {
    if (!ready_ || !trafficSys || !StopsTraffic(other)) return;
    // The speed comes back as it was at start, while pitch and spin below go to fixed constants
    // and not to values read from the scene.
    trafficSys->patrolWalkSpeed = savedPatrolWalkSpeed;
    if (vehicleSound) vehicleSound->pitch = kMovingPitch;
    SetWheels(kMovingWheelSpin);
}

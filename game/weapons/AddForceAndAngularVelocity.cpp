/*
 * Gives the object's own Rigidbody one impulse and one spin at start, from fixed scene values or
 * fresh random ones. Random draws overwrite the public fields first, so the physics calls read the
 * same two fields either way.
 */
#include "game/weapons/AddForceAndAngularVelocity.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Reflect.h"

using namespace engine;

BRAWLER_COMPONENT(AddForceAndAngularVelocity, Component) {
    r.Field("Force", &AddForceAndAngularVelocity::Force);
    r.Field("AngularVelocity", &AddForceAndAngularVelocity::AngularVelocity);
    r.Field("GenerateRandomForce", &AddForceAndAngularVelocity::GenerateRandomForce);
    r.Field("RandomForceRange", &AddForceAndAngularVelocity::RandomForceRange);
    r.Field("GenerateRandomAngularVelocity", &AddForceAndAngularVelocity::GenerateRandomAngularVelocity);
    r.Field("RandomAngularVelocityRange", &AddForceAndAngularVelocity::RandomAngularVelocityRange);
}

void AddForceAndAngularVelocity::Start() {
    // Each axis is drawn on its own, so a range of 2 fills a cube, not a sphere: a corner draw is
    // about 3.46 long.
    auto randomVector = [](float range) {
        const float x = Random::Range(-range, range);
        const float y = Random::Range(-range, range);
        const float z = Random::Range(-range, range);
        return Vector3(x, y, z);
    };
    if (GenerateRandomForce) Force = randomVector(RandomForceRange);
    if (GenerateRandomAngularVelocity) AngularVelocity = randomVector(RandomAngularVelocityRange);
    Rigidbody* rb = GetComponent<Rigidbody>();
    if (!rb) {
        Diag::Warning("AddForceAndAngularVelocity on '" + transform()->Path() + "': the object has no Rigidbody");
        return;
    }
    // An impulse changes velocity by force over mass: 0.1 N s on a 0.05 kg body adds 2 m/s. The
    // spin is set outright, replacing any the body had.
    rb->AddRelativeForce(Force, ForceMode::Impulse);
    rb->SetAngularVelocity(AngularVelocity);
}

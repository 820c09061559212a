#include "game/vehicles/HeliFanRotation.h"

#include "engine/scene/Reflect.h"

using namespace engine;

BRAWLER_COMPONENT(HeliFanRotation, Component) {}

// Per frame, not per second: the rotor looks faster at higher frame rates, as it always has.
void HeliFanRotation::Update() { transform()->Rotate(Vector3(0.f, 0.f, 10.f), Space::Self); }

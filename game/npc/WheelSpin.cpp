/*
 * Update applies the three angles afresh and keeps no state, so a changed field shows from the
 * next Update on.
 */
#include "game/npc/WheelSpin.h"

#include "engine/core/Log.h"
#include "engine/scene/Reflect.h"

using namespace engine;

BRAWLER_COMPONENT(WheelSpin, Component) {
    r.Field("rotSpeed", &WheelSpin::rotSpeed);
    r.Field("yy", &WheelSpin::yy);
    r.Field("zz", &WheelSpin::zz);
}

void WheelSpin::Update() { transform()->Rotate(Vector3(rotSpeed, yy, zz), Space::Self); }

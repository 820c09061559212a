/*
 * Adds the frame's unscaled time times the speed to the local y angle, wrapped to stay within 360
 * degrees.
 */
#include "game/menu/PedestalTurn.h"

#include "engine/scene/Reflect.h"

using namespace engine;

BRAWLER_COMPONENT(PedestalTurn, Component) { r.Field("DegreesPerSecond", &PedestalTurn::DegreesPerSecond); }

void PedestalTurn::Update() {
    Vector3 e = transform()->localEulerAngles();
    e.y = std::fmod(e.y + DegreesPerSecond * Time::unscaledDeltaTime(), 360.f);
    transform()->SetLocalEulerAngles(e);
}

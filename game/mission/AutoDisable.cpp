#include "game/mission/AutoDisable.h"

#include "engine/scene/Reflect.h"

using namespace engine;

BRAWLER_COMPONENT(AutoDisable, Component) {
    r.Field("SecondsToDisable", &AutoDisable::SecondsToDisable);
    r.Method("Disable", &AutoDisable::Disable);
}

void AutoDisable::Start() { Invoke("Disable", SecondsToDisable); }

void AutoDisable::Disable() { gameObject()->SetActive(false); }

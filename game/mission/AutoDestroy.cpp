#include "game/mission/AutoDestroy.h"

#include "engine/scene/Lifecycle.h"
#include "engine/scene/Reflect.h"

using namespace engine;

BRAWLER_COMPONENT(AutoDestroy, Component) { r.Field("SecondsToDestroy", &AutoDestroy::SecondsToDestroy); }

void AutoDestroy::Start() { Destroy(gameObject(), SecondsToDestroy); }

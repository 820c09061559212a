#include "game/mission/AutoInstantiate.h"

#include "engine/scene/Reflect.h"

using namespace engine;

BRAWLER_COMPONENT(AutoInstantiate, Component) {
    using A = AutoInstantiate;
    r.Field("Prefab", &A::Prefab);
    r.Field("TimeToSpawn", &A::TimeToSpawn);
    r.Field("Repeat", &A::Repeat);
    r.Field("RepeatingTime", &A::RepeatingTime);
    r.Method("Spawn", &A::Spawn);
}

void AutoInstantiate::Start() {
    if (Repeat) InvokeRepeating("Spawn", TimeToSpawn, RepeatingTime);
    else Invoke("Spawn", TimeToSpawn);
}

void AutoInstantiate::Spawn() {
    const Transform* t = transform();
    Instantiate(Prefab, t->position(), t->rotation());
}

#include "game/mission/AnyEventTrigger.h"

#include "engine/physics/Collider.h"
#include "engine/scene/Lifecycle.h"
#include "engine/scene/Reflect.h"
#include "game/mission/CommonActions.h"

using namespace engine;

BRAWLER_COMPONENT(AnyEventTrigger, Component) {}

// The objective controller stays: pause, resume and the attackers keep using it after the
// player has walked in here.
void AnyEventTrigger::OnTriggerEnter(Collider* other) {
    if (!other || !other->gameObject() || !other->gameObject()->CompareTag("Player")) return;
    CommonActions::startSHConter = 2;
    Destroy(gameObject());
}

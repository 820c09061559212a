/*
 * Checks the entering collider and its object for null before comparing the tag, then passes
 * DesiredLevelName to the scene manager; other bodies are ignored.
 */
#include "game/mission/SimpleLevelTransition.h"

#include "engine/physics/Collider.h"
#include "engine/scene/Reflect.h"

using namespace engine;

BRAWLER_COMPONENT(SimpleLevelTransition, Component) {
    r.Field("DesiredLevelName", &SimpleLevelTransition::DesiredLevelName);
}

void SimpleLevelTransition::OnTriggerEnter(Collider* other) {
    if (!other || !other->gameObject() || !other->gameObject()->CompareTag("Player")) return;
    SceneManager::LoadScene(DesiredLevelName);
}

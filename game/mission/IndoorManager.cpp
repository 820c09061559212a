/*
 * Switches the level's background sound as the player crosses a trigger volume. Start fetches the
 * shared CommonActions object, and the enter and exit handlers then set the volumes of its audio
 * sources and record the matching index in InteractiveData. Colliders not tagged "Player" are
 * ignored, as is everything while that object is missing.
 */
#include "game/mission/IndoorManager.h"

#include "engine/physics/Collider.h"
#include "engine/scene/Reflect.h"
#include "game/mission/CommonActions.h"
#include "game/npc/InteractiveData.h"

using namespace engine;

BRAWLER_COMPONENT(IndoorManager, Component) { r.Field("cmnActions", &IndoorManager::cmnActions); }

namespace {
bool IsPlayer(Collider* other) { return other && other->gameObject() && other->gameObject()->CompareTag("Player"); }
}  // namespace

void IndoorManager::Start() {
    indoorControler = 1;
    cmnActions = CommonActions::Instance();
}

// Outdoors the street bed (source 3) plays full and the ambience (source 0) is up; indoors the
// indoor bed (source 2) takes over with the street muffled.
void IndoorManager::OnTriggerEnter(Collider* other) {
    // The handle is read anew on each event, since the object may have gone since Start.
    CommonActions* story = cmnActions.get();
    if (!IsPlayer(other) || !story) return;
    story->AllAudioSources_Activate(0);
    // Only the ambience and street changes depend on this flag; the indoor source and the index
    // are set regardless.
    if (indoorControler == 1) {
        if (AudioSource* s = story->Source(CommonActions::kAmbienceSource)) s->volume = 0.f;
        if (AudioSource* s = story->Source(CommonActions::kStreetSource)) {
            s->SetEnabled(true);
            s->volume = 0.5f;
        }
    }
    if (AudioSource* s = story->Source(CommonActions::kIndoorSource)) s->SetEnabled(true);
    InteractiveData::audioSourceIndex = 2;
}

void IndoorManager::OnTriggerExit(Collider* other) {
    CommonActions* story = cmnActions.get();
    if (!IsPlayer(other) || !story) return;
    story->AllAudioSources_Activate(0);
    if (indoorControler == 1) {
        if (AudioSource* s = story->Source(CommonActions::kAmbienceSource)) s->volume = 1.f;
        if (AudioSource* s = story->Source(CommonActions::kStreetSource)) {
            s->SetEnabled(true);
            s->volume = 1.f;
        }
    }
    // Pairs with the 2 set on entry.
    InteractiveData::audioSourceIndex = 1;
}

/*
 * Tests who entered, runs the handlers, then raises a class-wide count that is compared with the
 * current level's targets.
 */
#include "game/mission/OnReachActivity.h"

#include "engine/physics/Collider.h"
#include "engine/scene/Reflect.h"
#include "game/mission/GameManagerAndUI.h"

using namespace engine;

BRAWLER_COMPONENT(OnReachActivity, Component) { r.Field("activity", &OnReachActivity::activity); }

// Every entry counts, a second one into the same volume too: designers chain points by count.
void OnReachActivity::OnTriggerEnter(Collider* other) {
    if (!other) return;
    GameObject* body = other->gameObject();
    if (!body || (body->tag() != "Player" && body->tag() != "My Vehicle")) return;
    // The handlers run before the count goes up, so they still see the previous total.
    activity.Invoke();
    GameManagerAndUI::activtyPrfrmContr += 1;
    GameManagerAndUI* game = GameManagerAndUI::Instance();
    if (!game) return;
    // Both totals must be met at the moment of an entry. With 3 points needed and the kills done,
    // the third entry clears the level.
    if (GameManagerAndUI::activtyPrfrmContr >= game->nosOfActvtisToClear &&
        GameManagerAndUI::enmyKillConter >= game->nosOfEnmisToClear)
        game->LevelIsClearNow();
}

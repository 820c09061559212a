/*
 * Casts one short ray per frame from the bullet; the early returns in Update leave it in place to
 * try again next frame, and a ray that meets the player ends it.
 */
#include "game/npc/BulletDetectsPlayer.h"

#include "engine/physics/Physics.h"
#include "engine/scene/Find.h"
#include "engine/scene/Reflect.h"
#include "game/player/ThirdPersonController.h"

using namespace engine;

BRAWLER_COMPONENT(BulletDetectsPlayer, Component) {
    r.Field("layerToDetect", &BulletDetectsPlayer::layerToDetect);
    r.Field("playerHitParticle", &BulletDetectsPlayer::playerHitParticle);
}

void BulletDetectsPlayer::Update() {
    player = FindWithTag("Player");
    if (!player) return;
    Transform* t = transform();
    t->LookAt(player->transform()->position());
    // LookAt also pitches the object toward a higher or lower target; keeping only the yaw holds
    // the ray horizontal at the bullet's own height.
    t->SetEulerAngles({0.f, t->eulerAngles().y, 0.f});
    hit = RaycastHit{};
    if (!Physics::Raycast(t->position(), t->forward(), hit, kRayLength, layerToDetect)) return;
    if (!hit.gameObject || !hit.gameObject->CompareTag("Player")) return;
    if (ThirdPersonController* p = ThirdPersonController::Instance()) p->Health -= 1.f;
    if (playerHitParticle)
        if (GameObject* fx = Instantiate(playerHitParticle, hit.point, Quaternion::identity())) Destroy(fx, 1.f);
    Destroy(gameObject());
}

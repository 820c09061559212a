/*
 * Swaps a prop for its broken version after a bullet touch or a hard enough knock. The contact
 * callbacks only decide whether to break; they all start the same coroutine, which does the swap
 * and the slow motion and uses IsFractured to ignore starts that come after the swap.
 */
#include "game/weapons/DestructibleObject.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Find.h"
#include "engine/scene/Reflect.h"
#include "game/camera/CamPivotController.h"
#include "game/player/ThirdPersonController.h"

using namespace engine;

BRAWLER_COMPONENT(DestructibleObject, Component) {
    r.Field("Strength", &DestructibleObject::Strength);
    r.Field("FracturedObject", &DestructibleObject::FracturedObject);
    r.Field("PositionOffset", &DestructibleObject::PositionOffset);
    r.Field("TimeToDestroy", &DestructibleObject::TimeToDestroy);
    r.Field("IsFractured", &DestructibleObject::IsFractured);
    r.Field("DoSlowmotionWhenDestroy", &DestructibleObject::DoSlowmotionWhenDestroy);
    r.Field("DoSlowmotionWhenPlayerIsJumping", &DestructibleObject::DoSlowmotionWhenPlayerIsJumping);
}

void DestructibleObject::OnTriggerEnter(Collider* other) {
    if (other && other->gameObject()->CompareTag("Bullet")) StartCoroutine(_DestroyObject());
}

// Only the other body's own speed counts, not the prop's: a body at 6 m/s breaks it, one at
// exactly 5 does not, and neither does hitting something that has no Rigidbody.
void DestructibleObject::OnCollisionEnter(const Collision& collision) {
    if (!collision.gameObject) return;
    if (collision.gameObject->CompareTag("Bullet")) {
        StartCoroutine(_DestroyObject());
        return;
    }
    // The speed it came in with, before the contact slowed it.
    if (collision.rigidbody && collision.otherVelocity.magnitude() > kBreakSpeed) StartCoroutine(_DestroyObject());
}

void DestructibleObject::OnCollisionStay(const Collision& collision) {
    if (collision.gameObject && collision.gameObject->CompareTag("Bullet")) StartCoroutine(_DestroyObject());
}

Routine DestructibleObject::_DestroyObject() {
    if (!IsFractured) {
        Transform* t = transform();
        if (FracturedObject) {
            if (GameObject* broken = Instantiate(FracturedObject, t->position() + PositionOffset, t->rotation()))
                Destroy(broken, TimeToDestroy);
            Destroy(gameObject(), 0.01f);
            // The prop outlives the swap by 0.01 s, and contacts in that time must not spawn a
            // second broken version. The flag is set only on this branch, so a prop with nothing
            // linked stays breakable.
            IsFractured = true;
        } else {
            GameLog::Warning("There is no 'Fractured Object' linked in " + gameObject()->name());
        }
        CamPivotController* rig = FindObjectOfType<CamPivotController>();
        if (DoSlowmotionWhenDestroy && rig) rig->DoSlowMotion(0.1f, 5.f);
        ThirdPersonController* player = FindObjectOfType<ThirdPersonController>();
        if (DoSlowmotionWhenPlayerIsJumping && rig && player && player->IsJumping) rig->DoSlowMotion(0.1f, 5.f);
    }
    // Nothing runs after this wait; the co_await is what makes the function a coroutine that can
    // return a Routine.
    co_await WaitForEndOfFrame();
}

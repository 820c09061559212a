// A bullet's flight to the point its gun picked, and what it leaves behind.
#include "game/weapons/Bullet.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Find.h"
#include "engine/scene/Reflect.h"
#include "game/player/ThirdPersonController.h"

using namespace engine;

BRAWLER_ENUM(Bullet::BulletMovementType, "BulletMovementType", {{"Physics", 0}, {"Calculated", 1}, {"Teleport", 2}});

BRAWLER_COMPONENT(Bullet, Component) {
    r.Field("rb", &Bullet::rb);
    r.Field("BulletVelocity", &Bullet::BulletVelocity);
    r.Field("setDamage", &Bullet::setDamage);
    r.Field("DestroyBulletParticle", &Bullet::DestroyBulletParticle);
    r.Field("BulletHole", &Bullet::BulletHole);
    r.Field("DestroyBulletRotation", &Bullet::DestroyBulletRotation);
    r.Field("MovementType", &Bullet::MovementType);
    r.Field("FinalPoint", &Bullet::FinalPoint);
    // FixedUpdate passes this same name to Invoke as a string, so a rename has to change both.
    r.Method("DestroyBullet", &Bullet::DestroyBullet);
}

namespace {

// The shortest turn taking from onto to; none for a zero target.
Quaternion TurnOnto(const Vector3& from, const Vector3& to) {
    if (to == Vector3::zero()) return Quaternion::identity();
    return Quaternion::FromToRotation(from, to);
}

// The main attacker's controller is looked up by its registered name: it reports rifle hits and
// belongs to the attackers' own folder.
void ReportHitOnMainAttacker() {
    const TypeInfo* type = TypeRegistry::Find("InteractiveData");
    Scene* scene = SceneManager::GetActiveScene();
    if (!type || !scene) return;
    Component* found = nullptr;
    // Returning from the visitor does not end the walk, so the check on found makes the remaining
    // visits do nothing and keeps the first match in depth-first order.
    scene->VisitDepthFirst([&](GameObject* go) {
        if (found || !go->activeInHierarchy()) return;
        for (auto& c : go->components())
            if (!c->life().destroyed && c->enabled() && c->type() && c->type()->IsSubclassOf(*type)) {
                found = c.get();
                return;
            }
    });
    if (found) InvokeMethod(found, "CallShootRifle");
}

}  // namespace

bool Bullet::HasFinalPoint() const { return !(FinalPoint == Vector3::zero()); }

bool Bullet::AtFinalPoint() const { return transform()->position() == FinalPoint; }

void Bullet::Start() {
    rb = GetComponent<Rigidbody>();
    if (rb) {
        // Continuous detection sweeps the body between steps; a fast bullet could otherwise pass
        // through a thin collider without a contact.
        rb->collisionDetectionMode = CollisionDetectionMode::Continuous;
        if (MovementType == BulletMovementType::Physics) rb->SetVelocity(transform()->forward() * BulletVelocity);
        else rb->useGravity = false;
    }
    if (MovementType == BulletMovementType::Teleport && HasFinalPoint()) transform()->SetPosition(FinalPoint);
    // The player shakes the view camera and snaps it back to its rest pose a second later.
    if (ThirdPersonController* player = ThirdPersonController::Instance())
        SendMessage(player->gameObject(), "CameraShakeAndReset", {}, false);
}

void Bullet::FixedUpdate() {
    if (done_) return;
    const float step = BulletVelocity * Time::fixedDeltaTime();
    Transform* t = transform();
    // At 300 m/s and a 0.02 s step the bullet moves 6 m per step. MoveTowards does not overshoot,
    // so the last, shorter move ends on FinalPoint and the arrival test below can succeed.
    if (MovementType == BulletMovementType::Calculated && HasFinalPoint())
        t->SetPosition(Vector3::MoveTowards(t->position(), FinalPoint, step));
    if (!HasFinalPoint()) t->SetPosition(t->position() + t->forward() * step);
    // Arrival itself leaves no mark. The bullet gets 0.2 s, pushed forward at full speed, to touch
    // the surface and run Impact; if nothing is touched, DestroyBullet removes it without effect
    // or hole. The flag keeps later steps from queuing the removal again.
    if (AtFinalPoint() && !destroyScheduled_) {
        destroyScheduled_ = true;
        Invoke("DestroyBullet", 0.2f);
        if (rb) rb->SetVelocity(t->forward() * BulletVelocity);
    }
}

void Bullet::OnCollisionEnter(const Collision& collision) {
    if (done_ || !collision.gameObject) return;
    GameObject* other = collision.gameObject;
    if (other->CompareTag("Main SH")) ReportHitOnMainAttacker();
    if (other->CompareTag("Bullet") || other->CompareTag("Player")) return;
    // The collider's own transform is preferred, so on an object with several colliders the hole
    // follows the part that was struck.
    Impact(collision.collider ? collision.collider->transform() : collision.transform);
}

void Bullet::Impact(Transform* hitTransform) {
    // Set before anything is spawned, because Destroy does not remove the bullet at once and
    // another contact could otherwise leave a second set of marks.
    done_ = true;
    Transform* t = transform();
    // Without a target, the marks go where the bullet is at the contact.
    if (!HasFinalPoint()) FinalPoint = t->position();
    const Quaternion own = t->rotation();
    if (DestroyBulletParticle) {
        // The turn is multiplied on the left, so it acts in world space after the bullet's own
        // rotation: the effect's forward axis ends up along the surface normal. With a zero normal
        // the effect keeps the bullet's rotation.
        Quaternion r = TurnOnto(own * Vector3::forward(), DestroyBulletRotation) * own;
        if (GameObject* fx = Instantiate(DestroyBulletParticle, FinalPoint, r)) Destroy(fx, kImpactLifetime);
    }
    if (MovementType != BulletMovementType::Physics && BulletHole) {
        // Same method, but here the up axis is laid along the normal, which the lift below relies
        // on.
        Quaternion r = TurnOnto(own * Vector3::up(), DestroyBulletRotation) * own;
        if (GameObject* hole = Instantiate(BulletHole, FinalPoint, r)) {
            Transform* ht = hole->transform();
            // One millimetre off the surface, so that the hole and the wall do not flicker by
            // sharing a plane.
            ht->SetPosition(ht->position() + ht->up() * 0.001f);
            if (hitTransform) ht->SetParent(hitTransform, true);
            Destroy(hole, kHoleLifetime);
        }
    }
    Destroy(gameObject());
}

void Bullet::DestroyBullet() { Destroy(gameObject()); }

#include "game/npc/EnemyHitByVehicle.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Reflect.h"
#include "game/player/ThirdPersonController.h"
#include "game/vehicles/Vehicle.h"

using namespace engine;

BRAWLER_COMPONENT(EnemyHitByVehicle, Component) {
    r.Field("isUsingRay", &EnemyHitByVehicle::isUsingRay);
    r.Field("rayPoint", &EnemyHitByVehicle::rayPoint);
}

namespace {

// The enemy brain is reached by the names of its fields, so this folder's vehicle hits do not
// depend on how the brain is put together: the component of the struck object that carries
// "enemyRagDol" (the brain, AdvanceEnemyAttack) gives the ragdoll, the weapon and the death event.
struct EnemyTemplates {
    Component* brain = nullptr;
    const PrefabRef* ragdollPrefab = nullptr;
    GameObject* ragdollObject = nullptr;
    const PrefabRef* weaponPrefab = nullptr;
    GameObject* weaponObject = nullptr;
    const SceneEvent* onEnemyDead = nullptr;
    const int* isCitizen = nullptr;
};

template <class T>
T* FieldOf(Component* c, const TypeInfo& type, std::string_view name) {
    const FieldInfo* f = type.FindField(name);
    if (!f || f->codec != &CodecFor<T>::Get()) return nullptr;
    return static_cast<T*>(f->address(type.toSelf ? type.toSelf(c) : c));
}

// A template field may be a prefab asset or an object of the scene kept inactive.
void ReadTemplate(Component* c, const TypeInfo& type, std::string_view name, const PrefabRef*& prefab,
                  GameObject*& object) {
    if (auto* p = FieldOf<PrefabRef>(c, type, name); p && p->asset) prefab = p;
    if (auto* r = FieldOf<Ref<GameObject>>(c, type, name); r && *r) object = r->get();
}

EnemyTemplates FindTemplates(GameObject* enemy) {
    EnemyTemplates t;
    for (auto& c : enemy->components()) {
        if (GameObject::IsDestroyed(c.get())) continue;
        for (const TypeInfo* type = c->type(); type; type = type->base) {
            if (!type->FindField("enemyRagDol")) continue;
            t.brain = c.get();
            ReadTemplate(c.get(), *type, "enemyRagDol", t.ragdollPrefab, t.ragdollObject);
            ReadTemplate(c.get(), *type, "weapon", t.weaponPrefab, t.weaponObject);
            t.onEnemyDead = FieldOf<SceneEvent>(c.get(), *type, "onEnemyDead");
            t.isCitizen = FieldOf<int>(c.get(), *type, "isCitizen");
            return t;
        }
    }
    return t;
}

GameObject* Spawn(const PrefabRef* prefab, GameObject* object, const Vector3& at, const Quaternion& rot) {
    if (prefab) return Instantiate(*prefab, at, rot);
    if (object) {
        GameObject* go = Instantiate(object, at, rot);
        if (go) go->SetActive(true);
        return go;
    }
    return nullptr;
}

}  // namespace

void EnemyHitByVehicle::Start() { OwnVehicle(); }

Vehicle* EnemyHitByVehicle::OwnVehicle() {
    if (!searchedOwn_) {
        searchedOwn_ = true;
        vehicle_ = GetComponentInParent<Vehicle>(true);
    }
    if (vehicle_) return vehicle_.get();
    // No vehicle of its own: the scene's first one decides, as the component was first written.
    return FindObjectOfType<Vehicle>();
}

bool EnemyHitByVehicle::VehicleIsOn() {
    Vehicle* v = OwnVehicle();
    return v && v->IsOn;
}

bool EnemyHitByVehicle::KnockDown(GameObject* enemy, Transform* at, bool fireDeathEvent) {
    EnemyTemplates t = FindTemplates(enemy);
    if (!t.brain) {
        Diag::Warning(enemy->transform()->Path() +
                      ": an \"Enemy\" struck by a vehicle has no enemy brain (AdvanceEnemyAttack); it is left standing");
        return false;
    }
    const Vector3 pos = at->position();
    GameObject* ragdoll = Spawn(t.ragdollPrefab, t.ragdollObject, pos, at->rotation());
    if (!ragdoll)
        Diag::Warning(enemy->transform()->Path() + ": AdvanceEnemyAttack.enemyRagDol is not set; no ragdoll is spawned");
    // Citizens carry nothing by design: only an armed character without a gun to drop is a fault.
    if (!Spawn(t.weaponPrefab, t.weaponObject, pos, Quaternion::identity()) && !(t.isCitizen && *t.isCitizen))
        Diag::Warning(enemy->transform()->Path() + ": AdvanceEnemyAttack.weapon is not set; no weapon is dropped");
    if (fireDeathEvent && t.onEnemyDead) t.onEnemyDead->Invoke();
    Destroy(enemy);
    if (ragdoll) Destroy(ragdoll, kRagdollLife);
    return true;
}

void EnemyHitByVehicle::Update() {
    if (isUsingRay != 1 || !rayPoint) return;
    if (!Physics::Raycast(rayPoint->position(), rayPoint->forward(), hit, kRayLength, Physics::kDefaultRaycastLayers))
        return;
    if (!hit.collider || !VehicleIsOn()) return;
    GameObject* struck = hit.collider->gameObject();
    if (!struck->CompareTag("Enemy")) return;
    GameLog::Write("OK");
    KnockDown(struck, hit.collider->transform(), false);
}

void EnemyHitByVehicle::OnCollisionEnter(const Collision& collision) {
    GameObject* other = collision.gameObject;
    if (!other || !other->CompareTag("Enemy") || !VehicleIsOn()) return;
    const std::string name = other->name();
    if (!KnockDown(other, collision.transform ? collision.transform : other->transform(), true)) return;
    ThirdPersonController* player = ThirdPersonController::Instance();
    if (player && player->type() && player->type()->FindMethod("CheckEnemyLength2Call"))
        InvokeMethod(player, "CheckEnemyLength2Call", MethodArg(std::string(name)));
}

#pragma once
// Enemies built in code on the player's small level: each has a capsule on layer "Enemy" tagged
// "Enemy", a model child (its facing), a head (sight origin) and a muzzle, a clip player holding
// the six brain clips, a navigation agent, a health-bar image and tiny ragdoll, weapon and bullet
// templates. The player stands at the origin facing +Z; enemies are placed along +Z facing it.
#include <memory>
#include <string>

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationClip.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/scene/Prefab.h"
#include "engine/ui/Image.h"
#include "game/npc/AdvanceEnemyAttack.h"
#include "game/npc/BulletDetectsPlayer.h"
#include "game_player/PlayerFixture.h"

namespace test {

class EnemyFixture : public PlayerFixture {
protected:
    static engine::PrefabRef MakePrefab(const std::string& path, const std::string& json) {
        auto prefab = engine::Prefab::FromJson(json, path);
        EXPECT_TRUE(prefab) << path;
        return engine::PrefabRef{path, prefab};
    }
    static std::shared_ptr<engine::AnimationClip> Clip(const std::string& name) {
        std::string error;
        auto clip = engine::AnimationClip::Parse(R"({"name": ")" + name + R"(", "length": 1, "wrapMode": "Loop", "tracks": []})",
                                                 "test/" + name, error);
        EXPECT_TRUE(clip) << error;
        return clip;
    }

    void SetUp() override {
        PlayerFixture::SetUp();
        AdvanceEnemyAttack::walknIdleCntrol = 0;
        AdvanceEnemyAttack::isObstacle = 0;
        AdvanceEnemyAttack::atkStyDstBkp = 0;
        engine::Random::InitState(7);
        ragdoll = MakePrefab("test/enemy_ragdoll.json", R"({"root": {"name": "Enemy Ragdoll"}})");
        dropped = MakePrefab("test/enemy_gun.json", R"({"root": {"name": "Dropped Gun"}})");
        bullet = MakePrefab("test/enemy_bullet.json", R"({"root": {"name": "Enemy Bullet", "tag": "Bullet", "layer": "Bullet",
          "components": [{"type": "Rigidbody", "fields": {"mass": 0.02, "useGravity": false, "isKinematic": false}},
                         {"type": "BulletDetectsPlayer", "fields": {"layerToDetect": ["Player", "Walls"]}}]}})");
    }

    // Ground, level manager, camera, input and the player at the origin; one frame so the level
    // manager has found the player.
    // The player with a chest marker as its first child (the point enemies aim at).
    void Arena() {
        Ground();
        Level();
        Player();
        Make("Chest", player->transform())->transform()->SetLocalPosition({0, 1.3f, 0});
        Frames(1);
    }

    // A hostile at `at` facing the player (toward -Z when it stands on +Z).
    AdvanceEnemyAttack* Enemy(const std::string& name, engine::Vector3 at, float stay = 10.f, float back = 3.f) {
        engine::GameObject* e = Make(name);
        e->SetTag("Enemy");
        e->SetLayer(engine::LayerMask::NameToLayer("Enemy"));
        e->transform()->SetPosition(at);
        engine::Vector3 toPlayer = engine::Vector3{0, 0, 0} - at;
        toPlayer.y = 0;
        if (toPlayer.sqrMagnitude() > 0) e->transform()->SetRotation(engine::Quaternion::LookRotation(toPlayer));
        auto* capsule = e->AddComponent<engine::CapsuleCollider>();
        capsule->radius = 0.3f;
        capsule->height = 1.8f;
        capsule->center = {0, 0.9f, 0};
        Make("Model", e->transform());
        engine::GameObject* head = Make("Head", e->transform());
        head->transform()->SetLocalPosition({0, 1.6f, 0.35f});
        engine::GameObject* muzzle = Make("FirePoint", e->transform());
        muzzle->transform()->SetLocalPosition({0.2f, 1.4f, 0.6f});
        engine::GameObject* bar = Make("HealthBar", e->transform());
        auto* health = bar->AddComponent<engine::Image>();
        auto* clips = e->AddComponent<engine::Animation>();
        for (const char* c : {"Run", "Walk", "Idle", "Attack", "Run Backwards", "Reloading"}) clips->AddClip(Clip(c), c);
        e->AddComponent<engine::NavMeshAgent>();
        auto* brain = e->AddComponent<AdvanceEnemyAttack>();
        brain->enemyRagDol = ragdoll;
        brain->weapon = dropped;
        brain->raycastPoint = head->transform();
        brain->firePoint = muzzle->transform();
        brain->enmyHealth = health;
        brain->bulletPrefab = bullet;
        brain->obstacles = engine::LayerMask::GetMask({"Player", "Walls", "Default"});
        brain->ActivationDistance = 30.f;
        brain->atckStayDist = stay;
        brain->atckBckwrdDist = back;
        brain->runSpeed = 5.f;
        brain->walkSpeed = 1.5f;
        brain->backWalkSpeed = 1.f;
        brain->enmyRotSpeed = 5.f;
        brain->navMshAngSped = 300.f;
        brain->angleOfFOV = 60.f;
        brain->bulletSpeed = 40.f;
        brain->bulletDelay = 0.5f;
        return brain;
    }

    static bool Playing(AdvanceEnemyAttack* e, const char* clip) { return e->anim && e->anim->IsPlaying(clip); }
    static float AgentSpeed(AdvanceEnemyAttack* e) { return e->navMeshAgent ? e->navMeshAgent->speed : -1.f; }
    static float Health(AdvanceEnemyAttack* e) { return e->enmyHealth->fillAmount(); }

    int Count(const std::string& name) const {
        int n = 0;
        for (engine::GameObject* go : scene->ObjectsInOrder(true))
            if ((go->name() == name || go->name() == name + "(Clone)") && !go->markedForDestroy) ++n;
        return n;
    }

    engine::PrefabRef ragdoll, dropped, bullet;
};

}  // namespace test

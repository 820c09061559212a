#pragma once
// Guns, bullets and targets built in code on top of the player's small level: the view camera
// stands at the origin looking along +Z, a wall (layer "Walls") stands 20 m ahead, and the templates
// a gun spawns (bullet, flash, casing, impact, hole) are tiny prefabs made from JSON text.
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioPlayLog.h"
#include "engine/scene/Prefab.h"
#include "game/weapons/Bullet.h"
#include "game/weapons/Weapon.h"
#include "game/weapons/WeaponAimRotationCenter.h"
#include "game_player/PlayerFixture.h"

namespace test {

class WeaponFixture : public PlayerFixture {
protected:
    static constexpr float kWallZ = 20.f;
    static constexpr float kEyeY = 1.5f;

    static engine::PrefabRef MakePrefab(const std::string& path, const std::string& json) {
        auto prefab = engine::Prefab::FromJson(json, path);
        EXPECT_TRUE(prefab) << path;
        return engine::PrefabRef{path, prefab};
    }
    // A bullet that travels in the given mode; its effects are empty marker objects.
    engine::PrefabRef BulletTemplate(const char* mode, float velocity = 100.f) const {
        engine::PrefabRef ref = MakePrefab("test/bullet_" + std::string(mode) + ".json", R"({"root": {"name": "Bullet", "tag": "Bullet",
          "layer": "Bullet", "components": [
            {"type": "Rigidbody", "fields": {"mass": 0.02, "useGravity": false}},
            {"type": "SphereCollider", "fields": {"radius": 0.03}},
            {"type": "Bullet", "fields": {"BulletVelocity": )" + std::to_string(velocity) +
                                                                         R"(, "MovementType": ")" + mode + R"("}}]}})");
        if (ref) {
            Bullet* b = ref->root()->GetComponent<Bullet>();
            b->DestroyBulletParticle = impact;
            b->BulletHole = hole;
        }
        return ref;
    }
    static engine::AssetRef<engine::AudioClip> Clip(const std::string& name) {
        engine::AssetRef<engine::AudioClip> ref;
        ref.path = name;
        ref.asset = engine::AudioClip::Create(name, std::vector<int16_t>(441, 0), 1, 44100);
        return ref;
    }

    void SetUp() override {
        PlayerFixture::SetUp();
        impact = MakePrefab("test/impact.json", R"({"root": {"name": "Impact"}})");
        hole = MakePrefab("test/hole.json", R"({"root": {"name": "Bullet Hole"}})");
        flash = MakePrefab("test/flash.json", R"({"root": {"name": "Muzzle Flash"}})");
        casing = MakePrefab("test/casing.json", R"({"root": {"name": "Casing", "components": [
            {"type": "Rigidbody", "fields": {"mass": 0.02}}, {"type": "BoxCollider", "fields": {"size": [0.01, 0.01, 0.02]}},
            {"type": "AddForceAndAngularVelocity", "fields": {"Force": [0.05, 0.04, 0], "GenerateRandomAngularVelocity": true,
              "RandomAngularVelocityRange": 20}}]}})");
    }

    // Ground, camera at eye height looking along +Z, the wall ahead, the input component.
    void ShootingRange() {
        Ground();
        Level();
        camera = engine::Camera::main() ? engine::Camera::main()->transform() : nullptr;
        ASSERT_NE(camera, nullptr);
        camera->SetPosition({0, kEyeY, 0});
        wall = Box("Wall", {0, 2, kWallZ + 0.5f}, {40, 4, 1}, "Walls");
    }

    // A weapon pivot with one hand position per gun, rest poses taken at start.
    WeaponAimRotationCenter* Pivot(int entries = 5) {
        engine::GameObject* p = Make("PivotWeapons");
        p->transform()->SetPosition({0.3f, 1.3f, 0.5f});
        auto* c = p->AddComponent<WeaponAimRotationCenter>();
        for (int i = 0; i < entries; ++i) {
            engine::GameObject* h = Make("Position " + std::to_string(i), p->transform());
            h->transform()->SetLocalPosition({0.1f, 0.05f, 0.3f});
            c->WeaponPositionTransform.emplace_back(h->transform());
            c->WeaponPositionName.push_back(h->name());
            c->ID.push_back(i);
        }
        c->WeaponPositionsLengh = entries;
        return c;
    }

    // A gun with muzzle, breech, left-hand target, audio source and every template set.
    Weapon* Gun(const std::string& name, WeaponFireMode mode, const char* bulletMode = "Teleport",
                engine::Transform* parent = nullptr) {
        engine::GameObject* g = Make(name, parent);
        g->transform()->SetPosition({0.3f, 1.4f, 0.6f});
        g->AddComponent<engine::AudioSource>()->playOnAwake = false;
        auto* w = g->AddComponent<Weapon>();
        w->WeaponName = name;
        w->FireMode = mode;
        // Without a player in the scene the gun keeps this mask at start.
        w->CrosshairHitMask = engine::LayerMask::GetMask({"Default", "Terrain", "Walls"});
        engine::GameObject* muzzle = Make("Shoot_Position", g->transform());
        muzzle->transform()->SetLocalPosition({0, 0.03f, 0.3f});
        engine::GameObject* slider = Make("GunSlider", g->transform());
        slider->transform()->SetLocalPosition({0, 0.03f, 0});
        engine::GameObject* left = Make("IK_Position_LeftHand", g->transform());
        left->transform()->SetLocalPosition({-0.03f, -0.04f, 0.1f});
        w->Shoot_Position = muzzle->transform();
        w->GunSlider = slider->transform();
        w->IK_Position_LeftHand = left->transform();
        w->SliderMovementOffset = 0.04f;
        w->BulletPrefab = BulletTemplate(bulletMode);
        w->MuzzleFlashParticlePrefab = flash;
        w->BulletCasingPrefab = casing;
        w->ShootAudio = Clip("shot");
        w->ReloadAudio = Clip("reload");
        return w;
    }

    // The player with a weapon pivot (one hand position per gun, guns riding on them), a chest
    // marker as HumanoidSpine and the guns in its Weapons, locked or unlocked as given.
    ThirdPersonController* ArmedPlayer(const std::vector<bool>& unlocked,
                                       WeaponFireMode mode = WeaponFireMode::Auto) {
        ThirdPersonController* p = Player();
        engine::GameObject* chest = Make("Chest", p->transform());
        chest->transform()->SetLocalPosition({0, 1.4f, 0});
        p->HumanoidSpine = chest->transform();
        engine::GameObject* pivotObject = Make("PivotWeapons", p->transform());
        pivotObject->transform()->SetLocalPosition({0, 1.4f, 0});
        pivot = pivotObject->AddComponent<WeaponAimRotationCenter>();
        p->PivotWeapons = pivotObject;
        for (size_t i = 0; i < unlocked.size(); ++i) {
            engine::GameObject* h = Make("Position " + std::to_string(i), pivotObject->transform());
            h->transform()->SetLocalPosition({0.1f, 0.05f, 0.35f});
            pivot->WeaponPositionTransform.emplace_back(h->transform());
            Weapon* w = Gun("Gun " + std::to_string(i), mode, "Teleport", h->transform());
            w->transform()->SetLocalPosition({0, 0, 0});
            w->WeaponSwitchID = static_cast<int>(i);
            w->WeaponPositionID = static_cast<int>(i);
            w->Unlocked = unlocked[i];
            w->AimMode = WeaponAimMode::CameraApproach;
            p->Weapons.emplace_back(w);
        }
        pivot->WeaponPositionsLengh = static_cast<int>(unlocked.size());
        p->CrosshairHitMask = engine::LayerMask::GetMask({"Default", "Terrain", "Walls"});
        return p;
    }
    Weapon* Held() const { return player->WeaponInUse.get(); }
    // Active guns of the player's set, by index.
    std::vector<int> ActiveGuns() const {
        std::vector<int> out;
        for (size_t i = 0; i < player->Weapons.size(); ++i)
            if (player->Weapons[i]->gameObject()->activeSelf()) out.push_back(static_cast<int>(i));
        return out;
    }
    // A frame with the button down, then a frame with it up (so taps in a row are separate).
    void Tap(const char* button) {
        Press(button);
        Frames(1);
        Release(button);
        Frames(1);
    }

    // Objects of the active scene with this name (clones carry "(Clone)" after it).
    int Count(const std::string& name) const {
        int n = 0;
        for (engine::GameObject* go : scene->ObjectsInOrder(true))
            if ((go->name() == name || go->name() == name + "(Clone)") && !go->markedForDestroy) ++n;
        return n;
    }
    std::vector<Bullet*> Bullets() const { return engine::FindObjectsOfType<Bullet>(); }

    engine::Transform* camera = nullptr;
    engine::GameObject* wall = nullptr;
    engine::PrefabRef impact, hole, flash, casing;
    WeaponAimRotationCenter* pivot = nullptr;
};

}  // namespace test

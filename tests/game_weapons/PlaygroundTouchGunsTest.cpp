// The shipped playground with its touch layout: a gun is picked up, drawn, aimed, fired, emptied
// and reloaded by fingers on the on-screen buttons alone, found by their position on the screen.
#include <gtest/gtest.h>

#include <string>

#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/input/InputFeed.h"
#include "engine/input/InputScript.h"
#include "engine/render/Display.h"
#include "engine/scene/SceneModule.h"
#include "engine/ui/UI.h"
#include "game/camera/CamPivotController.h"
#include "game/input/ButtonVirtual.h"
#include "game/input/VelInput.h"
#include "game/mission/GameManagerAndUI.h"
#include "game/player/ThirdPersonController.h"
#include "game/weapons/Weapon.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {

class PlaygroundTouchGuns : public test::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        EngineConfig config;
        config.headless = true;
        config.options[GameManagerAndUI::kTouchOption] = "1";
        Application::SetConfig(config);
        if (auto file = Content::Resolve("project.json")) {
            ASSERT_TRUE(ProjectSettings::LoadFromFile(*file));
        }
        ASSERT_TRUE(SceneManager::LoadBuildList());
        ASSERT_TRUE(ModuleRegistry::InstallAll(config));
        InputScript::Stop();
        Input::ResetState();
        EventSystem::Get().Reset();
        EventSystem::Get().SetPointerSource(nullptr);
        VelInput::InputButtons.reset();
        ASSERT_TRUE(SceneManager::LoadSceneNow(std::string_view("playground"))) << SceneManager::lastError();
        scene = SceneManager::GetActiveScene();
        Frames(20);
        game = GameManagerAndUI::Instance();
        ASSERT_NE(game, nullptr);
        ASSERT_TRUE(game->IsMobile);
        player = game->PlayerCharacter.get();
        ASSERT_NE(player, nullptr);
    }
    void TearDown() override {
        VelInput::InputButtons.reset();
        InputScript::Stop();
        Input::ResetState();
        EventSystem::Get().Reset();
        SceneManager::UnloadAll();
        ModuleRegistry::ShutdownAll();
        Application::SetConfig({});
        Display::ResetForTests();
        SceneFixture::TearDown();
    }
    void Frames(int n) { Step(n, 0.02); }

    // The centre of the named on-screen button, which must be showing.
    Vector2 Where(const std::string& name) {
        for (ButtonVirtual* b : game->MobileUIPanel->GetComponentsInChildren<ButtonVirtual>(true))
            if (b->gameObject()->name() == name) {
                EXPECT_TRUE(b->gameObject()->activeInHierarchy()) << name << " is hidden";
                return RectTransform::Of(b->gameObject())->GetScreenRect().center();
            }
        ADD_FAILURE() << "no button " << name;
        return {};
    }
    void Tap(const std::string& name) {
        const Vector2 at = Where(name);
        InputFeed::FingerDown(1, at);
        Frames(1);
        InputFeed::FingerUp(1, at);
        Frames(1);
    }

    GameManagerAndUI* game = nullptr;
    ThirdPersonController* player = nullptr;
};

TEST_F(PlaygroundTouchGuns, PickUpDrawAimFireAndReloadWithTheOnScreenButtons) {
    // Stand in front of the pistol's rack, looking at the gun, as the keyboard run leaves it.
    GameObject* pickup = FindGameObject("Pistol Pickup");
    ASSERT_NE(pickup, nullptr);
    const Vector3 gun = pickup->transform()->position();
    player->GetComponent<Rigidbody>()->MovePosition({gun.x - 0.6f, 0.15f, gun.z - 0.85f});
    Frames(30);
    auto* rig = FindObjectOfType<CamPivotController>();
    for (int i = 0; i < 60 && !player->ToPickupWeapon; ++i) {
        rig->rotxtarget += 1.f;  // a drag on the look field pitches the view down the same way
        Frames(1);
    }
    Frames(2);  // the level shows the pick-up button while the player looks at a gun
    ASSERT_TRUE(player->ToPickupWeapon);
    Tap("WeaponButton");
    Frames(2);
    EXPECT_TRUE(player->Weapons[0]->Unlocked);
    EXPECT_EQ(FindGameObject("Pistol Pickup"), nullptr);

    Tap("NextWeaponButton");
    Frames(30);
    ASSERT_EQ(player->WeaponInUse.get(), player->Weapons[0].get());
    Tap("AimingButton");
    EXPECT_TRUE(player->IsAiming);

    // The fire button is also a look field: a held finger fires at the gun's rate.
    Weapon& pistol = *player->WeaponInUse;
    const int before = pistol.BulletsAmounts;
    const Vector2 fire = Where("ShotButton");
    InputFeed::FingerDown(2, fire);
    Frames(40);
    EXPECT_LT(pistol.BulletsAmounts, before - 2);
    InputFeed::FingerUp(2, fire);
    Frames(2);

    pistol.BulletsAmounts = 3;
    const int reserve = pistol.TotalBullets;
    Tap("ReloadButton");
    EXPECT_TRUE(player->IsReloading);
    EXPECT_FALSE(player->IsAiming);
    Frames(150);  // the reload clip's event refills the magazine
    EXPECT_FALSE(player->IsReloading);
    EXPECT_EQ(pistol.BulletsAmounts, pistol.BulletsPerMagazine);
    EXPECT_EQ(pistol.TotalBullets, reserve - pistol.BulletsPerMagazine);
}

}  // namespace

// The main attacker brought down by gunfire: real shots from a gun, real bullets touching the
// "Main SH" body, each reported to the scene's InteractiveData by name.
#include "engine/ui/Image.h"
#include "game/mission/GameManagerAndUI.h"
#include "game/npc/InteractiveData.h"
#include "game_weapons/WeaponFixture.h"

using namespace engine;

namespace {

class AttackerDefeatTest : public test::WeaponFixture {
protected:
    // The attacker 10 m down the range, wide enough that every shot of the gun lands on it.
    void Attacker() {
        brute = Box("Brute", {0, kEyeY, 10.5f}, {4, 3, 1}, "Default");
        brute->SetTag("Main SH");
        GameObject* holder = Make("Brugt");
        data = holder->AddComponent<InteractiveData>();
        data->BrugtHealth = Make("BrugtHealth")->AddComponent<Image>();
        hurtCam = Make("HurtCam");
        happyCam = Make("HappyCam");
        GameObject* happy = Make("HappyPlayer");
        for (GameObject* go : {hurtCam, happyCam, happy}) go->SetActive(false);
        data->brugHurtCam = hurtCam;
        data->hapyPlyrCam = happyCam;
        data->hapyPlyr = happy;
    }
    // One shot, flown until its bullet is gone.
    void Fire(Weapon* gun, int shots) {
        for (int i = 0; i < shots; ++i) {
            gun->ShotErrorProbability = 0;
            gun->Shot();
            for (int f = 0; f < 30 && !Bullets().empty(); ++f) Frames(1);
        }
    }
    GameObject* brute = nullptr;
    InteractiveData* data = nullptr;
    GameObject* hurtCam = nullptr;
    GameObject* happyCam = nullptr;
};

TEST_F(AttackerDefeatTest, TheThirtySixthBulletOnTheMainAttackerStartsTheDefeatAndLaterOnesAreIgnored) {
    ShootingRange();
    Attacker();
    Weapon* gun = Gun("Rifle", WeaponFireMode::Auto, "Calculated");
    Frames(1);

    Fire(gun, 35);
    EXPECT_EQ(InteractiveData::howManySootsToFreez, 35) << "not every shot reached the attacker";
    EXPECT_NEAR(data->BrugtHealth->fillAmount(), 1.0f - 35 * 0.02778f, 1e-4f);
    EXPECT_FALSE(hurtCam->activeSelf());

    Fire(gun, 1);
    EXPECT_EQ(InteractiveData::howManySootsToFreez, 0);
    EXPECT_EQ(InteractiveData::shootDelayControlr, 0);
    EXPECT_TRUE(hurtCam->activeSelf()) << "the 36th bullet did not start the defeat";

    Fire(gun, 4);  // inside the cut-scene
    EXPECT_EQ(InteractiveData::howManySootsToFreez, 0);
    Seconds(6.5f);
    EXPECT_EQ(InteractiveData::shootDelayControlr, 1);
    EXPECT_FLOAT_EQ(data->BrugtHealth->fillAmount(), 1.0f);
    Fire(gun, 1);
    EXPECT_EQ(InteractiveData::howManySootsToFreez, 1) << "hits do not count again after the cut-scene";
}

}  // namespace

// The giants of the shipped levels as a player meets them: the main one brought down by real
// bullets (the stunned copy, its two cameras, the clear and the way back), and a giant that
// reaches the player smashing the caught brawler in its cut-scene.
#include "engine/animation/Animation.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "game/npc/DisabledSH.h"
#include "game/npc/InteractiveData.h"
#include "game/npc/SH_Grabbing.h"
#include "game/weapons/Bullet.h"
#include "game_story/LevelRouteFixture.h"

namespace test {
namespace {

using namespace engine;

// Loads shipped levels and plays two encounters with a giant through real frames, reading the
// outcome from live scene objects. The first test shoots the main giant until a stunned copy
// replaces it, then follows the shots of the two cameras, the reward and the resume by advancing
// frames in measured stretches. The second warps another giant near the player and waits for its
// grab cut-scene. Both lean on the same geometry helpers, and each stage needs the one before it,
// so the order of the frame counts matters.
class GiantAttackers : public LevelRouteFixture {
protected:
    // One player bullet, made from the guns' own template and aimed as a gun aims it (the crosshair's layers, its end
    // point where the ray meets the body), flown until it is gone.
    void FireAt(GameObject* target) {
        // The aim point is 2.5 m above the giant's origin. The shot starts 8 m from it on the
        // player's side at the same height, since back has its y removed, so dir is level and the
        // distance does not depend on where the player stands.
        const Vector3 chest = target->transform()->position() + Vector3(0, 2.5f, 0);
        Vector3 back = At() - target->transform()->position();
        back.y = 0;
        const Vector3 from = chest + back.normalized() * 8.f;
        const Vector3 dir = (chest - from).normalized();
        RaycastHit hit;
        // The ray is cast before the bullet exists, because its hit point becomes FinalPoint. A
        // ray blocked by something else fails here with that object's path, instead of showing up
        // later as a bullet that did not count.
        const bool meets = Physics::Raycast(from, dir, hit, 20.f, Player()->CrosshairHitMask);
        ASSERT_TRUE(meets && hit.gameObject && hit.gameObject->CompareTag("Main SH"))
            << "the shot would not reach the giant: it meets " << (meets && hit.transform ? hit.transform->Path() : std::string("nothing"));
        // The template is loaded on the first shot and kept in the fixture, so the 36 shots of one
        // test share a single load.
        if (!bullet) {
            std::string error;
            bullet.path = "prefabs/guns/bullet.json";
            bullet.asset = Assets::Load<Prefab>(bullet.path, error);
            ASSERT_TRUE(bullet) << error;
        }
        GameObject* shot = Instantiate(bullet, from, Quaternion::LookRotation(dir));
        ASSERT_TRUE(shot);
        shot->GetComponent<Bullet>()->FinalPoint = hit.point;
        // The Ref turns false once the bullet is destroyed, which ends the loop early. The limit
        // of 40 frames keeps a bullet that never goes away from hanging the test.
        Ref<GameObject> alive(shot);
        for (int f = 0; f < 40 && alive; ++f) Frames(1);
    }
    // Cosine of the angle between the camera's forward axis and the direction to the point: 1 is
    // dead centre, 0 is a right angle. The limits used below come to about 6 degrees for 0.995, 32
    // for 0.85 and 37 for 0.8.
    static float Gaze(const Camera* camera, const Vector3& point) {
        const Transform* t = camera->transform();
        return Vector3::Dot(t->forward(), (point - t->position()).normalized());
    }
    static float Flat(const Vector3& a, const Vector3& b) { return Vector3(a.x - b.x, 0, a.z - b.z).magnitude(); }
    GameObject* Stunned() const { return InteractiveData::getDisabledBrugt.get(); }
    PrefabRef bullet;
};

// Both shipped levels hold the main attacker and its defeat.
class MainGiantDefeat : public GiantAttackers, public ::testing::WithParamInterface<const char*> {};

// Checks run in the order of the defeat: the set-up, 35 counted hits, the stunning hit, the hurt
// camera, the celebration, the clear and the resume. The time points add up from the stun, at
// about 1.5, 3.1, 4.1 and 6.1 seconds, so lengthening one wait shifts every later stage.
TEST_P(MainGiantDefeat, ThirtySixBulletsStunTheMainGiantTheCamerasShowItThenTheLevelClearsAndResumeBringsItBack) {
    ASSERT_TRUE(LoadLevel(GetParam()));
    Frames(420);  // past the opening
    auto* data = FindObjectOfType<InteractiveData>();
    ASSERT_NE(data, nullptr) << GetParam() << " has no InteractiveData";
    GameObject* main = Find("Enemies/Attacker 1");
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(main->CompareTag("Main SH"));
    // These references are dereferenced all through the test, so a missing one must stop it here.
    ASSERT_TRUE(data->BrugtHealth && data->brugHurtCam && data->hapyPlyrCam && data->hapyPlyr && data->hapyPlyrCamLookPoint);
    EXPECT_TRUE(data->BrugtHealth->isActiveAndEnabled()) << "the giant's bar is not on the HUD";
    EXPECT_FLOAT_EQ(data->BrugtHealth->fillAmount(), 1.f);
    for (GameObject* go : {data->brugHurtCam.get(), data->hapyPlyrCam.get(), data->hapyPlyr.get()})
        EXPECT_FALSE(go->activeInHierarchy()) << go->transform()->Path() << " shows before the defeat";
    Camera* hurtCam = data->brugHurtCam->GetComponent<Camera>();
    Camera* happyCam = data->hapyPlyrCam->GetComponent<Camera>();
    ASSERT_TRUE(hurtCam && happyCam);
    // Read before the fight so that the reward is checked as a difference, whatever balance was
    // stored beforehand.
    const int coins = PreferenceStore::GetInt(PreferenceKeys::Sikka);

    // Stops one bullet short, so the counter and the bar can be read while the giant still stands
    // and no stunned copy exists.
    for (int i = 0; i < 35; ++i) FireAt(main);
    EXPECT_EQ(InteractiveData::howManySootsToFreez, 35) << "not every bullet counted";
    EXPECT_NEAR(data->BrugtHealth->fillAmount(), 1.f - 35 * InteractiveData::kHitDamage, 1e-4f);
    EXPECT_EQ(Stunned(), nullptr);

    // Taken before the last shot, because the main attacker is switched off by it and the copy
    // must appear within half a metre of this spot.
    const Vector3 stoodAt = main->transform()->position();
    FireAt(main);
    ASSERT_NE(Stunned(), nullptr) << "the 36th bullet did not stun the giant";
    EXPECT_LT(Vector3::Distance(Stunned()->transform()->position(), stoodAt), 0.5f)
        << "the stunned giant is not where the main attacker stood";
    EXPECT_FALSE(main->activeSelf());
    auto* stunned = Stunned()->GetComponent<DisabledSH>();
    ASSERT_NE(stunned, nullptr);
    ASSERT_TRUE(stunned->brugHurtCamLookPoint);
    EXPECT_EQ(Page(), 0);
    EXPECT_FALSE(GameManagerAndUI::mainCam->enabled());
    EXPECT_TRUE(hurtCam->isActiveAndEnabled());
    // Horizontal distance only, so the height at which the camera hangs does not count against the
    // 12 m.
    EXPECT_LT(Flat(hurtCam->transform()->position(), Stunned()->transform()->position()), 12.f)
        << "the hurt camera stayed where it was placed, away from the fight";

    Frames(1.5f / kStep);  // a second and a half into the shot the camera has settled on the giant
    EXPECT_GT(Gaze(hurtCam, stunned->brugHurtCamLookPoint->position()), 0.995f);
    // A looser limit than for the look point: the body may sit off centre, up to about 37 degrees
    // from the axis, and still pass.
    EXPECT_GT(Gaze(hurtCam, Stunned()->transform()->position() + Vector3(0, 1.f, 0)), 0.8f)
        << "the giant's body is out of the picture";

    // About 3.1 s after the stun the hurt camera must have given way to the happy one, while the
    // stunned copy goes on playing its clip.
    Frames(1.6f / kStep);  // the celebration
    ASSERT_TRUE(stunned->anim() && stunned->anim()->GetClip("Hurts"));
    EXPECT_TRUE(stunned->anim()->IsPlaying("Hurts")) << "the stunned giant lies still";
    EXPECT_FALSE(data->brugHurtCam->activeSelf());
    EXPECT_TRUE(data->hapyPlyr->activeInHierarchy());
    EXPECT_LT(Flat(data->hapyPlyr->transform()->position(), At()), 0.3f) << "the celebrating figure is not where the player stands";
    EXPECT_TRUE(happyCam->isActiveAndEnabled());
    Frames(1.0f / kStep);
    EXPECT_GT(Gaze(happyCam, data->hapyPlyrCamLookPoint->position()), 0.995f);
    EXPECT_LT(Vector3::Distance(happyCam->transform()->position(), data->hapyPlyrCamLookPoint->position()), 8.f);

    // The total wait is now about 6.1 s, just past the six-second mark, so this stage has little
    // slack if an earlier wait is shortened.
    Frames(2.0f / kStep);  // six seconds after the stun: the level is cleared
    EXPECT_FALSE(data->hapyPlyrCam->activeSelf());
    EXPECT_TRUE(GameManagerAndUI::mainCam->enabled());
    EXPECT_EQ(PreferenceStore::GetInt(PreferenceKeys::Sikka), coins + PreferenceKeys::LevelClearReward);
    EXPECT_EQ(Page(), 7);
    // The bar is full again already at the clear, before the resume; the same check after the
    // resume shows that it stays so.
    EXPECT_FLOAT_EQ(data->BrugtHealth->fillAmount(), 1.f);

    ContinueFromResults();
    Frames(2);
    EXPECT_TRUE(main->activeSelf()) << "Resume does not bring the main attacker back";
    EXPECT_EQ(Stunned(), nullptr) << "the stunned copy outlives the resume";
    EXPECT_FALSE(data->hapyPlyr->activeSelf());
    EXPECT_FLOAT_EQ(data->BrugtHealth->fillAmount(), 1.f);
    // One more bullet must bring the counter to 1. It stood at 35 before the stunning shot, so a
    // value of 1 proves the count was started afresh.
    FireAt(main);
    EXPECT_EQ(InteractiveData::howManySootsToFreez, 1) << "the giant cannot be beaten again";
    // Checked last so that the log covers the whole run, from loading to the shot after the
    // resume.
    EXPECT_FALSE(log.HasDiagnosticContaining("InteractiveData")) << ::testing::PrintToString(log.Diagnostics());
    EXPECT_FALSE(log.HasDiagnosticContaining("CutSceneAnchor"));
    EXPECT_FALSE(log.HasDiagnosticContaining("DisabledSH"));
}

// Runs the whole defeat once per level; the string is handed to LoadLevel as it stands.
INSTANTIATE_TEST_SUITE_P(ShippedLevels, MainGiantDefeat, ::testing::Values("level1", "level2"));

TEST_F(GiantAttackers, AGiantThatReachesThePlayerSmashesTheCaughtBrawlerStandingInFrontOfIt) {
    ASSERT_TRUE(LoadLevel("level1"));
    Frames(420);
    GameObject* giant = Find("Enemies/Attacker 0");
    ASSERT_NE(giant, nullptr);
    // Puts the giant 18 m from the player along +z so that it arrives within the frame limit
    // below. The warp's result is asserted because a giant left at its old place would only show
    // up as a timeout.
    ASSERT_TRUE(giant->GetComponent<NavMeshAgent>()->Warp(At() + Vector3(0, 0, 18)));
    SH_Grabbing* grab = nullptr;
    // Polls once a frame and stops at the first grab set-up found, so the checks that follow see
    // the cut-scene near its beginning; 600 frames without one is a failure.
    for (int f = 0; f < 600 && !grab; ++f) {
        Frames(1);
        grab = FindObjectOfType<SH_Grabbing>();
    }
    ASSERT_NE(grab, nullptr) << "the giant's punch cut-scene has no grab set-up";
    Frames(1);
    ASSERT_TRUE(grab->cam && grab->lookAtHeadu && grab->vorhumSahb);
    ASSERT_FALSE(grab->playersCaught.empty());
    GameObject* captive = grab->playersCaught[0].get();
    ASSERT_TRUE(captive && captive->activeInHierarchy()) << "the caught brawler is not shown";
    Camera* camera = grab->cam->GetComponent<Camera>();
    ASSERT_TRUE(camera && camera->isActiveAndEnabled());
    EXPECT_TRUE(grab->vorhumSahb->IsPlaying("Action"));
    EXPECT_FLOAT_EQ((*grab->vorhumSahb)["Action"].speed, SH_Grabbing::kActionSpeed);

    // In front: along the giant's facing, not off to its side, and between it and the camera.
    const Transform* cut = grab->transform();
    // Splits the offset along the giant's own axes, so the check holds whichever way it faces. A
    // captive 2 m ahead and 0.3 m aside gives 2 and 0.3 and passes; one standing 2 m to the side
    // gives 0 forward and fails.
    const Vector3 toCaptive = captive->transform()->position() - cut->position();
    EXPECT_GT(Vector3::Dot(toCaptive, cut->forward()), 1.f);
    EXPECT_LT(std::fabs(Vector3::Dot(toCaptive, cut->right())), 0.5f);
    const Vector3 eye = grab->cam->position();
    // The camera must be nearer to the captive than to the giant, which puts the captive on the
    // camera's side.
    EXPECT_LT(Flat(eye, captive->transform()->position()), Flat(eye, cut->position()));
    EXPECT_GT(Gaze(camera, captive->transform()->position() + Vector3(0, 1.2f, 0)), 0.85f) << "the captive is out of the picture";

    const Quaternion before = grab->lookAtHeadu->rotation();
    Frames(1);
    // The pivot turns by a fixed angle per frame, so a single frame is enough to measure it. The
    // angle has no sign, so the direction of the turn is not checked.
    EXPECT_NEAR(Quaternion::Angle(before, grab->lookAtHeadu->rotation()), SH_Grabbing::kPivotTurn, 0.01f);
    EXPECT_FALSE(log.HasDiagnosticContaining("SH_Grabbing"));
}

}  // namespace
}  // namespace test

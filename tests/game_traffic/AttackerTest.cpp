// The "Main SH" attackers: the chase, the punch, the ground shake, and the main one's defeat.
#include "animation/AnimationTestRig.h"
#include "engine/animation/Animation.h"
#include "engine/render/Camera.h"
#include "engine/scene/Time.h"
#include "engine/services/CameraShake.h"
#include "engine/ui/Image.h"
#include "game/mission/GameManagerAndUI.h"
#include "game/npc/DisabledSH.h"
#include "game/npc/InteractiveData.h"
#include "game/npc/SHFollows.h"
#include "game_traffic/TrafficFixture.h"

using namespace engine;

namespace {

// Sets up the player and view camera that the attackers reach through GameManagerAndUI's static
// pointers. The player stands at the origin unless a test moves it, so an attacker's z is also its
// starting distance.
class AttackerTest : public test::TrafficFixture {
protected:
    void SetUp() override {
        TrafficFixture::SetUp();
        player = Make("Player");
        player->SetTag("Player");
        GameManagerAndUI::mainPlayer = player;
        GameObject* camObject = Make("ViewCamera");
        camObject->SetTag("MainCamera");
        GameManagerAndUI::mainCam = camObject->AddComponent<Camera>();
        shake = camObject->AddComponent<CameraShake>();
    }
    // The static pointers would outlive the objects they name, so they are cleared before the base
    // class tears down.
    void TearDown() override {
        GameManagerAndUI::mainPlayer = nullptr;
        GameManagerAndUI::mainCam = nullptr;
        TrafficFixture::TearDown();
    }
    // The agent is added before SHFollows and carries the speed, so a speed of 0 gives an attacker
    // that stands still. The player has to exist already, which SetUp ensures.
    SHFollows* Attacker(const Vector3& at, float punchDist, float speed = 6.0f) {
        GameObject* go = Make("Brute");
        go->SetTag("Main SH");
        go->transform()->SetPosition(at);
        go->AddComponent<NavMeshAgent>()->speed = speed;
        auto* sh = go->AddComponent<SHFollows>();
        sh->punchDist = punchDist;
        return sh;
    }
    GameObject* player = nullptr;
    CameraShake* shake = nullptr;
};

TEST_F(AttackerTest, FollowsThePlayerKeepsItsLastDestinationInsideFifteenMetresAndPunchesWithinReach) {
    Ground(300.0f);
    SHFollows* sh = Attacker({0, 0, 40}, 5.0f);
    // The attacker is destroyed when it punches. The Ref then tests false, while the raw sh and
    // agent pointers must not be used any more.
    Ref<GameObject> brute(sh->gameObject());
    NavMeshAgent* agent = sh->GetComponent<NavMeshAgent>();
    Step(2);
    EXPECT_LT(Flat(agent->destination(), player->transform()->position()), 0.1f);

    // Walk in until it is inside 15 m, then sidestep: it keeps heading for where the player was.
    int frame = 0;
    while (Flat(brute->transform()->position(), player->transform()->position()) >= 14.0f && frame++ < 60 * 20) Step();
    ASSERT_TRUE(brute);
    const Vector3 last = agent->destination();
    // The sidestep of 3 m is far more than the 0.1 m tolerance, so a destination that still
    // followed the player would fail the check.
    player->transform()->SetPosition({3, 0, 0});
    Step();
    ASSERT_TRUE(brute);
    EXPECT_LT(Flat(agent->destination(), last), 0.1f) << "the destination followed the player inside 15 m";
    EXPECT_EQ(SHFollows::sh_playrDistContrlr, 1);

    float closest = 1e9f;
    // The frame count carries on from the first loop, so the whole approach has 30 s. The distance
    // is read before each Step because that Step may destroy the attacker.
    while (brute && frame++ < 60 * 30) {
        closest = std::min(closest, Flat(brute->transform()->position(), player->transform()->position()));
        Step();
    }
    ASSERT_FALSE(brute) << "it never punched";
    // The attacker heads for the old spot while the player stands 3 m to the side, so they are 5 m
    // apart when it has 4 m left to walk. The half metre below punchDist allows for frame steps of
    // about 0.1 m.
    EXPECT_GE(closest, 4.5f) << "it came far inside punchDist before punching";
    EXPECT_EQ(SHFollows::sh_playrDistContrlr, 0);
    EXPECT_FALSE(GameManagerAndUI::mainCam->gameObject()->activeSelf()) << "the view camera stays on during the punch";
}

TEST_F(AttackerTest, APunchDistanceBeyondFifteenMetresPunchesAsSoonAsItIsInside) {
    Ground(300.0f);
    // A reach of 20 m is already met while the attacker is still outside 15 m, so this shows that
    // the 15 m limit has to be passed as well.
    SHFollows* sh = Attacker({0, 0, 30}, 20.0f);
    Ref<GameObject> brute(sh->gameObject());
    float at = 0;
    for (int i = 0; i < 60 * 10 && brute; ++i) {
        // Holds the distance just before the Step that removed the attacker. At 6 m/s a frame
        // covers 0.1 m, so the value should lie just under 15.
        at = Flat(brute->transform()->position(), player->transform()->position());
        Step();
    }
    ASSERT_FALSE(brute);
    EXPECT_LT(at, 15.0f);
    EXPECT_GT(at, 14.5f);
}

TEST_F(AttackerTest, GroundShakesEveryOneAndAHalfSecondsWithinOneHundredThirtyMetres) {
    Ground(400.0f);
    SHFollows* sh = Attacker({0, 0, 150}, 5.0f, 0.0f);  // standing still
    // Counts the starts of shakes, not the frames spent shaking. A shake that restarts before the
    // last one ended never reads as stopped, so a drop in the elapsed time counts as a start too.
    auto shakesOver = [&](float seconds) {
        int count = 0;
        bool was = shake->isShaking();
        float prev = shake->elapsed();
        for (int i = 0; i < int(seconds * 60); ++i) {
            Step();
            if (shake->isShaking() && (!was || shake->elapsed() < prev)) ++count;
            was = shake->isShaking();
            prev = shake->elapsed();
        }
        return count;
    };
    // At 150 m the attacker is out of range, and 2 s would be long enough for a shake if it were
    // not.
    EXPECT_EQ(shakesOver(2.0f), 0);
    EXPECT_EQ(SHFollows::shakeControler, 1);

    player->transform()->SetPosition({0, 0, 40});  // 110 m away
    EXPECT_EQ(shakesOver(4.6f), 4);  // at 0, 1.5, 3 and 4.5 s
    EXPECT_EQ(SHFollows::shakeControler, 0);
    EXPECT_TRUE(shake->enabled());

    // In range, 4 s would hold at least two more shakes, so a count of 0 shows that the cycle
    // stopped. The shake component is switched off and shakeControler is back at 1, the value it
    // had before the first shake.
    player->transform()->SetPosition({0, 0, -10});  // 160 m away
    EXPECT_EQ(shakesOver(4.0f), 0);
    EXPECT_FALSE(shake->enabled());
    EXPECT_EQ(SHFollows::isShaking, 0);
    EXPECT_EQ(SHFollows::shakeControler, 1);
    EXPECT_TRUE(sh->gameObject());
}

TEST_F(AttackerTest, MainAttackerFallsAtExactlyTheThirtySixthHitAndIgnoresHitsDuringTheCutScene) {
    GameObject* holder = Make("Brugt");
    auto* data = holder->AddComponent<InteractiveData>();
    GameObject* bar = Make("BrugtHealth");
    data->BrugtHealth = bar->AddComponent<Image>();
    GameObject* hurtCam = Make("HurtCam");
    GameObject* happyCam = Make("HappyCam");
    GameObject* happy = Make("HappyPlayer");
    // These start inactive so that each one turning on marks a stage of the cut-scene.
    for (GameObject* go : {hurtCam, happyCam, happy}) go->SetActive(false);
    data->brugHurtCam = hurtCam;
    data->hapyPlyrCam = happyCam;
    data->hapyPlyr = happy;
    // Gives the component a frame to start before the first hit arrives.
    Step();

    // Hits arrive the way a bullet reports them: by name, on the scene's InteractiveData.
    auto hit = [&](int n) {
        for (int i = 0; i < n; ++i) InvokeMethod(data, "CallShootRifle");
    };
    // Each hit takes 0.02778 off the bar, so 35 hits leave about 0.028 and the next one would
    // empty it.
    hit(35);
    EXPECT_EQ(InteractiveData::howManySootsToFreez, 35);
    EXPECT_NEAR(data->BrugtHealth->fillAmount(), 1.0f - 35 * 0.02778f, 1e-4f);
    EXPECT_FALSE(hurtCam->activeSelf());
    EXPECT_EQ(InteractiveData::shootDelayControlr, 1);

    // The 36th hit sets the counter back to 0 and shootDelayControlr to 0, the state in which
    // further hits are dropped. Here only the view camera component is disabled, whereas a punch
    // deactivates its whole object.
    hit(1);
    EXPECT_EQ(InteractiveData::howManySootsToFreez, 0);
    EXPECT_EQ(InteractiveData::shootDelayControlr, 0);
    EXPECT_EQ(InteractiveData::isBrugHurtShowdown, 1);
    EXPECT_TRUE(hurtCam->activeSelf());
    EXPECT_FALSE(GameManagerAndUI::mainCam->enabled());
    hit(5);  // during the cut-scene
    EXPECT_EQ(InteractiveData::howManySootsToFreez, 0);

    // After about 3.1 s the hurt camera has given way to the happy player and its camera.
    Step(int(3.1f * 60));
    EXPECT_FALSE(hurtCam->activeSelf());
    EXPECT_TRUE(happy->activeSelf());
    EXPECT_TRUE(happyCam->activeSelf());
    // By about 6.1 s the cut-scene is over: the view camera is back, the bar is full and
    // shootDelayControlr is 1 again.
    Step(3 * 60);
    EXPECT_FALSE(happyCam->activeSelf());
    EXPECT_EQ(InteractiveData::isBrugHurtShowdown, 0);
    EXPECT_EQ(InteractiveData::shootDelayControlr, 1);
    EXPECT_TRUE(GameManagerAndUI::mainCam->enabled());
    EXPECT_FLOAT_EQ(data->BrugtHealth->fillAmount(), 1.0f);
    // The ignored hits did not count afterwards.
    EXPECT_EQ(InteractiveData::howManySootsToFreez, 0);
    // Counting resumes at 1, so the five hits made during the cut-scene were dropped and not
    // stored.
    hit(1);
    EXPECT_EQ(InteractiveData::howManySootsToFreez, 1);
}

TEST_F(AttackerTest, TheStunnedCopyWritesForwardThenBackwardThenLiesStillAndRepeats) {
    GameObject* go = Make("Stunned");
    auto* anim = go->AddComponent<Animation>();
    // "Hurts" slides the object 0 -> 1 m along x over the clip's 4.033 s, so x shows which way it plays.
    anim->AddClip(animtest::MoveClip("Hurts", "", {0, 0, 0}, {1, 0, 0}, DisabledSH::kHurtLength, WrapMode::Once));
    // Added after the clip, so "Hurts" is already on the Animation when this component starts.
    go->AddComponent<DisabledSH>();
    const float pause = DisabledSH::kPause, length = DisabledSH::kHurtLength;
    struct Row {
        float at;      // s since start
        int speed;     // 0: not playing yet
        int movement;  // sign of x's change over the next 0.2 s
    };
    // One round is a pause, a forward pass and a backward pass. Each time is the middle of a
    // phase, which keeps the 0.2 s measurement away from the changes. The rows have to be in time
    // order, as the loop below only moves forward.
    const Row rows[] = {
        {pause * 0.5f, 0, 0},                       // the first pause
        {pause + length * 0.5f, 1, 1},              // forward
        {pause + length * 1.5f, -1, -1},            // backward from the clip's end
        {pause * 1.5f + length * 2, -1, 0},         // lying still after the backward pass
        {pause * 2 + length * 2.5f, 1, 1},          // forward again
        {pause * 2 + length * 3.5f, -1, -1},
    };
    float now = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "at " << r.at << " s");
        while (now < r.at) {
            Step();
            now += 1.0f / 60.0f;
        }
        // Before the first pass there is no speed to check, only that the clip is not playing. In
        // the later pause the speed still reads -1 from the backward pass, so the movement has to
        // show that the object lies still.
        if (r.speed == 0) {
            EXPECT_FALSE(anim->IsPlaying("Hurts"));
        } else {
            EXPECT_FLOAT_EQ((*anim)["Hurts"].speed, float(r.speed));
        }
        const float x0 = go->transform()->localPosition().x;
        // 12 frames are 0.2 s. The clip covers 1 m in 4.033 s, so x should change by about 0.05 m,
        // and the tolerance of 0.01 still tells forward, backward and still apart.
        Step(12);
        now += 12.0f / 60.0f;
        const float dx = go->transform()->localPosition().x - x0;
        if (r.movement == 0) EXPECT_NEAR(dx, 0.f, 1e-4f);
        else EXPECT_NEAR(dx, r.movement * 0.2f / length, 0.01f);
    }
    // The component must also get through the repeated passes without logging a diagnostic under
    // its name.
    EXPECT_FALSE(log.HasDiagnosticContaining("DisabledSH"));
}

}  // namespace

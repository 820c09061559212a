// The playground level as shipped: it loads clean, the player walks and runs a route through the
// generated city on scripted input (off a kerb, across the road, up the promenade kerb, round a
// corner), and the dead-zone water can be reached. Headless, one physics step per frame.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/TouchMode.h"
#include "engine/core/Mathf.h"
#include "engine/input/Input.h"
#include "engine/input/InputFeed.h"
#include "engine/input/InputScript.h"
#include "engine/physics/Physics.h"
#include "engine/scene/SceneModule.h"
#include "engine/services/Services.h"
#include "game/camera/CamPivotController.h"
#include "game/input/ButtonVirtual.h"
#include "game/input/JoystickVirtual.h"
#include "game/input/Touchfield.h"
#include "game/input/VelInput.h"
#include "game/input/VelInputSystem.h"
#include "game/mission/GameManagerAndUI.h"
#include "game/player/ThirdPersonController.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {

constexpr float kStep = 0.02f;

struct Waypoint {
    const char* what;
    float x, z;       // m, world
    bool run;         // hold the run button on this leg
    float timeout;    // s; longer means stuck
};

class Playground : public test::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        Boot({});
    }
    void TearDown() override {
        VelInput::InputButtons.reset();
        InputScript::Stop();
        Input::ResetState();
        SceneManager::UnloadAll();
        ModuleRegistry::ShutdownAll();
        Application::SetConfig({});
        SceneFixture::TearDown();
    }

    void Boot(const std::map<std::string, std::string>& options) {
        EngineConfig config;
        config.headless = true;
        config.options = options;
        Application::SetConfig(config);
        if (auto file = Content::Resolve("project.json")) {
            ASSERT_TRUE(ProjectSettings::LoadFromFile(*file));
        }
        ASSERT_TRUE(SceneManager::LoadBuildList());
        ASSERT_TRUE(ModuleRegistry::InstallAll(config));
        InputScript::Stop();
        Input::ResetState();
        VelInput::InputButtons.reset();
    }

    bool LoadPlayground() {
        log.Clear();
        bool ok = SceneManager::LoadSceneNow(std::string_view("playground"));
        scene = SceneManager::GetActiveScene();
        return ok;
    }

    // By path from the roots, inactive objects included.
    GameObject* Object(const std::string& path) { return scene->FindByPath(path); }

    ThirdPersonController* Player() { return ThirdPersonController::Instance(); }
    Vector3 Where() { return Player()->transform()->position(); }

    void Frames(int n) { Step(n, kStep); }

    // Steers toward a point as a person at the keys would: camera-relative stick input, run held
    // on fast legs. Returns false when the point is not reached within the leg's time.
    bool Walk(const Waypoint& w, std::string& failure) {
        ThirdPersonController* p = Player();
        auto* rig = FindObjectOfType<CamPivotController>();
        int frames = static_cast<int>(w.timeout / kStep);
        if (w.run) InputFeed::VirtualButtonDown("Run");
        bool reached = false;
        for (int i = 0; i < frames && !reached; ++i) {
            Vector3 at = Where();
            Vector3 to(w.x - at.x, 0, w.z - at.z);
            if (to.magnitude() < 0.6f) {
                reached = true;
                break;
            }
            to = to.normalized();
            // The input is read in the camera's yaw frame: undo that yaw.
            float yaw = rig->transform()->eulerAngles().y * Mathf::Deg2Rad;
            float h = to.x * std::cos(yaw) - to.z * std::sin(yaw);
            float v = to.x * std::sin(yaw) + to.z * std::cos(yaw);
            InputFeed::VirtualAxis("Horizontal", h);
            InputFeed::VirtualAxis("Vertical", v);
            Frames(1);
            if (p->IsDead) break;
        }
        InputFeed::VirtualAxis("Horizontal", 0);
        InputFeed::VirtualAxis("Vertical", 0);
        if (w.run) InputFeed::VirtualButtonUp("Run");
        if (!reached) {
            Vector3 at = Where();
            failure = std::string(w.what) + ": not reached in " + std::to_string(w.timeout) + " s; the player is at (" +
                      std::to_string(at.x) + ", " + std::to_string(at.y) + ", " + std::to_string(at.z) + ")";
        }
        return reached;
    }

    // Height of the ground right under the player, by a ray from above.
    float GroundUnder(Vector3 at) {
        RaycastHit hit;
        LayerMask mask = LayerMask::GetMask({"Default", "Terrain", "Walls"});
        if (!Physics::Raycast(at + Vector3(0, 3, 0), Vector3(0, -1, 0), hit, 10.f, mask)) return -1000.f;
        return hit.point.y;
    }
};

TEST_F(Playground, LoadsCleanWithEveryPartTheLevelNeeds) {
    ASSERT_TRUE(LoadPlayground()) << SceneManager::lastError();
    Frames(30);
    EXPECT_TRUE(log.Diagnostics().empty()) << ::testing::PrintToString(log.Diagnostics());

    // One player per shop character, only the first one awake.
    for (const char* name : {"Brawler0", "Brawler1", "Brawler2"}) {
        GameObject* go = Object(name);
        ASSERT_NE(go, nullptr) << name;
        EXPECT_EQ(go->tag(), "Player") << name;
        EXPECT_NE(go->GetComponent<ThirdPersonController>(), nullptr) << name;
        EXPECT_NE(go->GetComponent<Rigidbody>(), nullptr) << name;
        EXPECT_NE(go->GetComponent<CapsuleCollider>(), nullptr) << name;
        EXPECT_EQ(go->activeSelf(), std::string(name) == "Brawler0") << name;
    }
    ThirdPersonController* player = Player();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->gameObject()->name(), "Brawler0");
    EXPECT_TRUE(player->HumanoidSpine) << "the rig follows the chest bone";

    std::vector<std::string> tags;
    for (const auto& row : player->FootstepAudioClips) {
        tags.push_back(row.SurfaceTag);
        EXPECT_FALSE(row.AudioClips.empty()) << row.SurfaceTag;
        for (const auto& clip : row.AudioClips) EXPECT_TRUE(clip) << row.SurfaceTag << " " << clip.path;
    }
    EXPECT_EQ(tags, (std::vector<std::string>{"Asphalt", "Grass", "Metal"}));

    // The input component found every touch control by name.
    auto* input = FindObjectOfType<VelInputSystem>();
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(input->Touchfield);
    EXPECT_TRUE(input->ShotButtonTouchfield);
    EXPECT_TRUE(input->MovementJoystick);
    const Ref<ButtonVirtual>* buttons[] = {&input->ShotButton, &input->AimingButton, &input->ReloadButton,
                                           &input->RunButtonRight, &input->JumpButton, &input->CrouchButton,
                                           &input->RollButton, &input->PickWeaponButton, &input->EnterVehicleButton,
                                           &input->NextWeaponButton, &input->PreviousWeaponButton, &input->RightButton,
                                           &input->LeftButton, &input->ForwardButton, &input->BackButton,
                                           &input->BrakeButton};
    for (size_t i = 0; i < std::size(buttons); ++i) EXPECT_TRUE(*buttons[i]) << "virtual button " << i;

    // The rig: its camera on child 0, the rest pose on child 1, handed to the level manager.
    GameManagerAndUI* game = GameManagerAndUI::Instance();
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE(game->IsMobile);
    ASSERT_TRUE(GameManagerAndUI::mainCam);
    EXPECT_EQ(GameManagerAndUI::mainCam->gameObject()->tag(), "MainCamera");
    EXPECT_TRUE(GameManagerAndUI::camReset);
    // The camera-shake effect sits on the view camera and is the first in the level.
    auto* shake = GameManagerAndUI::mainCam->GetComponent<CameraShake>();
    ASSERT_NE(shake, nullptr);
    EXPECT_EQ(FindObjectOfType<CameraShake>(), shake);
    EXPECT_EQ(CameraShake::ViewCamera(), shake);
    // On a desktop the touch layout is hidden once everyone has looked its controls up.
    GameObject* layout = Object("Touch Layout");
    ASSERT_NE(layout, nullptr);
    EXPECT_FALSE(layout->activeSelf());
}

TEST_F(Playground, TouchOptionSwitchesTheLevelToTheTouchLayout) {
    // The command line sets the engine option; the level reads it when it wakes.
    TouchMode::enabled = false;
    CLI::App cli;
    TouchMode::AddOption(cli);
    const char* argv[] = {"brawler", "--touch"};
    ASSERT_NO_THROW(cli.parse(2, const_cast<char**>(argv)));
    EngineConfig config;
    TouchMode::Configure(config);
    TouchMode::enabled = false;
    ASSERT_EQ(config.options[GameManagerAndUI::kTouchOption], "1");

    SceneManager::UnloadAll();
    ModuleRegistry::ShutdownAll();
    Boot(config.options);
    ASSERT_TRUE(LoadPlayground()) << SceneManager::lastError();
    Frames(30);
    EXPECT_TRUE(log.Diagnostics().empty()) << ::testing::PrintToString(log.Diagnostics());
    ASSERT_NE(GameManagerAndUI::Instance(), nullptr);
    EXPECT_TRUE(GameManagerAndUI::Instance()->IsMobile);
    GameObject* layout = Object("Touch Layout");
    ASSERT_NE(layout, nullptr);
    EXPECT_TRUE(layout->activeSelf());
    // Unarmed with punches off: the fire, aim and reload buttons hide, the movement ones stay.
    EXPECT_FALSE(Object("Touch Layout/OnFoot Buttons/ShotButton")->activeSelf());
    EXPECT_FALSE(Object("Touch Layout/OnFoot Buttons/AimingButton")->activeSelf());
    EXPECT_TRUE(Object("Touch Layout/OnFoot Buttons/JumpButton")->activeSelf());
    EXPECT_TRUE(Object("Touch Layout/Joystick")->activeSelf());
    // On foot: the walking buttons show, the driving ones do not.
    EXPECT_TRUE(Object("Touch Layout/OnFoot Buttons")->activeSelf());
    EXPECT_FALSE(Object("Touch Layout/Driving Buttons")->activeSelf());
}

TEST_F(Playground, RouteWalkEndsOnThePromenadeWithoutFallingOrSticking) {
    ASSERT_TRUE(LoadPlayground()) << SceneManager::lastError();
    Frames(25);  // settle on the pavement
    Vector3 start = Where();
    ASSERT_NEAR(start.y, 0.15f, 0.1f) << "the player should stand on the promenade at the start";
    EXPECT_LT(start.z, -6.0f) << "the player starts on the open promenade, out of the alley";

    // From the promenade north off its kerb onto the road, across it between the parked cars,
    // up the pavement kerb, a run east along the pavement under the shop awnings, then back
    // west and across the road and up onto the promenade.
    const Waypoint route[] = {
        {"down the promenade kerb onto the road", 76.0f, -3.0f, false, 6.0f},
        {"across the road", 76.0f, 3.0f, true, 6.0f},
        {"up the pavement kerb", 76.0f, 8.5f, false, 6.0f},
        {"run east under the awnings, short of the ragdoll zone", 81.0f, 9.5f, true, 8.0f},
        {"back west along the pavement", 78.0f, 8.5f, false, 6.0f},
        {"down onto the road behind the parked car", 78.0f, 2.0f, false, 6.0f},
        {"up onto the promenade", 78.0f, -8.0f, false, 6.0f},
    };
    float lowest = start.y;
    for (const Waypoint& w : route) {
        std::string failure;
        EXPECT_TRUE(Walk(w, failure)) << failure;
        lowest = std::min(lowest, Where().y);
        if (!failure.empty()) break;
    }
    Frames(30);  // come to rest
    Vector3 end = Where();
    ThirdPersonController* p = Player();
    EXPECT_NEAR(end.x, 78.0f, 0.8f);
    EXPECT_NEAR(end.z, -8.0f, 0.8f);
    // Standing on the promenade (top 0.15 m), never below the road deck.
    EXPECT_NEAR(end.y, GroundUnder(end), 0.12f);
    EXPECT_NEAR(end.y, 0.15f, 0.12f);
    EXPECT_GT(lowest, -0.1f) << "the body sank through the ground";
    EXPECT_TRUE(p->IsGrounded);
    EXPECT_FALSE(p->IsDead);
}

TEST_F(Playground, WalkingIntoTheWaterReachesTheDeadZone) {
    ASSERT_TRUE(LoadPlayground()) << SceneManager::lastError();
    Frames(25);
    // Through the gap in the railing and down the embankment.
    const Waypoint route[] = {
        {"to the railing gap", 72.5f, -11.0f, false, 8.0f},
        {"into the water", 72.5f, -22.0f, false, 8.0f},
    };
    for (const Waypoint& w : route) {
        std::string failure;
        bool reached = Walk(w, failure);
        if (Player()->IsDead) break;
        ASSERT_TRUE(reached) << failure;
    }
    Frames(60);
    // The water volume: the trigger tagged "DeadZone".
    GameObject* water = FindWithTag("DeadZone");
    ASSERT_NE(water, nullptr);
    auto* volume = water->GetComponent<BoxCollider>();
    ASSERT_NE(volume, nullptr);
    ASSERT_TRUE(volume->isTrigger);
    Vector3 at = Where();
    Vector3 c = water->transform()->position(), half = volume->size * 0.5f;
    // The body dies as its capsule (0.4 m) touches the volume, and the dead stop where they fall.
    const float reach = 0.5f;
    bool inside = std::fabs(at.x - c.x) <= half.x + reach && std::fabs(at.z - c.z) <= half.z + reach &&
                  at.y <= c.y + half.y + 1.2f;
    EXPECT_TRUE(inside) << "the player at (" << at.x << ", " << at.y << ", " << at.z << ") did not reach the water";
    EXPECT_TRUE(Player()->IsDead);
    const auto lines = log.Game();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Killed by Dead Zone"), lines.end());
    EXPECT_EQ(Player()->Health, 0.f);
}

TEST_F(Playground, TheCameraStaysOutOfTheShopAwningsInTheAlley) {
    ASSERT_TRUE(LoadPlayground()) << SceneManager::lastError();
    // The awnings over the alley's shop fronts are colliders the camera rig keeps out of.
    for (const char* name : {"Building_1_0_0_Awning_E", "Building_1_0_2_Awning_W"}) {
        GameObject* a = FindGameObject(name);
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->layer(), LayerMask::NameToLayer("Decoration"));
    }
    auto* rig = FindObjectOfType<CamPivotController>();
    ASSERT_NE(rig, nullptr);
    EXPECT_TRUE(rig->CameraCollisionLayer.Contains(LayerMask::NameToLayer("Decoration")));
    Frames(25);
    // Across the road and into the 2 m alley between the two southern buildings, as a player
    // would at the start; the view of the head is never cut by an awning.
    const LayerMask decoration = LayerMask::GetMask({"Decoration"});
    int inAlley = 0;
    auto check = [&](const char* where) {
        Vector3 head = Where() + Vector3::up() * 2.0f;
        Vector3 cam = GameManagerAndUI::mainCam->transform()->position();
        RaycastHit hit;
        EXPECT_FALSE(Physics::Linecast(cam, head, hit, decoration, QueryTriggerInteraction::Ignore))
            << where << ": the camera at (" << cam.x << ", " << cam.y << ", " << cam.z << ") sees the head through "
            << (hit.collider ? hit.collider->gameObject()->name() : std::string("?"));
    };
    const Waypoint route[] = {
        {"across the road", 75.0f, 3.0f, false, 8.0f},
        {"into the alley", 75.0f, 12.0f, false, 6.0f},
        {"deep in the alley", 75.0f, 20.0f, false, 8.0f},
    };
    for (const Waypoint& w : route) {
        std::string failure;
        ASSERT_TRUE(Walk(w, failure)) << failure;
        check(w.what);
        if (Where().z > 10.5f) ++inAlley;
    }
    // Standing in the alley, looking down and up: the camera swings up toward the awnings and
    // down again, and is kept out of them all the way.
    auto* rigT = rig->transform();
    float lowestPitch = 1e9f, highestPitch = -1e9f;
    for (float look : {1.0f, -1.0f}) {
        InputFeed::VirtualAxis("Mouse Y", look);
        for (int i = 0; i < 40; ++i) {
            Frames(1);
            const float pitch = Mathf::DeltaAngle(0.0f, rigT->eulerAngles().x);
            lowestPitch = std::min(lowestPitch, pitch), highestPitch = std::max(highestPitch, pitch);
            check(look > 0 ? "looking one way in the alley" : "looking the other way in the alley");
        }
    }
    InputFeed::VirtualAxis("Mouse Y", 0);
    EXPECT_GT(highestPitch - lowestPitch, 30.0f) << "the look input should swing the camera";
    EXPECT_GE(inAlley, 2);
}

}  // namespace

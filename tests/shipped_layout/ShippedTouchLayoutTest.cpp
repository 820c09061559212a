// The touch layouts of the shipped level scenes, played as a thumb plays them: fingers go down at
// screen positions through the same input path a phone's touches take, and the test asserts what
// the player and the input facade do. A level scene with a touch layout joins by one line in
// kLevels; every case then runs on it on a 16:9 and a 20:9 screen, and the stick once for each way
// it is pushed.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Mathf.h"
#include "engine/input/Input.h"
#include "engine/input/InputFeed.h"
#include "engine/input/InputScript.h"
#include "engine/render/Display.h"
#include "engine/scene/SceneModule.h"
#include "engine/ui/UI.h"
#include "game/camera/CamPivotController.h"
#include "game/input/ButtonVirtual.h"
#include "game/input/JoystickVirtual.h"
#include "game/input/VelInput.h"
#include "game/input/VelInputSystem.h"
#include "game/mission/GameManagerAndUI.h"
#include "game/player/ThirdPersonController.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {

// Level scenes of the build list that carry a touch layout.
const std::string kLevels[] = {
    "playground",
    "level1",
};

struct ScreenSize {
    const char* name;
    int width, height;  // px
};
const ScreenSize kScreens[] = {{"Screen16x9", 1280, 720}, {"Screen20x9", 2400, 1080}};
void PrintTo(const ScreenSize& s, std::ostream* os) { *os << s.name; }

constexpr float kStep = 0.02f;  // s per frame: one physics step each
constexpr int kFinger = 7;      // the device's own id for the test's thumb

using B = VelInput::Buttons;
using A = VelInput::Axis;

const char* const kButtonNames[] = {"ShotButton",       "AimingButton",       "JumpButton",      "RunButton",
                                    "RollButton",       "CrouchButton",       "ReloadButton",    "PickupButton",
                                    "EnterVehicleButton", "PreviousWeaponButton", "NextWeaponButton"};

// What the facade reports in one frame, in a form that prints readably when it differs.
struct FacadeFrame {
    std::vector<std::string> down, held, up;  // facade button names
    float horizontal = 0.f, vertical = 0.f;   // MoveHorizontal, MoveVertical

    static FacadeFrame Read() {
        FacadeFrame f;
        for (int b = 0; b < 11; ++b) {
            if (VelInput::GetButtonDown(static_cast<B>(b))) f.down.push_back(kButtonNames[b]);
            if (VelInput::GetButton(static_cast<B>(b))) f.held.push_back(kButtonNames[b]);
            if (VelInput::GetButtonUp(static_cast<B>(b))) f.up.push_back(kButtonNames[b]);
        }
        f.horizontal = VelInput::GetAxis(A::MoveHorizontal);
        f.vertical = VelInput::GetAxis(A::MoveVertical);
        return f;
    }
    std::string Text() const {
        auto list = [](const std::vector<std::string>& v) {
            std::string s = "[";
            for (size_t i = 0; i < v.size(); ++i) s += (i ? " " : "") + v[i];
            return s + "]";
        };
        std::ostringstream o;
        o << "down " << list(down) << ", held " << list(held) << ", up " << list(up) << ", move (" << horizontal
          << ", " << vertical << ")";
        return o.str();
    }
};

std::vector<std::string> Names(std::initializer_list<const char*> names) { return {names.begin(), names.end()}; }

// A level scene of the build list loaded as a touch device loads it, on a screen of the given size.
class TouchLevel : public test::SceneFixture {
protected:
    void Open(const std::string& level, const ScreenSize& screen) {
        EngineConfig config;
        config.headless = true;
        config.windowWidth = screen.width;
        config.windowHeight = screen.height;
        config.options[GameManagerAndUI::kTouchOption] = "1";  // what --touch (or a touch screen) hands the level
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
        log.Clear();
        LoadLevel(level);
    }

    // The level as it loads, with everything the cases reach for looked up again.
    void LoadLevel(const std::string& level) {
        ASSERT_TRUE(SceneManager::LoadSceneNow(std::string_view(level))) << SceneManager::lastError();
        scene = SceneManager::GetActiveScene();
        Frames(20);  // the level switches its panels 0.1 s after start; the player settles on the ground
        game = GameManagerAndUI::Instance();
        ASSERT_NE(game, nullptr) << "a level scene has a level manager";
        ASSERT_TRUE(game->IsMobile) << "the touch option switches the level to its touch layout";
        input = FindObjectOfType<VelInputSystem>();
        ASSERT_NE(input, nullptr);
        player = game->PlayerCharacter.get();
        ASSERT_NE(player, nullptr);
        rig = FindObjectOfType<CamPivotController>();
        ASSERT_NE(rig, nullptr);
        ASSERT_TRUE(input->MovementJoystick) << "the level's layout has a movement stick";
        stick = input->MovementJoystick.get();
        ASSERT_TRUE(stick->BackgroundImage && stick->JoystickImage) << stick->gameObject()->transform()->Path();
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

    void Frames(int n) { Step(n, kStep); }

    static Vector2 ScreenCentre(const Component* c) { return RectTransform::Of(c->gameObject())->GetScreenRect().center(); }

    // Where the thumb rests on the stick: the knob as drawn, before any touch.
    Vector2 StickCentre() const { return ScreenCentre(stick->JoystickImage.get()); }
    // Half the base's size on screen, px.
    Vector2 StickReach() const {
        Rect r = RectTransform::Of(stick->BackgroundImage->gameObject())->GetScreenRect();
        return {r.width * 0.5f, r.height * 0.5f};
    }

    // The camera's yaw frame: input (h, v) walks along right * h + forward * v.
    Vector3 CameraRelative(float h, float v) const {
        float yaw = rig->transform()->eulerAngles().y * Mathf::Deg2Rad;
        return Vector3(h * std::cos(yaw) + v * std::sin(yaw), 0, -h * std::sin(yaw) + v * std::cos(yaw));
    }
    Vector3 Flat(Vector3 v) const { return Vector3(v.x, 0, v.z); }


    GameManagerAndUI* game = nullptr;
    VelInputSystem* input = nullptr;
    ThirdPersonController* player = nullptr;
    CamPivotController* rig = nullptr;
    JoystickVirtual* stick = nullptr;
};

class ShippedTouchLayout : public TouchLevel,
                           public ::testing::WithParamInterface<std::tuple<std::string, ScreenSize>> {
protected:
    void SetUp() override {
        TouchLevel::SetUp();
        Open(std::get<0>(GetParam()), std::get<1>(GetParam()));
    }
};

std::string CaseName(const ::testing::TestParamInfo<std::tuple<std::string, ScreenSize>>& info) {
    return std::get<0>(info.param) + "_" + std::get<1>(info.param).name;
}

TEST_P(ShippedTouchLayout, ThumbAtTheStickCentreStandsStill) {
    if (HasFatalFailure()) return;
    Vector3 before = player->transform()->position();
    InputFeed::FingerDown(kFinger, StickCentre());
    Frames(1);
    EXPECT_TRUE(stick->IsPressed) << "the stick takes a touch at its centre";
    EXPECT_LT(stick->InputVector().magnitude(), 0.05f) << "centre reads (" << stick->InputVector().x << ", "
                                                          << stick->InputVector().z << ")";
    Frames(30);
    FacadeFrame f = FacadeFrame::Read();
    EXPECT_NEAR(f.horizontal, 0.f, 0.05f) << f.Text();
    EXPECT_NEAR(f.vertical, 0.f, 0.05f) << f.Text();
    EXPECT_LT(Flat(player->transform()->position() - before).magnitude(), 0.1f) << "a resting thumb walks the player";
    InputFeed::FingerUp(kFinger, StickCentre());
    Frames(1);
    EXPECT_FALSE(stick->IsPressed);
}

struct Push {
    const char* name;
    float h, v;  // stick units: the thumb's offset from the centre over the base's half size
};
void PrintTo(const Push& p, std::ostream* os) { *os << p.name; }
const Push kPushes[] = {{"Up", 0, 0.9f}, {"Down", 0, -0.9f}, {"Left", -0.9f, 0}, {"Right", 0.9f, 0}};

class ShippedStick : public TouchLevel,
                     public ::testing::WithParamInterface<std::tuple<std::string, ScreenSize, Push>> {
protected:
    void SetUp() override {
        TouchLevel::SetUp();
        Open(std::get<0>(GetParam()), std::get<1>(GetParam()));
    }
};

TEST_P(ShippedStick, PushedWalksThePlayerThatWayAsTheAxesDo) {
    if (HasFatalFailure()) return;
    const Push& push = std::get<2>(GetParam());
    // A push is held this long; the walk is measured over its last frames, once the body has
    // turned to the new heading. Short enough to stay clear of the walls around a level's start.
    constexpr int kHold = 60, kMeasured = 20;
    auto walk = [&](auto&& begin, auto&& end) {
        begin();
        Frames(kHold - kMeasured);
        const Vector3 from = player->transform()->position();
        Frames(kMeasured);
        const Vector3 walked = Flat(player->transform()->position() - from);
        end();
        return walked;
    };
    const Vector3 expected = CameraRelative(push.h, push.v).normalized();

    // The same walk on the device axes, as keys or a pad stick give it.
    const Vector3 byAxes = walk(
        [&] {
            InputFeed::VirtualAxis("Horizontal", push.h);
            InputFeed::VirtualAxis("Vertical", push.v);
        },
        [&] {
            InputFeed::VirtualAxis("Horizontal", 0);
            InputFeed::VirtualAxis("Vertical", 0);
        });
    ASSERT_GT(byAxes.magnitude(), 0.3f) << "the axes do not walk the player: nothing to compare the stick with";
    EXPECT_GT(Vector3::Dot(byAxes.normalized(), expected), 0.98f);

    // From the same start: the level again, the thumb down on the knob, then pushed.
    Frames(1);
    LoadLevel(std::get<0>(GetParam()));
    if (HasFatalFailure()) return;
    const Vector2 centre = StickCentre(), reach = StickReach();
    const Vector2 pushed = centre + Vector2(push.h * reach.x, push.v * reach.y);
    FacadeFrame reading;
    const Vector3 byStick = walk(
        [&] {
            InputFeed::FingerDown(kFinger, centre);
            Frames(1);
            InputFeed::FingerMove(kFinger, pushed);
            Frames(1);
            reading = FacadeFrame::Read();
        },
        [&] {
            InputFeed::FingerUp(kFinger, pushed);
            Frames(1);
            EXPECT_FALSE(stick->IsPressed);
            EXPECT_LT(stick->InputVector().magnitude(), 1e-6f) << "a released stick is centred";
        });
    EXPECT_NEAR(reading.horizontal, push.h, 0.05f) << reading.Text();
    EXPECT_NEAR(reading.vertical, push.v, 0.05f) << reading.Text();
    ASSERT_GT(byStick.magnitude(), 0.3f) << "the stick does not walk the player";
    EXPECT_GT(Vector3::Dot(byStick.normalized(), expected), 0.98f)
        << "walked (" << byStick.x << ", " << byStick.z << "), the camera-relative way is (" << expected.x << ", "
        << expected.z << ")";
    EXPECT_NEAR(byStick.magnitude(), byAxes.magnitude(), 0.1f * byAxes.magnitude());
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedStick,
                         ::testing::Combine(::testing::ValuesIn(kLevels), ::testing::ValuesIn(kScreens),
                                            ::testing::ValuesIn(kPushes)),
                         [](const ::testing::TestParamInfo<std::tuple<std::string, ScreenSize, Push>>& row) {
                             return std::get<0>(row.param) + "_" + std::get<1>(row.param).name + "_" +
                                    std::get<2>(row.param).name;
                         });

// How a button shows in the facade while held.
enum class Reads {
    Button,       // went down, held, released
    WentDownOnly, // crouch: held and released follow the device axis "Crouch", not the button
    HeldOnly,     // brake: holds jump, never as a press
    Axis,         // a driving arrow: sets a movement axis
};

// When a button is on screen: the player state that shows it.
struct Situation {
    bool armed = false, byGun = false, byVehicle = false, driving = false;
};

struct ButtonRow {
    const char* object;  // object name in the layout (the input component's lookup name)
    Reads reads;
    B button;            // Button, WentDownOnly, HeldOnly
    A axis;              // Axis
    float value;         // Axis
    Situation shows;
};

const ButtonRow kButtons[] = {
    {"ShotButton", Reads::Button, B::ShotButton, {}, 0, {.armed = true}},
    {"AimingButton", Reads::Button, B::AmingButton, {}, 0, {.armed = true}},
    {"ReloadButton", Reads::Button, B::ReloadButton, {}, 0, {.armed = true}},
    {"JumpButton", Reads::Button, B::JumpButton, {}, 0, {}},
    {"RightRunButton", Reads::Button, B::RunButton, {}, 0, {}},
    {"RollButton", Reads::Button, B::RollButton, {}, 0, {}},
    {"CrouchButton", Reads::WentDownOnly, B::CrouchButton, {}, 0, {}},
    {"WeaponButton", Reads::Button, B::PickupButton, {}, 0, {.byGun = true}},
    {"VehicleButton", Reads::Button, B::EnterVehicleButton, {}, 0, {.byVehicle = true}},
    {"PreviousWeaponButton", Reads::Button, B::PreviousWeaponButton, {}, 0, {}},
    {"NextWeaponButton", Reads::Button, B::NextWeaponButton, {}, 0, {}},
    {"RightButton", Reads::Axis, {}, A::MoveHorizontal, 1.f, {.driving = true}},
    {"LeftButton", Reads::Axis, {}, A::MoveHorizontal, -1.f, {.driving = true}},
    {"ForwardButton", Reads::Axis, {}, A::MoveVertical, 1.f, {.driving = true}},
    {"BackButton", Reads::Axis, {}, A::MoveVertical, -1.f, {.driving = true}},
    {"BrakeButton", Reads::HeldOnly, B::JumpButton, {}, 0, {.driving = true}},
};

TEST_P(ShippedTouchLayout, EveryButtonPressedOnScreenPressesItsFacadeButtonAlone) {
    if (HasFatalFailure()) return;
    // Every virtual button of the layout, shown or not, must be one the input component reads.
    GameObject* layout = game->MobileUIPanel.get();
    ASSERT_NE(layout, nullptr) << "the level manager's MobileUIPanel";
    std::map<std::string, const ButtonRow*> rows;
    for (const ButtonRow& row : kButtons) rows[row.object] = &row;
    std::vector<ButtonVirtual*> all = layout->GetComponentsInChildren<ButtonVirtual>(true);
    for (ButtonVirtual* b : all)
        EXPECT_TRUE(rows.count(b->gameObject()->name()))
            << b->gameObject()->transform()->Path() << ": a button no facade button reads";

    // The player stands still while the situations are staged on its flags.
    player->SetEnabled(false);
    for (const ButtonRow& row : kButtons) {
        SCOPED_TRACE(row.object);
        player->IsArmed = row.shows.armed;
        player->ToPickupWeapon = row.shows.byGun;
        player->ToEnterVehicle = row.shows.byVehicle;
        player->IsDriving = row.shows.driving;
        Frames(2);  // the level and the input component show and hide the panels and buttons

        GameObject* object = nullptr;
        for (ButtonVirtual* b : all)
            if (b->gameObject()->name() == row.object) object = b->gameObject();
        ASSERT_NE(object, nullptr) << "the layout has no button named " << row.object;
        ASSERT_TRUE(object->activeInHierarchy()) << "hidden in the situation that should show it";
        const Vector2 at = RectTransform::Of(object)->GetScreenRect().center();
        const float w = static_cast<float>(Display::width()), h = static_cast<float>(Display::height());
        ASSERT_TRUE(at.x > 0 && at.y > 0 && at.x < w && at.y < h)
            << "its centre (" << at.x << ", " << at.y << ") is off the " << w << "x" << h << " screen";

        InputFeed::FingerDown(kFinger, at);
        Frames(1);
        FacadeFrame pressed = FacadeFrame::Read();
        Frames(1);
        FacadeFrame holding = FacadeFrame::Read();
        InputFeed::FingerUp(kFinger, at);
        Frames(1);
        FacadeFrame released = FacadeFrame::Read();
        Frames(1);

        const std::string name = row.reads == Reads::Axis ? "" : kButtonNames[static_cast<int>(row.button)];
        switch (row.reads) {
            case Reads::Button:
                EXPECT_EQ(pressed.down, Names({name.c_str()})) << pressed.Text();
                EXPECT_EQ(holding.held, Names({name.c_str()})) << holding.Text();
                EXPECT_TRUE(holding.down.empty()) << holding.Text();
                EXPECT_EQ(released.up, Names({name.c_str()})) << released.Text();
                break;
            case Reads::WentDownOnly:
                EXPECT_EQ(pressed.down, Names({name.c_str()})) << pressed.Text();
                EXPECT_TRUE(holding.held.empty()) << holding.Text();
                EXPECT_TRUE(released.up.empty()) << released.Text();
                break;
            case Reads::HeldOnly:
                EXPECT_TRUE(pressed.down.empty()) << pressed.Text();
                EXPECT_EQ(holding.held, Names({name.c_str()})) << holding.Text();
                EXPECT_TRUE(released.up.empty()) << released.Text();
                break;
            case Reads::Axis:
                EXPECT_TRUE(pressed.down.empty() && holding.held.empty()) << holding.Text();
                EXPECT_EQ(row.axis == A::MoveHorizontal ? holding.horizontal : holding.vertical, row.value)
                    << holding.Text();
                EXPECT_EQ(row.axis == A::MoveHorizontal ? holding.vertical : holding.horizontal, 0.f)
                    << holding.Text();
                break;
        }
        if (row.reads != Reads::Axis) {
            EXPECT_EQ(holding.horizontal, 0.f) << holding.Text();
            EXPECT_EQ(holding.vertical, 0.f) << holding.Text();
        }
        FacadeFrame after = FacadeFrame::Read();
        EXPECT_TRUE(after.down.empty() && after.held.empty() && after.up.empty()) << after.Text();
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedTouchLayout,
                         ::testing::Combine(::testing::ValuesIn(kLevels), ::testing::ValuesIn(kScreens)), CaseName);

}  // namespace

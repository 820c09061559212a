// The shipped level1 played as a player plays it: every page shown on a 16:9 and a 19.5:9 screen
// with its texts and buttons on the screen and big enough to read; the pause, resume, retry and
// menu buttons pressed by a finger at their place on the screen; and a walk up the alley to the
// first objective.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Mathf.h"
#include "engine/input/Input.h"
#include "engine/input/InputFeed.h"
#include "engine/input/InputScript.h"
#include "engine/audio/AudioListener.h"
#include "engine/render/Display.h"
#include "engine/scene/SceneModule.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/UI.h"
#include "game/camera/CamPivotController.h"
#include "game/input/VelInput.h"
#include "game/menu/MenuHolder.h"
#include "game/menu/PreferenceKeys.h"
#include "game/mission/CommonActions.h"
#include "game/mission/GameManagerAndUI.h"
#include "game/player/ThirdPersonController.h"
#include "LevelFixture.h"
#include "support/ShippedGame.h"

using namespace engine;

namespace {

struct ScreenSize {
    const char* name;
    int width, height;  // px
};
// The first entry is also the one screen the walk uses, so reordering them changes that test.
const ScreenSize kScreens[] = {{"Screen1280x720", 1280, 720}, {"Screen2340x1080", 2340, 1080}};
void PrintTo(const ScreenSize& s, std::ostream* os) { *os << s.name; }

// At 50 frames a second the frame counts below turn into seconds by dividing by 50: 30 frames are
// 0.6 s, 400 are 8 s.
constexpr float kStep = 0.02f;  // s per frame: one physics step each
constexpr int kFinger = 3;
constexpr float kSmallestTextPx = 18.f;  // the smallest text a phone held at arm's length shows clearly

// The position is the page number: the names are compared with canvsPages in this order, and the
// same index is passed to DirectSetCanvasPages.
const char* const kPages[] = {"Page0 CutScene",   "Page1 HUD",          "Page2 Pause",
                              "Page3 Results",    "Page4 Failed",       "Page5 Loading",
                              "Page6 Failure Notice", "Page7 Cleared Notice", "Page8 Game Complete"};

class Level1 : public test::SceneFixture, public ::testing::WithParamInterface<ScreenSize> {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        EngineConfig config;
        config.headless = true;
        config.windowWidth = GetParam().width;
        config.windowHeight = GetParam().height;
        config.dataDir = (test::MissionTemp() / "data").string();
        config.options["ads"] = "nofill";  // no advert covers the pages these cases tap
        test::InstallShippedGame(config);
        // A fatal assertion inside a called helper returns from that helper alone, so SetUp has to
        // ask and stop by itself.
        if (HasFatalFailure()) return;
        // These statics outlive a case, so what an earlier one left has to be cleared before the
        // level loads.
        MenuHolder::playrConter = 0;
        MenuHolder::isFromNext = 0;
        InputScript::Stop();
        Input::ResetState();
        EventSystem::Get().Reset();
        EventSystem::Get().SetPointerSource(nullptr);
        VelInput::InputButtons.reset();
        // Cleared between the install and the load, so the clean-load case judges what the level
        // logs and not the install.
        log.Clear();
        ASSERT_TRUE(SceneManager::LoadSceneNow(std::string_view("level1"))) << SceneManager::lastError();
        scene = SceneManager::GetActiveScene();
        Frames(20);
        game = GameManagerAndUI::Instance();
        ASSERT_NE(game, nullptr);
    }
    void TearDown() override {
        VelInput::InputButtons.reset();
        InputScript::Stop();
        Input::ResetState();
        EventSystem::Get().Reset();
        test::UninstallShippedGame(test::MissionTemp());
        SceneFixture::TearDown();
    }

    void Frames(int n) { Step(n, kStep); }
    GameObject* Page(int i) const { return game->canvsPages[i].get(); }
    GameObject* Find(const std::string& path) const { return scene->FindByPath(path); }
    // Gives the index of the one active page, -1 for none and -2 for several: with pages 1 and 2
    // active, found goes from -1 to 1 to -2, and a further active page keeps it at -2.
    int ActivePage() const {
        int found = -1;
        for (int i = 0; i < static_cast<int>(game->canvsPages.size()); ++i)
            if (Page(i) && Page(i)->activeSelf()) found = found == -1 ? i : -2;
        return found;
    }

    // A finger taps the middle of an object as it is drawn on the screen. Pages that ask for an
    // advert first show the advert's loading panel for half a second when online; the finger
    // waits it out as a player does.
    void Tap(const std::string& path) {
        // Thirty frames are 0.6 s, just over that half second; the object is looked up and
        // measured after the wait, as the screen stands when the finger lands.
        Frames(30);
        GameObject* go = Find(path);
        ASSERT_NE(go, nullptr) << path;
        ASSERT_TRUE(go->activeInHierarchy()) << path << " is not on the screen";
        const Vector2 at = RectTransform::Of(go)->GetScreenRect().center();
        InputFeed::FingerDown(kFinger, at);
        // The finger rests for two frames so that a press is seen before the release, and two more
        // let the button's action run.
        Frames(2);
        InputFeed::FingerUp(kFinger, at);
        Frames(2);
    }

    GameManagerAndUI* game = nullptr;
};

std::string ScreenName(const ::testing::TestParamInfo<ScreenSize>& info) { return info.param.name; }

TEST_P(Level1, LoadsCleanWithNinePagesAndThePlayHudUp) {
    EXPECT_TRUE(log.Diagnostics().empty()) << ::testing::PrintToString(log.Diagnostics());
    ASSERT_EQ(game->canvsPages.size(), std::size(kPages));
    for (size_t i = 0; i < std::size(kPages); ++i) {
        ASSERT_TRUE(game->canvsPages[i]) << i;
        EXPECT_EQ(game->canvsPages[i]->name(), kPages[i]);
    }
    EXPECT_EQ(ActivePage(), 1);
    EXPECT_EQ(game->displayTime->text, "09:59");
    EXPECT_TRUE(GameManagerAndUI::mainCam);
    ASSERT_TRUE(game->PlayerCharacter);
    EXPECT_EQ(game->PlayerCharacter->gameObject()->name(), "Brawler0");
    EXPECT_NEAR(game->HealthBar->fillAmount(), 1.f, 1e-3f);
}

TEST_P(Level1, EveryPageFitsTheScreenAndReadsAtPhoneSize) {
    const Rect screen{0, 0, static_cast<float>(GetParam().width), static_cast<float>(GetParam().height)};
    // Half a pixel of slack on each edge keeps float rounding from failing a box that lies flush
    // with the screen.
    auto inside = [&](const Rect& r) {
        return r.x >= screen.x - 0.5f && r.y >= screen.y - 0.5f && r.x + r.width <= screen.width + 0.5f &&
               r.y + r.height <= screen.height + 0.5f;
    };
    for (int p = 0; p < static_cast<int>(std::size(kPages)); ++p) {
        SCOPED_TRACE(kPages[p]);
        game->DirectSetCanvasPages(p);
        Frames(1);
        ASSERT_EQ(ActivePage(), p);
        // Font sizes are in canvas units, and this factor turns them into pixels: size 24 at a
        // scale of 0.75 is 18 px and just passes.
        const float scale = Page(p)->GetComponentInParent<Canvas>()->scaleFactor();
        int texts = 0;
        std::vector<GameObject*> stack{Page(p)};
        while (!stack.empty()) {
            GameObject* go = stack.back();
            stack.pop_back();
            // An inactive object is dropped before its children are pushed, so its whole branch
            // goes unchecked; the rest is walked with a stack instead of recursion.
            if (!go->activeInHierarchy()) continue;
            for (int c = 0; c < go->transform()->childCount(); ++c) stack.push_back(go->transform()->GetChild(c)->gameObject());
            const std::string path = go->transform()->Path();
            // A label without text has nothing to measure, and it doesn't count toward the texts a
            // page must have.
            if (auto* text = go->GetComponent<Text>(); text && !text->text.empty()) {
                ++texts;
                EXPECT_GE(text->fontSize * scale, kSmallestTextPx) << path;
                const Rect r = RectTransform::Of(go)->GetScreenRect();
                EXPECT_TRUE(inside(r)) << path;
                EXPECT_LE(text->PreferredSize(scale).x, RectTransform::Of(go)->rect().width + 1.f)
                    << path << ": \"" << text->text << "\" is wider than its box";
            }
            if (auto* button = go->GetComponent<Button>()) {
                EXPECT_TRUE(inside(RectTransform::Of(go)->GetScreenRect())) << path;
                EXPECT_FALSE(button->onClick.calls.empty()) << path << " does nothing";
                // A thumb covers about 9 mm: at least 48 px on a phone's screen.
                const Rect r = RectTransform::Of(go)->GetScreenRect();
                EXPECT_GE(std::min(r.width, r.height), 48.f) << path;
            }
        }
        if (p != 0) {
            EXPECT_GT(texts, 0) << "a page says what it is";
        }
    }
}

TEST_P(Level1, PauseResumeAndMenuByFinger) {
    // Half volume, so that the resume is seen to restore the player's setting; with 1 it couldn't
    // be told from a plain switch to full.
    PreferenceStore::SetFloat(PreferenceKeys::SoundVolume, 0.5f);
    AudioListener::volume = 0.5f;
    Tap("GameManager/HUD Canvas/Page1 HUD/PauseButton");
    EXPECT_EQ(ActivePage(), 2);
    EXPECT_FLOAT_EQ(AudioListener::volume, 0.f);
    EXPECT_FALSE(Find("Enemies")->activeSelf());
    const std::string countdown = game->displayTime->text;
    // 2.4 s would move a clock of whole seconds if it still ran; likewise the 1.2 s after the
    // resume are enough to change it.
    Frames(120);
    EXPECT_EQ(game->displayTime->text, countdown) << "the countdown stands while paused";
    Tap("GameManager/HUD Canvas/Page2 Pause/Panel/ResumeButton");
    EXPECT_EQ(ActivePage(), 1);
    EXPECT_FLOAT_EQ(AudioListener::volume, 0.5f);
    Frames(60);
    EXPECT_NE(game->displayTime->text, countdown) << "and runs again after the resume";

    Tap("GameManager/HUD Canvas/Page1 HUD/PauseButton");
    Tap("GameManager/HUD Canvas/Page2 Pause/Panel/MenuButton");
    EXPECT_EQ(ActivePage(), 5);
    Frames(100);
    // Asked of the SceneManager, because the fixture's scene still refers to the level that has
    // been unloaded.
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "front_panel");
    EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex(), 0);
    EXPECT_EQ(MenuHolder::isFromNext, 0);
}

TEST_P(Level1, RetryFromThePausePageLoadsTheLevelAfresh) {
    Tap("GameManager/HUD Canvas/Page1 HUD/PauseButton");
    Tap("GameManager/HUD Canvas/Page2 Pause/Panel/RetryButton");
    EXPECT_EQ(ActivePage(), 5);
    // A Ref turns false once its object is destroyed, which proves that the old level is gone; a
    // search by name would find the new GameManager.
    Ref<GameObject> before(Find("GameManager"));
    Frames(50);
    EXPECT_FALSE(before) << "a new copy of the level";
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "level1");
    Frames(2);
    // The pointer from SetUp belongs to the destroyed level, and ActivePage reads through it.
    game = GameManagerAndUI::Instance();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(ActivePage(), 1);
    EXPECT_EQ(GameManagerAndUI::isTimer, 1);
}

// One walk is enough: the pages are checked on both screens.
using Level1Walk = Level1;

TEST_P(Level1Walk, UpTheAlleyToTheFirstObjective) {
    // A known balance, so that the last check shows the first objective pays nothing.
    PreferenceStore::SetInt(PreferenceKeys::Sikka, 100);
    ThirdPersonController* player = game->PlayerCharacter.get();
    auto* rig = FindObjectOfType<CamPivotController>();
    // The first objective is on after the level's eight-second opening.
    Frames(400);
    ASSERT_EQ(CommonActions::objConter, 1);
    GameObject* first = CommonActions::Instance()->allObjectives[1].get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->tag(), "Objective");
    const Vector3 target = first->transform()->position();
    bool reached = false;
    // The stick pushed toward the target, in the camera's frame, as a player steers, with the
    // run button held.
    InputFeed::VirtualButtonDown("Run");
    // At most 1000 frames, 20 s of walking, so a blocked player ends the test with a position
    // instead of hanging it.
    for (int frame = 0; frame < 50 * 20 && !reached; ++frame) {
        const Vector3 at = player->transform()->position();
        // Height is left out, so a target above or below doesn't weaken the push; normalized then
        // makes it a full one.
        Vector3 to(target.x - at.x, 0, target.z - at.z);
        to = to.normalized();
        const float yaw = rig->transform()->eulerAngles().y * Mathf::Deg2Rad;
        // Turns the world direction by the camera's yaw into stick axes. With the camera facing +x
        // (yaw 90) and the target toward +x, Horizontal is cos 90 = 0 and Vertical is sin 90 = 1:
        // straight ahead. The yaw is read again in each frame, since the camera may turn on the
        // way.
        InputFeed::VirtualAxis("Horizontal", to.x * std::cos(yaw) - to.z * std::sin(yaw));
        InputFeed::VirtualAxis("Vertical", to.x * std::sin(yaw) + to.z * std::cos(yaw));
        Frames(1);
        reached = CommonActions::objConter == 2;
    }
    // Released before the fatal check below, which could otherwise leave the test with them held.
    InputFeed::VirtualAxis("Horizontal", 0);
    InputFeed::VirtualAxis("Vertical", 0);
    InputFeed::VirtualButtonUp("Run");
    ASSERT_TRUE(reached) << "the player stopped at (" << player->transform()->position().x << ", "
                         << player->transform()->position().z << ")";
    EXPECT_EQ(first->tag(), "Untagged");
    EXPECT_EQ(ActivePage(), 1) << "the first checkpoint clear comes with the third objective";
    EXPECT_EQ(PreferenceStore::GetInt(PreferenceKeys::Sikka), 100);
}

INSTANTIATE_TEST_SUITE_P(Screens, Level1, ::testing::ValuesIn(kScreens), ScreenName);
INSTANTIATE_TEST_SUITE_P(Screens, Level1Walk, ::testing::Values(kScreens[0]), ScreenName);

}  // namespace

// The level manager on a small level: countdown text and time-out, death, the page table with
// its side effects, pause and resume, the level clear and its coins, the character and gun
// wake-up, the loading bar's destination, and missing scene references.
#include <gtest/gtest.h>

#include <cmath>

#include "LevelFixture.h"
#include "engine/platform/Screen.h"
#include "engine/render/QualitySettings.h"

using namespace engine;
using test::LevelFixture;

namespace {

using Store = PreferenceStore;

// Fractions of a second are dropped, not rounded: 599.5 gives 599 whole seconds, 9 * 60 + 59, so
// "09:59". Minutes never roll over into hours, so 6000 s reads "100:00", and a negative time is
// held at "00:00".
TEST(CountdownText, WholeMinutesAndSecondsTwoDigitsEach) {
    const struct {
        float seconds;
        const char* text;
    } rows[] = {
        {0.f, "00:00"},    {59.f, "00:59"},   {59.9f, "00:59"},   {60.f, "01:00"},    {61.f, "01:01"},
        {125.f, "02:05"},  {599.5f, "09:59"}, {3600.f, "60:00"},  {6000.f, "100:00"}, {-3.f, "00:00"},
    };
    for (const auto& row : rows) EXPECT_EQ(GameManagerAndUI::FormatCountdown(row.seconds), row.text) << row.seconds;
}

using LevelManager = LevelFixture;

TEST_F(LevelManager, StartLoadsTheStoredSettingsAndResetsTheLevelCounters) {
    // The stored values differ from 1 and from each other, so a slider that read the wrong key or
    // kept its own value would show up below.
    Store::SetFloat(PreferenceKeys::TouchSenstivity, 0.8f);
    Store::SetFloat(PreferenceKeys::AimCamSenstivity, 0.3f);
    Store::SetFloat(PreferenceKeys::SoundVolume, 0.6f);
    Store::SetInt(PreferenceKeys::GraphicsQuality, 1);
    // Static members outlive a scene, so each one is first set to the opposite of a fresh level's
    // value. The checks below then pass only if starting the level really resets them.
    GameManagerAndUI::activtyPrfrmContr = 4;
    GameManagerAndUI::isPlayerDead = 1;
    GameManagerAndUI::isTimer = 0;
    GameManagerAndUI::loadingConter = 1;
    ASSERT_TRUE(LoadLevel(125.5f));
    Step();
    EXPECT_FLOAT_EQ(game->touchSenstivity->value(), 0.8f);
    EXPECT_FLOAT_EQ(game->aimCamSenstivity->value(), 0.3f);
    EXPECT_FLOAT_EQ(game->SoundSlider->value(), 0.6f);
    EXPECT_FLOAT_EQ(AudioListener::volume, 0.6f);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    EXPECT_EQ(Screen::sleepTimeout(), Screen::NeverSleep);
    EXPECT_EQ(GameManagerAndUI::activtyPrfrmContr, 0);
    EXPECT_EQ(GameManagerAndUI::isPlayerDead, 0);
    EXPECT_EQ(GameManagerAndUI::isTimer, 1);
    EXPECT_EQ(GameManagerAndUI::loadingConter, 0);
    EXPECT_FLOAT_EQ(game->loadingBar->fillAmount(), 0.f);
    // The rig's children: the view camera and its rest pose.
    EXPECT_EQ(GameManagerAndUI::mainCam.get(), Object("Rig/View")->GetComponent<Camera>());
    EXPECT_EQ(GameManagerAndUI::camReset.get(), Object("Rig/Rest")->transform());
    EXPECT_EQ(GameManagerAndUI::mainPlayer.get(), Object("Player0"));
    // The level began with 125.5 s. One step takes off about a sixtieth of a second, and the spare
    // half second keeps the whole-second part at 125, that is 2 minutes and 5 seconds.
    EXPECT_EQ(game->displayTime->text, "02:05");
    // The streamed part is evaluated only when the expectation fails, so front() is never called
    // on an empty list.
    EXPECT_TRUE(log.Diagnostics().empty()) << log.Diagnostics().front();
}

// Each setting falls back on its own: the stored aim value wins over its slider, while the two
// missing ones take the slider's value and write it back to the store.
TEST_F(LevelManager, BeforeAnySettingIsStoredTheLevelsSlidersStandInAndAreStored) {
    Store::SetFloat(PreferenceKeys::AimCamSenstivity, 0.9f);  // only this one was ever stored
    ASSERT_TRUE(LoadLevel());
    Step();
    EXPECT_FLOAT_EQ(game->touchSenstivity->value(), 0.5f);
    EXPECT_FLOAT_EQ(Store::GetFloat(PreferenceKeys::TouchSenstivity), 0.5f);
    EXPECT_FLOAT_EQ(game->aimCamSenstivity->value(), 0.9f);
    EXPECT_FLOAT_EQ(game->SoundSlider->value(), 1.f);
    EXPECT_FLOAT_EQ(Store::GetFloat(PreferenceKeys::SoundVolume), 1.f);
    EXPECT_FLOAT_EQ(AudioListener::volume, 1.f);
    // A stored silence is the player's choice and stays.
    Store::SetFloat(PreferenceKeys::SoundVolume, 0.f);
    // The store keeps its contents across this second load. A fallback that tested for zero
    // instead of for a missing key would bring the volume back to 1 here.
    ASSERT_TRUE(LoadLevel());
    Step();
    EXPECT_FLOAT_EQ(game->SoundSlider->value(), 0.f);
    EXPECT_FLOAT_EQ(AudioListener::volume, 0.f);
}

TEST_F(LevelManager, TimeOutShowsTheNoticeThenTheFailedPageOnce) {
    ASSERT_TRUE(LoadLevel(0.5f));
    std::vector<int> shown;  // every page change, in order
    int last = ActivePage();
    // Twelve seconds of frames. The notice is due at 0.5 s and the failed page at about 4.5 s,
    // which leaves over seven seconds in which a repeated page change would be recorded.
    for (int frame = 0; frame < 60 * 12; ++frame) {
        Step();
        if (ActivePage() != last) shown.push_back(last = ActivePage());
        // Two seconds in, the time has long run out but the failed page is not up yet: the
        // countdown must rest at exactly zero, not run on below it.
        if (frame == 60 * 2) {
            EXPECT_EQ(game->displayTime->text, "00:00");
            EXPECT_FLOAT_EQ(game->countTimer, 0.f);
            EXPECT_EQ(GameManagerAndUI::isTimer, 0);
        }
    }
    EXPECT_EQ(shown, (std::vector<int>{6, 4}));
    EXPECT_FALSE(Active("Enemies"));
}

TEST_F(LevelManager, NoticeComesAtZeroAndTheFailedPageFourSecondsLater) {
    ASSERT_TRUE(LoadLevel(1.f));
    const double notice = StepUntilPage(6, 3);
    // Two frames of tolerance, because the countdown is a sum of float steps and may cross zero a
    // frame early or late.
    EXPECT_NEAR(notice, 1.0, 2.0 / 60.0);
    // This wait is counted from the notice, not from the level's start, hence 4 and not 5.
    const double failed = StepUntilPage(4, 6);
    EXPECT_NEAR(failed, 4.0, 2.0 / 60.0);
}

TEST_F(LevelManager, DeathLeadsToTheFailedPageOnceAndOnlyWhenTheLevelAsksForIt) {
    for (bool hiddenAllUiWhenDie : {true, false}) {
        SCOPED_TRACE(hiddenAllUiWhenDie);
        ASSERT_TRUE(LoadLevel());
        game->HiddenAllUiWhenDie = hiddenAllUiWhenDie;
        Step();
        Player()->IsDead = true;
        int changes = 0, last = ActivePage();
        // Stays at -1 if the failed page never comes, which is far enough from 3.0 to fail the
        // check below.
        double failedAt = -1;
        // Counting starts at 1 so that frame / 60.0 is the time already stepped when the page is
        // read: frame 180 is 3.0 s after death. The remaining five seconds would expose a second
        // change.
        for (int frame = 1; frame <= 60 * 8; ++frame) {
            Step();
            if (ActivePage() != last) {
                ++changes;
                last = ActivePage();
                if (last == 4) failedAt = frame / 60.0;
            }
        }
        if (hiddenAllUiWhenDie) {
            EXPECT_EQ(changes, 1);
            EXPECT_NEAR(failedAt, 3.0, 2.0 / 60.0);
            EXPECT_EQ(GameManagerAndUI::isPlayerDead, 1);
        } else {
            EXPECT_EQ(changes, 0);
            EXPECT_EQ(ActivePage(), 1);
        }
    }
}

// The pages fall into three groups. 0, 1, 6, 7 and 8 leave the level running; 2, 3 and 4 stop
// enemies, timer, tag check and slow motion; 5 stops only enemies and timer and starts the loading
// bar. The native advert goes with pages 2 to 5.
TEST_F(LevelManager, EachPageChangeShowsOnePageAndAppliesItsSideEffects) {
    const struct {
        int page;
        bool enemies, timer, tagCheck, slowmotion, loading, native;
    } rows[] = {
        {0, true, true, true, true, false, false},   {1, true, true, true, true, false, false},
        {2, false, false, false, false, false, true}, {3, false, false, false, false, false, true},
        {4, false, false, false, false, false, true}, {5, false, false, true, true, true, true},
        {6, true, true, true, true, false, false},   {7, true, true, true, true, false, false},
        {8, true, true, true, true, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.page);
        // A fresh level for each row, so that the effects of one page cannot pass for those of the
        // next.
        ASSERT_TRUE(LoadLevel());
        Object("Rig")->GetComponent<CamPivotController>()->SetEnabled(true);
        Step();
        // Set after the step, and to a value other than 1, so that page 1 restoring the scale can
        // be told from a page that leaves it alone.
        Time::SetTimeScale(0.5f);  // slow motion in progress
        game->DirectSetCanvasPages(row.page);
        EXPECT_EQ(ActivePage(), row.page);
        EXPECT_EQ(GameManagerAndUI::pagesConter, row.page);
        EXPECT_EQ(Active("Enemies"), row.enemies);
        EXPECT_EQ(GameManagerAndUI::isTimer, row.timer ? 1 : 0);
        EXPECT_EQ(GameManagerAndUI::isEnmyTagChek, row.tagCheck ? 1 : 0);
        EXPECT_EQ(Rig()->EnableSlowmotion, row.slowmotion);
        EXPECT_EQ(GameManagerAndUI::loadingConter, row.loading ? 1 : 0);
        EXPECT_EQ(Active("HUD/Native"), row.native);
        // Only the play page's resume owns the time scale; a pause leaves it where it was.
        EXPECT_FLOAT_EQ(Time::timeScale(), row.page == 1 ? 1.f : 0.5f);
        Object("Rig")->GetComponent<CamPivotController>()->SetEnabled(false);
    }
}

TEST_F(LevelManager, ThePlayPageHidesTheNativeAdvertAtItsNextCheck) {
    ASSERT_TRUE(LoadLevel());
    Step();
    game->DirectSetCanvasPages(2);
    ASSERT_TRUE(Active("HUD/Native"));
    game->DirectSetCanvasPages(1);
    // No frame is stepped in between: the advert is already gone when the call returns.
    EXPECT_FALSE(Active("HUD/Native"));
    // A page that carries the advert, shown between two checks, keeps it.
    game->DirectSetCanvasPages(3);
    // Ninety frames are 1.5 s, time for a check left over from the play page to come round and
    // wrongly hide the advert.
    Step(90);
    EXPECT_TRUE(Active("HUD/Native"));
}

TEST_F(LevelManager, PauseSilencesAndResumeBringsBackTheStoredVolume) {
    Store::SetFloat(PreferenceKeys::SoundVolume, 0.4f);
    ASSERT_TRUE(LoadLevel());
    Step();
    ASSERT_FLOAT_EQ(AudioListener::volume, 0.4f);
    game->DirectSetCanvasPages(2);
    EXPECT_FLOAT_EQ(AudioListener::volume, 0.f);
    // The player moves the volume slider on the pause page: that is the setting from now on.
    game->SoundSlider->SetValue(0.7f);
    // Moving the slider writes to the store at once, without a frame in between.
    EXPECT_FLOAT_EQ(Store::GetFloat(PreferenceKeys::SoundVolume), 0.7f);
    // Pausing again after the slider moved silences the sound once more, so the 0.7 below has to
    // be brought back by the resume and cannot be a leftover of the slider.
    game->DirectSetCanvasPages(2);
    game->DirectSetCanvasPages(1);
    EXPECT_FLOAT_EQ(AudioListener::volume, 0.7f);
    EXPECT_EQ(ActivePage(), 1);
    EXPECT_TRUE(Active("Enemies"));
}

TEST_F(LevelManager, ResumeShowsThePlayerMeshesAgain) {
    ASSERT_TRUE(LoadLevel());
    auto* mesh = Object("Player0")->AddComponent<SkinnedMeshRenderer>();
    game->playerMeshes = {mesh};
    Step();
    game->SetPlayerMeshesON_OFF(0);
    EXPECT_FALSE(mesh->enabled());
    game->DirectSetCanvasPages(1);
    EXPECT_TRUE(mesh->enabled());
}

TEST_F(LevelManager, ClearingPaysFiftyCoinsShowsTheNoticeAndTheResultsTwoSecondsLater) {
    Store::SetInt(PreferenceKeys::Sikka, 100);
    ASSERT_TRUE(LoadLevel());
    Step();
    game->LevelIsClearNow();
    // Coins and notice are both there before any frame runs; only the results page waits.
    EXPECT_EQ(Store::GetInt(PreferenceKeys::Sikka), 150);
    EXPECT_EQ(ActivePage(), 7);
    EXPECT_NEAR(StepUntilPage(3, 4), 2.0, 2.0 / 60.0);
    EXPECT_FALSE(Active("Enemies"));
    EXPECT_EQ(GameManagerAndUI::isTimer, 0);
    // Ten more seconds, during which the delayed steps of the clear must not pay again.
    Step(600);
    EXPECT_EQ(Store::GetInt(PreferenceKeys::Sikka), 150) << "one clear pays once";
    // Each clear pays: the checkpoint and the objective chain may both call it.
    game->LevelIsClearNow();
    EXPECT_EQ(Store::GetInt(PreferenceKeys::Sikka), 200);
}

TEST_F(LevelManager, ClearedCoinsAreInTheStoreFileAfterItIsReopened) {
    std::filesystem::path dir = test::MissionTemp() / "store";
    // Removes what an earlier run may have left, so the count starts from the 20 coins set below.
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(Store::Open(dir));
    Store::SetInt(PreferenceKeys::Sikka, 20);
    ASSERT_TRUE(LoadLevel());
    Step();
    game->LevelIsClearNow();
    Step();  // the frame's end writes what changed
    Store::Close();
    // Reopening the folder makes the store read its file, so 20 + 50 = 70 proves the coins were
    // written and not merely held in memory.
    ASSERT_TRUE(Store::Open(dir));
    EXPECT_EQ(Store::GetInt(PreferenceKeys::Sikka), 70);
    Store::Close();
}

TEST_F(LevelManager, TheChosenCharacterPlaysOnlyWhenItIsOwned) {
    const struct {
        const char* what;
        int chosen;
        bool bought;
        int plays;
        bool warns;
    } rows[] = {
        {"character 0 is always owned", 0, false, 0, false},
        {"a bought character plays", 2, true, 2, false},
        {"a locked character falls back to 0", 1, false, 0, true},
        {"an index the level has no player for falls back to 0", 7, true, 0, true},
        {"a negative index falls back to 0", -1, true, 0, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Drops the purchases of the row before; character 2, for one, would otherwise stay
        // bought.
        Store::DeleteAll();
        MenuHolder::playrConter = row.chosen;
        // The rows with index 7 and -1 are marked as bought on purpose: ownership cannot turn them
        // down, so only the range check can.
        if (row.bought) Store::SetInt(PreferenceKeys::PlayerBought(row.chosen), 1);
        log.Clear();
        ASSERT_TRUE(LoadLevel());
        // No step comes before this: the character is already chosen when the load returns, and
        // exactly one of the three is active.
        for (int j = 0; j < 3; ++j) EXPECT_EQ(Active("Player" + std::to_string(j)), j == row.plays) << j;
        EXPECT_EQ(Rig()->PlayerTarget->gameObject(), Object("Player" + std::to_string(row.plays)));
        EXPECT_EQ(log.HasDiagnosticContaining("character 0 plays"), row.warns);
    }
}

TEST_F(LevelManager, GunsAreInTheLevelExactlyWhenBought) {
    Store::SetInt(PreferenceKeys::WeaponBought(3), 1);
    // Gun 1 has a stored 0 and gun 2 has no entry at all; both count as not owned.
    Store::SetInt(PreferenceKeys::WeaponBought(1), 0);
    Store::SetInt(PreferenceKeys::WeaponBought(4), 2);  // only 1 means owned
    ASSERT_TRUE(LoadLevel());
    EXPECT_TRUE(Active("Guns/G0")) << "gun 0 is always owned";
    EXPECT_FALSE(Active("Guns/G1"));
    EXPECT_FALSE(Active("Guns/G2"));
    EXPECT_TRUE(Active("Guns/G3"));
    EXPECT_FALSE(Active("Guns/G4"));
}

TEST_F(LevelManager, AFullLoadingBarLoadsTheSceneItWasToldTo) {
    const struct {
        const char* what;
        int counter;
        int frames;  // to fill the bar
        const char* scene;
        int isFromNext;
    } rows[] = {
        {"menu", 0, 100, "mission_menu", 0},
        {"this level again", 1, 50, "mission_level", 0},
        {"menu on its level page", 2, 100, "mission_menu", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Starts from the opposite of the expected value, so the check after the load proves that
        // it was written.
        MenuHolder::isFromNext = 1 - row.isFromNext;
        ASSERT_TRUE(LoadLevel());
        Step();
        // The scene's button: where to go, then the loading page.
        game->PassLoadingSwitchCounter(row.counter);
        game->DirectSetCanvasPages(5);
        // Stops two frames short of full, at 98 or 48 frames, where the level must still be
        // running; the next two frames complete the bar and change the scene.
        Step(row.frames - 2);
        EXPECT_EQ(SceneManager::GetActiveScene()->name(), "mission_level");
        EXPECT_LT(game->loadingBar->fillAmount(), 1.f);
        Step(2);
        EXPECT_EQ(SceneManager::GetActiveScene()->name(), row.scene);
        // Reloading the level makes no promise about this flag, so that row's entry only sets the
        // starting value.
        if (row.counter != 1) {
            EXPECT_EQ(MenuHolder::isFromNext, row.isFromNext);
        }
        // Page 5 had set this to 1. For the level that loads itself the scene name is the same
        // before and after, so the return to 0 is what shows that the loading ended.
        EXPECT_EQ(GameManagerAndUI::loadingConter, 0);
    }
}

TEST_F(LevelManager, AnAdvertIsAskedForBehindTheLoadingPanelWhenOnline) {
    ASSERT_TRUE(LoadLevel());
    int interstitials = 0, rewarded = 0;
    game->intAdBtn->onClick.AddListener([&] { ++interstitials; });
    game->rewIntAdBtn->onClick.AddListener([&] { ++rewarded; });
    Step();
    // The override makes the result independent of the network of the machine that runs the test.
    Reachability::SetOverride(NetworkReachability::ReachableViaLocalAreaNetwork);
    game->DirectSetCanvasPages(3);  // results: the rewarded interstitial
    EXPECT_TRUE(Active("HUD/AdLoading"));
    EXPECT_EQ(rewarded, 0);
    // When online the request waits behind the panel: nothing is asked for at first, and within 33
    // frames, 0.55 s, the panel has gone and the button has been invoked once.
    Step(33);
    EXPECT_FALSE(Active("HUD/AdLoading"));
    EXPECT_EQ(rewarded, 1);
    Reachability::SetOverride(NetworkReachability::NotReachable);
    game->DirectSetCanvasPages(4);  // failed: the interstitial, at once when offline
    EXPECT_FALSE(Active("HUD/AdLoading"));
    EXPECT_EQ(interstitials, 1);
}

TEST_F(LevelManager, MissingReferencesSkipTheirStepWithOneWarningEach) {
    ASSERT_TRUE(LoadLevel());
    game->displayTime = nullptr;
    game->HealthBar = nullptr;
    // Leaves pages 0 to 4, so index 7 lies outside the list, while the entry emptied next is
    // inside it but null. Both cases must be survived and reported.
    game->canvsPages.resize(5);
    game->canvsPages[2] = nullptr;
    Step(30);
    game->DirectSetCanvasPages(7);  // past the list: every page goes
    // The same page a second time: the warning must not be repeated, just as the missing text and
    // health bar warn once over many frames.
    game->DirectSetCanvasPages(7);
    EXPECT_EQ(ActivePage(), -1);
    game->DirectSetCanvasPages(2);  // an empty entry
    game->DirectSetCanvasPages(1);
    EXPECT_EQ(ActivePage(), 1);
    Step(30);
    auto count = [&](const std::string& needle) {
        int n = 0;
        // The comparison yields 0 or 1, so this adds one for each message that contains the text.
        for (const auto& d : log.Diagnostics()) n += d.find(needle) != std::string::npos;
        return n;
    };
    EXPECT_EQ(count("GameManagerAndUI.displayTime is empty"), 1);
    EXPECT_EQ(count("GameManagerAndUI.HealthBar is empty"), 1);
    EXPECT_EQ(count("GameManagerAndUI.canvsPages[7] is empty"), 1);
    EXPECT_EQ(count("GameManagerAndUI.canvsPages[2] is empty"), 1);
    // Four in total, one for each missing reference, so nothing else was reported along the way.
    EXPECT_EQ(log.Diagnostics().size(), 4u) << ::testing::PrintToString(log.Diagnostics());
}

}  // namespace

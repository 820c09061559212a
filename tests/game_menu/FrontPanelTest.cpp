// The shipped front panel: its first start, the switches, the logo once per run with its
// app-open advert, the way on to the menu; and the render-resolution scale.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "game/ads/MyOnAppOpenAd.h"
#include "game/menu/PixelQualityScale.h"
#include "MenuFixture.h"

using namespace engine;
using namespace test;
namespace K = PreferenceKeys;

namespace {
// Scene paths as Find and Tap take them; both end in a slash so that a child's name can be added
// straight on.
const std::string kTitle = "Main Canvas/Screen0 Title/";
const std::string kSettings = "Main Canvas/Screen1 Settings/Panel/";
}  // namespace

class FrontPanel : public ShippedMenus {
protected:
    Menu* Panel() const { return FindObjectOfType<Menu>(); }
    // Holds for the shipped order of settingBtns, where the two buttons of a switch sit side by
    // side. With all three switches on the even entries are pressable, with all three off the odd
    // ones.
    bool Pressable(int i) const { return Panel()->settingBtns[static_cast<size_t>(i)]->interactable; }
    // The logo plays 3 s with its app-open advert, which the player closes; by then the title
    // has faded out and back in (1 s each).
    void PastTheLogo() {
        // 192 frames, a little over the 3 s logo. A failed assertion here ends only this helper,
        // not the test that called it.
        Seconds(3.2f);
        ASSERT_TRUE(Shown("Advert Overlay/Panel"));
        Tap("Advert Overlay/Panel/Close");
    }
};

TEST_F(FrontPanel, AFirstStartSwitchesEverythingOnAndRecordsTheScreen) {
    // Quality 2 and volume 0.3 differ from the values expected below, so the checks pass only if
    // the first start really applies its own.
    QualitySettings::SetQualityLevel(2, true);
    AudioListener::volume = 0.3f;
    LoadFrontPanel();
    EXPECT_EQ(PreferenceStore::GetInt(K::Initialization), 1);
    for (const char* key : {K::Sounds, K::Graphics, K::Shadows}) EXPECT_EQ(PreferenceStore::GetInt(key), 1) << key;
    ASSERT_EQ(Panel()->settingBtns.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Pressable(i), i % 2 == 0) << i;
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    EXPECT_FLOAT_EQ(AudioListener::volume, 1.f);
    // The fixture's window is 1280 by 720, and a first start stores that as the native size.
    EXPECT_EQ(PreferenceStore::GetInt(K::ScreenResolutionWidth), 1280);
    EXPECT_EQ(PreferenceStore::GetInt(K::ScreenResolutionHeight), 720);
    // The whole list is compared, so a second line from the game would fail too. The text has no
    // space between the width and "Height".
    EXPECT_EQ(log.Game(), std::vector<std::string>{"Resolution: Width: 1280Height: 720"});
}

TEST_F(FrontPanel, TheSwitchesAreStoredAppliedAtOnceAndAtTheNextStart) {
    LoadFrontPanel();
    PastTheLogo();
    Tap(kTitle + "Settings");
    // The title needs 1 s to fade out and the settings 1 s to fade in; the extra 0.1 s keeps the
    // tap clear of the end of the fade.
    Seconds(2.1f);
    Tap(kSettings + "Sounds/Off");
    EXPECT_FLOAT_EQ(AudioListener::volume, 0.f);
    Tap(kSettings + "Graphics/Off");
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    Tap(kSettings + "Shadows/Off");
    EXPECT_EQ(PreferenceStore::GetInt(K::Sounds), 0);
    EXPECT_EQ(PreferenceStore::GetInt(K::Graphics), 0);
    EXPECT_EQ(PreferenceStore::GetInt(K::Shadows), 0);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Pressable(i), i % 2 == 1) << i;

    // Volume and quality are moved away from the stored choice, so the second load has to bring
    // them back from the store. No logo is waited for, since it has already played in this run.
    AudioListener::volume = 1.f;
    QualitySettings::SetQualityLevel(2, true);
    LoadFrontPanel();
    EXPECT_FLOAT_EQ(AudioListener::volume, 0.f);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Pressable(i), i % 2 == 1) << i;
}

TEST_F(FrontPanel, TheMenuVolumeSliderWinsOverTheSoundSwitchWhenMovedLater) {
    // This first load uses up the first start, which writes 1 to all three switches. Without it
    // the 0 stored next would be overwritten by the second load.
    LoadFrontPanel();
    PreferenceStore::SetInt(K::Sounds, 0);
    LoadFrontPanel();
    EXPECT_FLOAT_EQ(AudioListener::volume, 0.f);
    LoadMenu();
    Find(kMenu + "Page4 Settings/Panel/Volume/Slider")->GetComponent<Slider>()->SetValue(0.6f);
    EXPECT_FLOAT_EQ(AudioListener::volume, 0.6f);
}

TEST_F(FrontPanel, PlayFadesToTheLoadingScreenAsksForAnInterstitialAndLoadsTheMenuThreeSecondsLater) {
    LoadFrontPanel();
    PastTheLogo();
    // Drops the logo's app-open advert from the service, so the advert found further down can only
    // come from Play.
    AdService::ResetForTests();
    Tap(kTitle + "Play");
    Seconds(1.f);
    // Entry 3 of allScreens is the loading screen and entry 0 the title.
    CanvasGroup* loading = Panel()->allScreens[3].get();
    EXPECT_FALSE(Panel()->allScreens[0]->gameObject()->activeSelf());
    EXPECT_TRUE(loading->gameObject()->activeSelf());
    // About 2.05 s after the tap both one-second fades are over, so the loading screen is opaque
    // and the panel announcing the advert is up.
    Seconds(1.05f);
    EXPECT_FLOAT_EQ(loading->alpha, 1.f);
    EXPECT_TRUE(Shown("Advert Canvas/Ad Loading"));
    // At about 2.85 s the panel has given way to the interstitial.
    Seconds(0.8f);
    EXPECT_FALSE(Shown("Advert Canvas/Ad Loading"));
    ASSERT_TRUE(AdService::isShowing());
    EXPECT_EQ(AdService::current()->kind, AdKind::Interstitial);
    // At about 4.75 s some 2.75 s of the 3 s wait have passed. An even fill would stand near 0.92,
    // so 0.85 leaves room for a few frames.
    Seconds(1.9f);
    EXPECT_EQ(ActiveScene(), "front_panel");
    EXPECT_GT(Panel()->loadingImage->fillAmount(), 0.85f);
    // At about 5.15 s the 2 s of fading and the 3 s of waiting are both over. The interstitial is
    // never closed here, so the scene change does not wait for the player.
    Seconds(0.4f);
    EXPECT_EQ(ActiveScene(), "main_menu");
}

TEST_F(FrontPanel, TheLogoAndItsAppOpenAdvertComeOncePerRunAlsoAfterAKilledRun) {
    // The last run was killed: its "shown" key was never cleared.
    PreferenceStore::SetInt(K::AppOpenAd, 1);
    LoadFrontPanel();
    ASSERT_NE(Find("Logo Canvas"), nullptr) << "a new run shows the logo whatever the key says";
    EXPECT_FALSE(Find("Main Canvas")->activeSelf());
    EXPECT_EQ(PreferenceStore::GetInt(K::AppOpenAd), 1);
    Seconds(1.6f);
    ASSERT_TRUE(AdService::isShowing());
    EXPECT_EQ(AdService::current()->kind, AdKind::AppOpen);
    // 3.1 s in all, just past the end of the logo. The test does not close the advert, so the
    // title must appear without that.
    Seconds(1.5f);
    EXPECT_EQ(Find("Logo Canvas"), nullptr);
    EXPECT_TRUE(Find("Main Canvas")->activeSelf());

    // Sets the request count back to zero, so the check at the end counts the second visit alone.
    AdService::ResetForTests();
    LoadFrontPanel();
    EXPECT_EQ(Find("Logo Canvas"), nullptr) << "the second visit in a run skips the logo";
    EXPECT_TRUE(Find("Main Canvas")->activeSelf());
    // Longer than the 1.6 s within which the first visit had its advert up, so a late request
    // would be caught as well.
    Seconds(2.f);
    EXPECT_EQ(AdService::requests(), 0);
}

TEST_F(FrontPanel, AResumeBringsTheAppOpenAdvertOneSecondLaterUnlessTheAmmunitionRewardWasPaid) {
    LoadMenu();
    AdService::ResetForTests();
    PlatformEvents::Signal(WindowSignal::EnterBackground);
    EXPECT_EQ(PreferenceStore::GetInt(K::AppOpenAdSetting), 1);
    EXPECT_EQ(PreferenceStore::GetInt(K::IsRewarded), 0);
    PlatformEvents::Signal(WindowSignal::EnterForeground);
    Seconds(0.9f);
    EXPECT_FALSE(AdService::isShowing());
    // 0.9 s was too early and 1.1 s is enough, which brackets the one-second delay.
    Seconds(0.2f);
    ASSERT_TRUE(AdService::isShowing());
    EXPECT_EQ(AdService::current()->kind, AdKind::AppOpen);
    AdService::Close();

    PlatformEvents::Signal(WindowSignal::EnterBackground);
    PreferenceStore::SetInt(K::IsRewarded, 1);  // the rewarded video paid while the game was away
    PlatformEvents::Signal(WindowSignal::EnterForeground);
    // Well past the one-second delay, so a missing advert means it was held back, not that it is
    // late.
    Seconds(1.5f);
    EXPECT_FALSE(AdService::isShowing());

    // A clean close clears the logo's key.
    SceneManager::UnloadAll();
    LoadMenu();
    // Written after the load, so that only the quit can account for the 0 read below.
    PreferenceStore::SetInt(K::AppOpenAd, 1);
    FrameLoop::ApplicationQuit();
    EXPECT_EQ(PreferenceStore::GetInt(K::AppOpenAd), 0);
}

// The render-resolution scale on a small scene of its own, with the screen the fixture's.
struct ScaleCase {
    const char* name;
    int storedWidth, storedHeight;  // 0: the key is absent
    // Divides the native size: 2400 by 1080 at 1.5 gives 1600 by 720. Zero and negative values are
    // expected to act as 1 and to warn.
    float quality;
    int width, height;              // the resolution set
    bool warns;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ScaleCase. Failures then print the row's name instead of its raw bytes.
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

// The rows cover a stored size, absent keys, a half-stored pair, rounding and bad divisors. In the
// rounding row 1001 / 2 = 500.5 becomes 500 and 501 / 2 = 250.5 becomes 250.
const ScaleCase kScales[] = {
    {"StoredPhoneAtOneAndAHalf", 2400, 1080, 1.5f, 1600, 720, false},
    {"FirstStartRecordsTheScreen", 0, 0, 2.f, 640, 360, false},
    {"OnlyTheWidthStoredRecordsBothAfresh", 2400, 0, 1.f, 1280, 720, false},
    {"TruncatedTowardZero", 1001, 501, 2.f, 500, 250, false},
    {"ZeroIsTreatedAsOne", 2400, 1080, 0.f, 2400, 1080, true},
    {"NegativeIsTreatedAsOne", 2400, 1080, -3.f, 2400, 1080, true},
};

// ShippedMenus is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class ResolutionScale : public ShippedMenus, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(ResolutionScale, SetsTheDividedNativeResolutionAndLogsIt) {
    const ScaleCase& c = GetParam();
    // A 0 is not written, which leaves the key absent as SetUp's DeleteAll made it.
    if (c.storedWidth) PreferenceStore::SetInt(K::ScreenResolutionWidth, c.storedWidth);
    if (c.storedHeight) PreferenceStore::SetInt(K::ScreenResolutionHeight, c.storedHeight);
    // std::to_string writes six decimals, such as 1.500000 or -3.000000, and both are valid JSON
    // numbers.
    const std::string json = R"({"name": "scale", "objects": [{"name": "Scaler", "components": [{"type": "PixelQualityScale", "fields": {"ResolutionQuality": )" +
                             std::to_string(c.quality) + "}}]}]}";
    ASSERT_TRUE(Load(json));
    Frames(1);
    auto* scale = FindObjectOfType<PixelQualityScale>();
    ASSERT_NE(scale, nullptr);
    // The stored size counts only when both keys are present. With 2400 and no height the expected
    // native size is 1280 by 720, and both keys are rewritten to it.
    const int nativeW = c.storedWidth && c.storedHeight ? c.storedWidth : 1280;
    const int nativeH = c.storedWidth && c.storedHeight ? c.storedHeight : 720;
    EXPECT_EQ(scale->startResolution().width, nativeW);
    EXPECT_EQ(scale->startResolution().height, nativeH);
    EXPECT_EQ(PreferenceStore::GetInt(K::ScreenResolutionWidth), nativeW);
    EXPECT_EQ(PreferenceStore::GetInt(K::ScreenResolutionHeight), nativeH);
    EXPECT_EQ(log.Game(), std::vector<std::string>{"Resolution: Width: " + std::to_string(c.width) +
                                                   "Height: " + std::to_string(c.height)});
    // Compared with the flag and not just expected true, so the rows with a valid divisor also
    // prove that no warning is logged.
    EXPECT_EQ(log.HasDiagnosticContaining("ResolutionQuality must be above 0"), c.warns);
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ResolutionScale, ::testing::ValuesIn(kScales),
                         [](const ::testing::TestParamInfo<ScaleCase>& row) { return std::string(row.param.name); });

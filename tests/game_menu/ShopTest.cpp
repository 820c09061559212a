// The shipped main menu's shop, settings, level choice and adverts, played by finger.
#include <gtest/gtest.h>

#include "engine/animation/Animation.h"
#include "engine/services/NativeAdView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "MenuFixture.h"

using namespace engine;
using namespace test;
namespace K = PreferenceKeys;

namespace {

// One row of the shop table. index picks the item and also gives its price, 1000 coins per step,
// so a bought row has coinsAfter = coins - index * 1000: Weapon3With5000 leaves 5000 - 3000 =
// 2000. A refused row repeats coins in coinsAfter.
struct Purchase {
    const char* name;
    bool weapon;
    int index;
    int coins;
    int coinsAfter;
    const char* message;
    bool bought;
};
// googletest finds this by argument-dependent lookup, so it has to sit in the same namespace as
// Purchase; a failing row then prints its name instead of its raw bytes.
void PrintTo(const Purchase& p, std::ostream* os) { *os << p.name; }

// The rows stand on both sides of the price: exactly 2000 buys character 2 and leaves 0, while
// 3999 is one coin short of weapon 4 and changes nothing.
const Purchase kPurchases[] = {
    {"Character1With1500", false, 1, 1500, 500, "Player Successfully Selected", true},
    {"Character2With500", false, 2, 500, 500, "No More Coins!", false},
    {"Character2WithExactly2000", false, 2, 2000, 0, "Player Successfully Selected", true},
    {"Weapon3With5000", true, 3, 5000, 2000, "Weapon Successfully Selected", true},
    {"Weapon4With3999", true, 4, 3999, 3999, "No More Coins!", false},
    {"Weapon1WithNothing", true, 1, 0, 0, "No More Coins!", false},
};

class ShopPurchase : public ShippedMenus, public ::testing::WithParamInterface<Purchase> {};

}  // namespace

TEST_F(ShippedMenus, AFreshInstallOpensOnTheHomePageWithAHundredCoinsAndTheFirstCharacterAndGun) {
    LoadMenu();
    // rfind with position 0 can match only at the start of the line, so this is a prefix test: an
    // AdService message is let through and a line with another beginning fails.
    for (const std::string& line : log.Diagnostics())
        EXPECT_EQ(line.rfind("AdService: ", 0), 0u) << "only the advert requests are logged: " << line;
    EXPECT_EQ(Coins(), 100);
    EXPECT_EQ(PreferenceStore::GetInt(K::StartGame), 1);
    EXPECT_EQ(PreferenceStore::GetInt(K::PlayerBought(0)), 1);
    EXPECT_EQ(PreferenceStore::GetInt(K::WeaponBought(0)), 1);
    EXPECT_EQ(PreferenceStore::GetInt(K::Levels(1)), 1);
    // The sliders' scene values become the stored defaults.
    EXPECT_FLOAT_EQ(PreferenceStore::GetFloat(K::TouchSenstivity), 0.5f);
    EXPECT_FLOAT_EQ(PreferenceStore::GetFloat(K::AimCamSenstivity), 0.5f);
    EXPECT_FLOAT_EQ(PreferenceStore::GetFloat(K::SoundVolume), 1.f);
    EXPECT_EQ(Find(kMenu + "Coins/Amount")->GetComponent<Text>()->text, "100");
    MenuHolder* menu = Holder();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->canvsPages.size(), 7u);
    for (size_t i = 0; i < menu->canvsPages.size(); ++i) EXPECT_EQ(menu->canvsPages[i]->activeSelf(), i == 0) << i;
    EXPECT_TRUE(Shown("Display/Characters/Brawler0"));
    EXPECT_FALSE(Shown("Display/Characters/Brawler1"));
}

TEST_P(ShopPurchase, PriceBuyAndMessage) {
    const Purchase& p = GetParam();
    LoadMenu();
    // The balance is set after the load, so Buy sees the row's coins and not the 100 of a first
    // start.
    PreferenceStore::SetInt(K::Sikka, p.coins);
    const std::string page = p.weapon ? kWeaponsPage : kCharactersPage;
    Tap(kHome + (p.weapon ? "Weapons" : "Characters"));
    // The page opens on item 0, so index taps on Next land on the wanted item; the counter is
    // checked first, so that a wrong item isn't mistaken for a wrong price.
    for (int i = 0; i < p.index; ++i) Tap(page + "Next");
    EXPECT_EQ(p.weapon ? MenuHolder::weponConter : MenuHolder::playrConter, p.index);
    EXPECT_EQ(Find(page + "Price Box/Price")->GetComponent<Text>()->text, std::to_string(p.index * 1000));
    EXPECT_TRUE(Shown(page + "Price Box/Lock"));
    EXPECT_FALSE(Shown(page + "Select"));
    EXPECT_FALSE(Shown(page + "Owned"));
    Tap(page + "Buy");

    EXPECT_EQ(Coins(), p.coinsAfter);
    const std::string key = p.weapon ? K::WeaponBought(p.index) : K::PlayerBought(p.index);
    EXPECT_EQ(PreferenceStore::GetInt(key), p.bought ? 1 : 0);
    EXPECT_EQ(Find(kMenu + "Message")->GetComponent<Text>()->text, p.message);
    EXPECT_TRUE(Find(kMenu + "Message")->GetComponent<Animation>()->IsPlaying("Indicator Anim"));
    // Buy and Price Box go together with the purchase, and Select and Owned take their place; in a
    // refused row all four stay as they were before the tap.
    EXPECT_EQ(Shown(page + "Buy"), !p.bought);
    EXPECT_EQ(Shown(page + "Price Box"), !p.bought);
    EXPECT_EQ(Shown(page + "Select"), p.bought);
    EXPECT_EQ(Shown(page + "Owned"), p.bought);
    Frames(2);
    EXPECT_EQ(Find(kMenu + "Coins/Amount")->GetComponent<Text>()->text, std::to_string(p.coinsAfter));
}

// googletest puts this name in the test's full name, where it accepts letters, digits and
// underscores and needs each one to be unique; new rows must keep to that.
INSTANTIATE_TEST_SUITE_P(Table, ShopPurchase, ::testing::ValuesIn(kPurchases),
                         [](const ::testing::TestParamInfo<Purchase>& row) { return std::string(row.param.name); });

TEST_F(ShippedMenus, AnOwnedCharacterOffersSelectNotBuyAndCostsNothingMore) {
    LoadMenu();
    PreferenceStore::SetInt(K::Sikka, 5000);
    // Ownership is put straight into the store before the page opens, leaving character 1 unowned,
    // so the walk passes an owned, an unowned and again an owned character.
    PreferenceStore::SetInt(K::PlayerBought(2), 1);
    Tap(kHome + "Characters");
    EXPECT_TRUE(Shown(kCharactersPage + "Owned")) << "character 0 is always owned";
    Tap(kCharactersPage + "Next");
    EXPECT_TRUE(Shown(kCharactersPage + "Buy")) << "character 1 is not";
    Tap(kCharactersPage + "Next");
    EXPECT_FALSE(Shown(kCharactersPage + "Buy"));
    EXPECT_TRUE(Shown(kCharactersPage + "Select"));
    EXPECT_TRUE(Shown(kCharactersPage + "Owned"));
    EXPECT_EQ(Coins(), 5000);
}

TEST_F(ShippedMenus, BrowsingHidesNextAtTheLastAndPreviousAtTheFirstAndShowsOneModel) {
    LoadMenu();
    Tap(kHome + "Characters");
    EXPECT_FALSE(Shown(kCharactersPage + "Previous"));
    Tap(kCharactersPage + "Next");
    EXPECT_TRUE(Shown(kCharactersPage + "Previous"));
    EXPECT_TRUE(Shown("Display/Characters/Brawler1"));
    EXPECT_FALSE(Shown("Display/Characters/Brawler0"));
    Tap(kCharactersPage + "Next");
    EXPECT_FALSE(Shown(kCharactersPage + "Next"));
    // Browsing alone stores the choice: two taps on Next, with Select never tapped, leave 2 under
    // PlayerSelection.
    EXPECT_EQ(PreferenceStore::GetInt(K::PlayerSelection), 2);
    Tap(kCharactersPage + "Previous");
    Tap(kCharactersPage + "Previous");
    EXPECT_FALSE(Shown(kCharactersPage + "Previous"));
    EXPECT_TRUE(Shown(kCharactersPage + "Next"));
    EXPECT_EQ(MenuHolder::playrConter, 0);

    Tap(kCharactersPage + "Back");
    Tap(kHome + "Weapons");
    for (int i = 0; i < 4; ++i) Tap(kWeaponsPage + "Next");
    EXPECT_FALSE(Shown(kWeaponsPage + "Next"));
    EXPECT_TRUE(Shown("Display/Weapons/shotgun"));
    EXPECT_EQ(PreferenceStore::GetInt(K::WeaponSelection), 4);
}

TEST_F(ShippedMenus, TheWeaponPageTurnsTheCameraToTheGunTable) {
    LoadMenu();
    Transform* cam = Find("Main Camera")->transform();
    // The direction is taken once, before the turn, and used again after it, which presumes a
    // camera that turns in place.
    const Vector3 toTable = (Find("Display/Weapon Look Point")->transform()->position() - cam->position()).normalized();
    // The dot product of two unit vectors is the cosine of the angle between them: under 0.9 means
    // more than about 26 degrees off the table, and over 0.999 below means within about 2.6
    // degrees.
    EXPECT_LT(Vector3::Dot(cam->forward(), toTable), 0.9f);
    Tap(kHome + "Weapons");
    Seconds(1.5f);
    EXPECT_GT(Vector3::Dot(cam->forward(), toTable), 0.999f);
}

TEST_F(ShippedMenus, PurchasesAndSettingsOutliveARestartAndAreAppliedAtTheNextStart) {
    LoadMenu();
    PreferenceStore::SetInt(K::Sikka, 1500);
    Tap(kHome + "Characters");
    Tap(kCharactersPage + "Next");
    Tap(kCharactersPage + "Buy");
    Tap(kCharactersPage + "Back");
    Tap(kHome + "Settings");
    // The slider is looked up anew at each call, because the restart below destroys the scene; a
    // pointer kept from the first run would dangle.
    auto slider = [&](const char* row) { return Find(kMenu + "Page4 Settings/Panel/" + row + "/Slider")->GetComponent<Slider>(); };
    // A finger pressed near the slider's right end moves it there.
    const Rect r = RectTransform::Of(slider("Touch")->gameObject())->GetScreenRect();
    InputFeed::FingerDown(kFinger, Vector2{r.x + r.width * 0.85f, r.y + r.height * 0.5f});
    Frames(2);
    InputFeed::FingerUp(kFinger, Vector2{r.x + r.width * 0.85f, r.y + r.height * 0.5f});
    Frames(2);
    // The value is read back rather than assumed to be 0.85, since it need not equal the finger's
    // share of the width; the same number is expected after the restart.
    const float touch = slider("Touch")->value();
    EXPECT_GT(touch, 0.7f);
    EXPECT_FLOAT_EQ(PreferenceStore::GetFloat(K::TouchSenstivity), touch);
    slider("Aim")->SetValue(0.2f);
    slider("Volume")->SetValue(0.3f);
    EXPECT_FLOAT_EQ(AudioListener::volume, 0.3f);
    Tap(kMenu + "Page4 Settings/Panel/Quality/High");
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    Frames(2);  // the frame's end writes the store

    // Another run: the store file is read afresh.
    SceneManager::UnloadAll();
    ModuleRegistry::ShutdownAll();
    // DeleteAll follows the shutdown and the purchase still reads 1 after Install, so it empties
    // the copy in memory and leaves the saved one; what is read below has come back from disk.
    PreferenceStore::DeleteAll();
    // Quality is process-wide and still 2 from the tap above; without this reset the later check
    // for 2 would pass even if the start applied nothing.
    QualitySettings::SetQualityLevel(0, true);
    AudioListener::volume = 1.f;
    Install();
    // Read before the menu loads, so the 1 comes from the store and not from anything the menu
    // writes.
    EXPECT_EQ(PreferenceStore::GetInt(K::PlayerBought(1)), 1);
    LoadMenu();
    EXPECT_EQ(Coins(), 500);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    EXPECT_FLOAT_EQ(slider("Touch")->value(), touch);
    EXPECT_FLOAT_EQ(slider("Aim")->value(), 0.2f);
    EXPECT_FLOAT_EQ(slider("Volume")->value(), 0.3f);
    Tap(kHome + "Characters");
    Tap(kCharactersPage + "Next");
    EXPECT_TRUE(Shown(kCharactersPage + "Owned"));
    EXPECT_FALSE(Shown(kCharactersPage + "Buy"));
}

TEST_F(ShippedMenus, ALevelLoadsBehindTheLoadingBarAfterAnInterstitialIsAsked) {
    LoadMenu();
    Tap(kHome + "Play");
    EXPECT_TRUE(Shown(kMenu + "Page3 Levels"));
    Tap(kMenu + "Page3 Levels/Level1/Go");
    EXPECT_TRUE(Shown(kMenu + "Page6 Loading"));
    EXPECT_EQ(MenuHolder::lvlConter, 2);
    EXPECT_TRUE(Shown("Advert Canvas/Ad Loading")) << "the advert's loading screen shows first when online";
    EXPECT_FALSE(AdService::isShowing());
    Seconds(0.5f);
    EXPECT_FALSE(Shown("Advert Canvas/Ad Loading"));
    ASSERT_TRUE(AdService::isShowing());
    EXPECT_EQ(AdService::current()->kind, AdKind::Interstitial);
    EXPECT_TRUE(log.HasDiagnosticContaining("AdService: interstitial requested: shown"));
    // The fill is caught in mid-load, between 0.2 and 0.5: a bar that never moved or jumped to
    // full would fail.
    const float fill = Find(kMenu + "Page6 Loading/Bar/Fill")->GetComponent<Image>()->fillAmount();
    EXPECT_GT(fill, 0.2f);
    EXPECT_LT(fill, 0.5f);
    Frames(80);
    EXPECT_EQ(ActiveScene(), "level1");
    EXPECT_TRUE(AdService::isShowing()) << "the advert carries on over the level";
}

TEST_F(ShippedMenus, OfflineTheLevelLoadsWithoutTheAdvertScreen) {
    Reachability::SetOverride(NetworkReachability::NotReachable);
    LoadMenu();
    Tap(kHome + "Play");
    Tap(kMenu + "Page3 Levels/Level1/Go");
    EXPECT_FALSE(Shown("Advert Canvas/Ad Loading"));
    EXPECT_FALSE(AdService::isShowing());
    EXPECT_TRUE(log.HasDiagnosticContaining("AdService: interstitial requested: offline"));
    Frames(100);
    EXPECT_EQ(ActiveScene(), "level1");
}

TEST_F(ShippedMenus, ALevelLeftForItsLevelPageReopensTheMenuThere) {
    // isFromNext is static and outlives a scene change, so setting it before the load puts the
    // menu in the state a level leaves behind.
    MenuHolder::isFromNext = 1;
    LoadMenu();
    EXPECT_TRUE(Shown(kMenu + "Page3 Levels"));
    EXPECT_FALSE(Shown(kHome + "Play"));
}

TEST_F(ShippedMenus, TheNativeAdvertShowsOnTheSettingsPageAndGoesOnTheHomePage) {
    LoadMenu();
    const std::string view = "Advert Canvas/Native Ad/View";
    EXPECT_FALSE(Shown(view));
    Tap(kHome + "Settings");
    EXPECT_TRUE(Shown(view));
    Tap(kMenu + "Page4 Settings/Back");
    EXPECT_FALSE(Shown(view));
    // A low page's checks run 15 s; a page of 4 shown in between keeps its advert.
    Tap(kHome + "Settings");
    Seconds(3.f);
    EXPECT_TRUE(Shown(view));
}

TEST_F(ShippedMenus, TheRewardedCoinsArePaidOnlyForAnAdvertWatchedToItsEnd) {
    LoadMenu();
    Tap(kHome + "Free Coins");
    ASSERT_TRUE(AdService::isShowing());
    EXPECT_EQ(AdService::current()->kind, AdKind::RewardedVideo);
    EXPECT_TRUE(Shown("Advert Overlay/Panel"));
    EXPECT_EQ(Find("Advert Overlay/Panel/Countdown")->GetComponent<Text>()->text, "Reward in 8 s");
    Tap("Advert Overlay/Panel/Close");
    EXPECT_FALSE(AdService::isShowing());
    Frames(2);
    EXPECT_FALSE(Shown("Advert Overlay/Panel"));
    EXPECT_EQ(Coins(), 100) << "closed early: no reward";

    Tap(kHome + "Free Coins");
    // Just past the 8 s countdown: the 50 coins arrive while the advert is still open, taking 100
    // to 150, and the Close tap that follows must not pay them again.
    Seconds(8.2f);
    EXPECT_EQ(Coins(), 150);
    EXPECT_EQ(Find("Advert Overlay/Panel/Countdown")->GetComponent<Text>()->text, "Reward earned");
    Tap("Advert Overlay/Panel/Close");
    EXPECT_EQ(Coins(), 150) << "paid once";
}

class MenuWithoutAdverts : public ShippedMenus, public ::testing::WithParamInterface<const char*> {};

TEST_P(MenuWithoutAdverts, NoAdvertNoRewardAndTheMenuGoesOn) {
    Install(GetParam());
    // The parameter is a char pointer, so it is wrapped in a string to compare text and not
    // addresses. The offline mode needs the network override as well as its Install option.
    if (std::string(GetParam()) == "offline") Reachability::SetOverride(NetworkReachability::NotReachable);
    LoadMenu();
    Tap(kHome + "Free Coins");
    EXPECT_FALSE(AdService::isShowing());
    EXPECT_FALSE(Shown("Advert Overlay/Panel"));
    // Nine seconds outlast the 8 s reward countdown, so a reward paid without an advert would show
    // up in the balance.
    Seconds(9.f);
    EXPECT_EQ(Coins(), 100);
    Tap(kHome + "Settings");
    EXPECT_FALSE(Shown("Advert Canvas/Native Ad/View")) << "nothing filled the native panel";
    EXPECT_TRUE(log.HasDiagnosticContaining(std::string("AdService: rewarded video requested: ") +
                                            (std::string(GetParam()) == "offline" ? "offline" : "no fill")));
}

INSTANTIATE_TEST_SUITE_P(Modes, MenuWithoutAdverts, ::testing::Values("nofill", "offline"),
                         [](const ::testing::TestParamInfo<const char*>& row) { return std::string(row.param); });

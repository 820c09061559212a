// The advert points of the shipped level 1 against the advertising service: the kind each page
// asks for behind its loading panel, the native advert under the pause page, and the rewards
// paid only for adverts watched to their end.
#include <gtest/gtest.h>

#include "game/mission/GameManagerAndUI.h"
#include "game/player/ThirdPersonController.h"
#include "game/weapons/Weapon.h"
#include "MenuFixture.h"

using namespace engine;
using namespace test;
namespace K = PreferenceKeys;

namespace {
const std::string kHud = "GameManager/HUD Canvas/";
// The level keeps its advert canvas under its own manager object, so the paths differ from those
// of the menu scenes.
const std::string kAds = "GameManager/Advert Canvas/";
}  // namespace

class LevelAdverts : public ShippedMenus {
protected:
    // The base set-up comes first because it installs the modules that loading needs. The service
    // and the log are cleared last, so each case counts only the requests and messages it causes
    // itself.
    void SetUp() override {
        ShippedMenus::SetUp();
        LoadBuild("level1");
        Frames(20);
        game = GameManagerAndUI::Instance();
        ASSERT_NE(game, nullptr);
        AdService::ResetForTests();
        log.Clear();
    }
    GameManagerAndUI* game = nullptr;
};

struct PagePoint {
    const char* name;
    // The page number handed to DirectSetCanvasPages.
    int page;
    AdKind kind;
};
void PrintTo(const PagePoint& p, std::ostream* os) { *os << p.name; }

// Results is the one row with a rewarded kind; the other three ask for a plain interstitial.
const PagePoint kPoints[] = {
    {"Pause", 2, AdKind::Interstitial},
    {"Results", 3, AdKind::RewardedInterstitial},
    {"Failed", 4, AdKind::Interstitial},
    {"Loading", 5, AdKind::Interstitial},
};

class LevelAdvertPoint : public LevelAdverts, public ::testing::WithParamInterface<PagePoint> {};

TEST_P(LevelAdvertPoint, ThePageAsksForItsKindBehindTheLoadingPanelAndShowsTheNativeAdvert) {
    const PagePoint& p = GetParam();
    // No frame runs before the next three checks, so both panels must appear within the call
    // itself while the advert is still to come.
    game->DirectSetCanvasPages(p.page);
    EXPECT_TRUE(Shown(kAds + "Ad Loading"));
    EXPECT_TRUE(Shown(kAds + "Native Ad/View"));
    EXPECT_FALSE(AdService::isShowing());
    // 31 frames, about 0.517 s: just enough for the loading panel to close and the advert to open.
    Seconds(0.52f);
    EXPECT_FALSE(Shown(kAds + "Ad Loading"));
    ASSERT_TRUE(AdService::isShowing());
    EXPECT_EQ(AdService::current()->kind, p.kind);
    EXPECT_EQ(AdService::requests(), 2) << "the native panel's request and this one";
}

INSTANTIATE_TEST_SUITE_P(Table, LevelAdvertPoint, ::testing::ValuesIn(kPoints),
                         [](const ::testing::TestParamInfo<PagePoint>& row) { return std::string(row.param.name); });

TEST_F(LevelAdverts, OfflineTheAdvertIsAskedAtOnceWithoutThePanel) {
    // Replaces the fixture's simulated network; TearDown removes the override again.
    Reachability::SetOverride(NetworkReachability::NotReachable);
    game->DirectSetCanvasPages(2);
    EXPECT_FALSE(Shown(kAds + "Ad Loading"));
    EXPECT_FALSE(AdService::isShowing());
    // No frame has run since the page change, so the request was made within the call.
    EXPECT_TRUE(log.HasDiagnosticContaining("AdService: interstitial requested: offline"));
}

TEST_F(LevelAdverts, ThePlayPageHidesTheNativeAdvert) {
    game->DirectSetCanvasPages(2);
    ASSERT_TRUE(Shown(kAds + "Native Ad/View"));
    game->DirectSetCanvasPages(1);
    EXPECT_FALSE(Shown(kAds + "Native Ad/View"));
}

TEST_F(LevelAdverts, TheResultsAdvertPaysThirtyCoinsOnlyWhenWatchedToItsEnd) {
    const int before = Coins();
    // Clearing the level pays 50 coins at once, apart from any advert.
    game->LevelIsClearNow();
    EXPECT_EQ(Coins(), before + 50);
    Seconds(2.6f);
    ASSERT_TRUE(AdService::isShowing());
    ASSERT_EQ(AdService::current()->kind, AdKind::RewardedInterstitial);
    AdService::Close();  // closed early
    // A long wait, so that a reward paid late for the advert closed early would still be noticed.
    Seconds(6.f);
    EXPECT_EQ(Coins(), before + 50);

    // Asks for the same kind again through the button. This time it runs to its end and adds 30,
    // so the total gain is 50 + 30 = 80.
    game->rewIntAdBtn->onClick.Invoke();
    Seconds(AdService::DurationOf(AdKind::RewardedInterstitial) + 0.1f);
    EXPECT_EQ(Coins(), before + 80);
}

TEST_F(LevelAdverts, TheWatchVideoButtonRefillsTheGunInHandAfterTheVideo) {
    ThirdPersonController* player = game->PlayerCharacter.get();
    ASSERT_NE(player, nullptr);
    Weapon* gun = nullptr;
    // There is no break, so the last active weapon wins; if none is active, the first in the list
    // is taken.
    for (auto& w : player->Weapons)
        if (w && w->gameObject()->activeInHierarchy()) gun = w.get();
    if (!gun) gun = player->Weapons.empty() ? nullptr : player->Weapons[0].get();
    ASSERT_NE(gun, nullptr);
    // Makes the gun inspected below the one in hand, which is the one the reward refills.
    player->WeaponInUse = Ref<Weapon>(gun);
    // Emptied first, so the 3 and 600 found later can only come from the reward.
    gun->BulletsAmounts = 0;
    gun->TotalBullets = 0;
    game->watchVidBtn->onClick.Invoke();
    ASSERT_TRUE(AdService::isShowing());
    EXPECT_EQ(AdService::current()->kind, AdKind::RewardedVideo);
    Seconds(AdService::DurationOf(AdKind::RewardedVideo) - 0.5f);
    EXPECT_EQ(gun->TotalBullets, 0) << "not before the end";
    // The first wait stopped 0.5 s before the end of the video; this one goes 0.1 s past it.
    Seconds(0.6f);
    EXPECT_EQ(gun->BulletsAmounts, 3);
    EXPECT_EQ(gun->TotalBullets, 600);
    EXPECT_EQ(gun->BulletsPerMagazine, 3);
    // This is the key that holds back the app-open advert when the game is resumed.
    EXPECT_EQ(PreferenceStore::GetInt(K::IsRewarded), 1);
}

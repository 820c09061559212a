// A player's whole way through the shipped scenes, by finger: the front panel, the menu, a
// character bought with the coins in the store, level 1 behind its loading page, and back to the
// menu from the pause page; after a restart the character is still owned.
#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "game/mission/GameManagerAndUI.h"
#include "MenuFixture.h"

using namespace engine;
using namespace test;
namespace K = PreferenceKeys;

namespace {
const std::string kClose = "Advert Overlay/Panel/Close";
}

class Journey : public ShippedMenus {
protected:
    // Full-screen adverts cover the pages until the player closes them.
    void CloseTheAdvert() {
        ASSERT_TRUE(AdService::isShowing());
        Frames(2);
        // The level carries the overlay inside its level manager.
        Tap(Find(kClose) ? kClose : "GameManager/" + kClose);
        ASSERT_FALSE(AdService::isShowing());
    }
};

TEST_F(Journey, FrontPanelMenuPurchaseLevelAndBackAndThePurchaseOutlivesARestart) {
    // An earlier run opened the menu and earned coins in levels.
    PreferenceStore::SetInt(K::StartGame, 1);
    PreferenceStore::SetInt(K::Sikka, 1400);
    ASSERT_TRUE(SceneManager::LoadSceneNow(0));
    Frames(2);
    EXPECT_EQ(ActiveScene(), "front_panel");
    Seconds(3.2f);
    CloseTheAdvert();  // the app-open advert that the logo asked for
    Tap("Main Canvas/Screen0 Title/Play");
    Seconds(5.2f);
    ASSERT_EQ(ActiveScene(), "main_menu");
    CloseTheAdvert();  // the interstitial of the front panel's loading screen

    Tap(kHome + "Characters");
    Tap(kCharactersPage + "Next");
    EXPECT_TRUE(Shown(kCharactersPage + "Price Box/Lock"));
    Tap(kCharactersPage + "Buy");
    EXPECT_EQ(Coins(), 400);
    EXPECT_EQ(Find(kMenu + "Message")->GetComponent<Text>()->text, "Player Successfully Selected");
    Tap(kCharactersPage + "Select");
    Tap(kMenu + "Page3 Levels/Level1/Go");
    EXPECT_TRUE(Shown(kMenu + "Page6 Loading"));
    Seconds(1.8f);
    ASSERT_EQ(ActiveScene(), "level1");
    CloseTheAdvert();  // the menu loading page's interstitial

    // The level starts the character bought and chosen in the menu.
    Frames(5);
    EXPECT_TRUE(Shown("Brawler1"));
    EXPECT_FALSE(Shown("Brawler0"));
    Tap("GameManager/HUD Canvas/Page1 HUD/PauseButton");
    Seconds(0.6f);
    CloseTheAdvert();  // the pause page's interstitial
    Tap("GameManager/HUD Canvas/Page2 Pause/Panel/MenuButton");
    Seconds(0.6f);
    CloseTheAdvert();  // the loading page's interstitial
    Seconds(2.f);
    ASSERT_EQ(ActiveScene(), "front_panel");
    EXPECT_EQ(Find("Logo Canvas"), nullptr) << "the logo came once this run";
    Seconds(2.1f);
    Tap("Main Canvas/Screen0 Title/Play");
    Seconds(5.2f);
    ASSERT_EQ(ActiveScene(), "main_menu");
    CloseTheAdvert();
    EXPECT_EQ(MenuHolder::playrConter, 0) << "each visit browses from the first character";

    // Another run reads the store file afresh.
    Frames(2);
    SceneManager::UnloadAll();
    ModuleRegistry::ShutdownAll();
    PreferenceStore::DeleteAll();
    Install();
    LoadMenu();
    EXPECT_EQ(Coins(), 400);
    Tap(kHome + "Characters");
    Tap(kCharactersPage + "Next");
    EXPECT_TRUE(Shown(kCharactersPage + "Owned"));
    EXPECT_FALSE(Shown(kCharactersPage + "Buy"));
}

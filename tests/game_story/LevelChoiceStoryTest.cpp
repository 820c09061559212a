// The way from one level to the next: NEXT LEVEL on level1's results page goes back through the
// front of the game with the menu set to open on its level page, and each card there plays its
// own level, level2 right after level1 in the build list.
#include "engine/scene/SceneManager.h"
#include "game_story/LevelRouteFixture.h"

namespace test {
namespace {

class LevelChoiceStory : public LevelRouteFixture {};

TEST_F(LevelChoiceStory, NextLevelOnLevel1sResultsSetsTheMenuToOpenOnItsLevelPage) {
    ASSERT_TRUE(LoadLevel("level1"));
    for (int f = 0; f < 600 && CommonActions::objConter < 1; ++f) Frames(1);
    for (int i = 0; i < 3; ++i) {  // three targets touched: the first checkpoint
        story->NextObjective();
        story->CallNextDescription();
    }
    ASSERT_TRUE(WaitForPage(3, 4.f)) << "page " << Page();
    Frames(30);
    Tap("GameManager/HUD Canvas/Page3 Results/Panel/NextButton");
    EXPECT_EQ(Page(), 5);
    EXPECT_EQ(MenuHolder::isFromNext, 1);
    for (int f = 0; f < 200 && engine::SceneManager::GetActiveScene()->name() == "level1"; ++f) Frames(1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene()->buildIndex(), 0) << "back to the front of the game";
}

struct Card {
    const char* path;
    const char* level;
    int buildIndex;
};

TEST_F(LevelChoiceStory, EachCardOnTheMenusLevelPagePlaysItsLevel) {
    for (const Card& card : {Card{"Menu Canvas/Page3 Levels/Level1/Go", "level1", 2},
                             Card{"Menu Canvas/Page3 Levels/Level2/Go", "level2", 3}}) {
        SCOPED_TRACE(card.level);
        MenuHolder::isFromNext = 1;  // as the level's NEXT LEVEL leaves it
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow(std::string_view("main_menu")));
        scene = engine::SceneManager::GetActiveScene();
        Frames(3);
        ASSERT_TRUE(Find("Menu Canvas/Page3 Levels")->activeInHierarchy()) << "the menu opens on its level page";
        Tap(card.path);
        for (int f = 0; f < 200 && engine::SceneManager::GetActiveScene()->name() == "main_menu"; ++f) Frames(1);
        engine::Scene* now = engine::SceneManager::GetActiveScene();
        EXPECT_EQ(now->name(), card.level);
        EXPECT_EQ(now->buildIndex(), card.buildIndex);
        EXPECT_EQ(engine::SceneManager::BuildIndexOf(card.level), card.buildIndex);
    }
    EXPECT_EQ(engine::SceneManager::BuildIndexOf("level2"), engine::SceneManager::BuildIndexOf("level1") + 1);
}

}  // namespace
}  // namespace test

// level1 played as a story through the player's own stick and fingers: the opening, the walk
// through the alley, the park and into the warehouse to the first checkpoint clear, and on from
// the results page.
#include "engine/ui/Image.h"
#include "game_story/LevelRouteFixture.h"

namespace test {
namespace {

using engine::PreferenceStore;
using engine::Vector2;

class Level1Story : public LevelRouteFixture {};

// The opening fades up from black and has cleared when the first target lights; a black screen
// that stays opaque covers the whole level.
TEST_F(Level1Story, TheOpeningFadesFromBlackAndClearsAsTheFirstTargetLights) {
    ASSERT_TRUE(LoadLevel("level1"));
    engine::GameObject* black = Find("Story Canvas/Black Screen");
    ASSERT_NE(black, nullptr);
    ASSERT_TRUE(black->activeInHierarchy());
    auto* image = black->GetComponent<engine::Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_FLOAT_EQ(image->color.a, 1.f);
    Frames(90);
    EXPECT_GT(image->color.a, 0.95f) << "still black two seconds in";
    Frames(150);
    EXPECT_GT(image->color.a, 0.05f);
    EXPECT_LT(image->color.a, 0.95f) << "fading by five seconds";
    for (int f = 0; f < 300 && CommonActions::objConter == 0; ++f) Frames(1);
    ASSERT_EQ(CommonActions::objConter, 1);
    Frames(5);
    EXPECT_LE(image->color.a, 0.f) << "clear once the first target is current";
    Frames(600);
    EXPECT_LE(image->color.a, 0.f) << "and stays clear";
    EXPECT_TRUE(log.Diagnostics().empty()) << ::testing::PrintToString(log.Diagnostics());
}

TEST_F(Level1Story, FromTheOpeningThroughTheAlleyParkAndWarehouseToTheFirstCheckpoint) {
    ASSERT_TRUE(LoadLevel("level1"));
    EXPECT_TRUE(log.Diagnostics().empty()) << ::testing::PrintToString(log.Diagnostics());
    // The opening: nothing to chase for eight seconds, then the first target and its text.
    Frames(390);
    EXPECT_EQ(CommonActions::objConter, 0);
    Frames(20);
    ASSERT_EQ(CommonActions::objConter, 1);
    EXPECT_TRUE(Find("Story Canvas/Descriptions/Desc 14")->activeSelf());
    Frames(55);
    EXPECT_TRUE(Find("Story Canvas/Descriptions/Desc 15")->activeSelf());

    ASSERT_TRUE(WalkTo({{75, 38}})) << stuck.str();
    ASSERT_TRUE(Reach(1)) << stuck.str();
    ASSERT_TRUE(WalkTo({{73.3f, 40.6f}, {72.7f, 43}, {72.7f, 50}, {77.5f, 62}})) << stuck.str();
    ASSERT_TRUE(Reach(2)) << stuck.str();
    ASSERT_TRUE(WalkTo({{77.6f, 73.8f}, {77.8f, 78.1f}, {60, 78.1f}, {50, 78.1f}, {50, 25}, {42, 25}, {33, 25}})) << stuck.str();
    ASSERT_TRUE(Reach(3)) << stuck.str();
    EXPECT_EQ(CommonActions::objConter, 4);
    EXPECT_EQ(Page(), 7);
    EXPECT_EQ(PreferenceStore::GetInt(PreferenceKeys::Sikka), 50);
    ContinueFromResults();
    EXPECT_TRUE(story->allObjectives[4]->CompareTag("Objective"));
}

}  // namespace
}  // namespace test

// Adaptive quality fed fake frame times: sustained load steps the render scale and then the
// level down, a spike or a cost hovering near the budget changes nothing, room gives the steps
// back up to the player's level and no further, and the switch turns it all off.
#include "engine/render/AdaptiveQuality.h"
#include "engine/render/Display.h"
#include "engine/render/QualitySettings.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {

class AdaptiveQualityTest : public test::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        QualitySettings::ResetForTests();
        Display::ResetForTests();
        AdaptiveQuality::ResetForTests();
        ASSERT_TRUE(QualitySettings::LoadTable("quality.json"));
        QualitySettings::SetQualityLevel(2);  // the player chose High
    }
    void TearDown() override {
        AdaptiveQuality::ResetForTests();
        QualitySettings::ResetForTests();
        SceneFixture::TearDown();
    }
    // Frames at 60 a second, each costing ms, for the given seconds.
    static void Run(double ms, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) AdaptiveQuality::Feed(ms, 1.0 / 60.0);
    }
    static std::pair<int, float> Now() { return {QualitySettings::GetQualityLevel(), AdaptiveQuality::renderScaleFactor()}; }
};

TEST_F(AdaptiveQualityTest, SustainedLoadLowersScaleThenLevelAndRoomRaisesBackToTheChoice) {
    Run(10, 3);
    EXPECT_EQ(Now(), (std::pair{2, 1.0f}));
    // Two windows over budget per step: scale first, then the level.
    Run(25, 2.0);
    EXPECT_EQ(Now(), (std::pair{2, 0.85f}));
    Run(25, 2.0);
    EXPECT_EQ(Now(), (std::pair{2, 0.7f}));
    Run(25, 2.0);
    EXPECT_EQ(Now(), (std::pair{1, 1.0f}));
    EXPECT_EQ(Display::renderWidth(), static_cast<int>(std::lround(1280 * QualitySettings::level(1).renderScale)));
    Run(25, 20);
    EXPECT_EQ(Now(), (std::pair{0, 0.7f}));
    Run(25, 10);  // nothing below the bottom
    EXPECT_EQ(AdaptiveQuality::stepsDown(), 8);  // three levels of three scales

    // Five windows with room per step, back the same way, and never past High.
    Run(5, 5);
    EXPECT_EQ(Now(), (std::pair{0, 0.85f}));
    Run(5, 60);
    EXPECT_EQ(Now(), (std::pair{2, 1.0f}));
    EXPECT_EQ(AdaptiveQuality::stepsDown(), 0);
}

TEST_F(AdaptiveQualityTest, SpikesAndCostNearTheBudgetDoNotFlicker) {
    // One slow window among fast ones, again and again: never two in a row.
    for (int i = 0; i < 10; ++i) Run(30, 1), Run(8, 1);
    EXPECT_EQ(Now(), (std::pair{2, 1.0f}));
    // Lowered once, then a cost between the thresholds holds it there; a frame that keeps up
    // with the display reads as the budget and holds it too.
    Run(20, 2);
    ASSERT_EQ(Now(), (std::pair{2, 0.85f}));
    Run(14, 60);
    EXPECT_EQ(Now(), (std::pair{2, 0.85f}));
    Run(1000.0 / 60.0, 60);
    EXPECT_EQ(Now(), (std::pair{2, 0.85f}));
    // Swinging over and under the thresholds window by window changes nothing either.
    for (int i = 0; i < 20; ++i) Run(i % 2 ? 20 : 5, 1);
    EXPECT_EQ(Now(), (std::pair{2, 0.85f}));
}

TEST_F(AdaptiveQualityTest, PlayersChoiceIsTheNewCeilingAndTheSwitchTurnsItOff) {
    Run(25, 6);
    ASSERT_EQ(Now(), (std::pair{1, 1.0f}));
    QualitySettings::SetQualityLevel(1);  // the settings page, while lowered: Medium is the choice now
    QualitySettings::SetQualityLevel(0);
    Run(5, 60);
    EXPECT_EQ(Now(), (std::pair{0, 1.0f}));

    AdaptiveQuality::Settings off;
    off.enabled = false;
    AdaptiveQuality::Configure(off);
    QualitySettings::SetQualityLevel(2);
    Run(50, 30);
    EXPECT_EQ(Now(), (std::pair{2, 1.0f}));
}

}  // namespace

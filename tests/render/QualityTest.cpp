// The quality table: the shipped file parses, malformed tables are refused whole, and levels
// apply at run time with expensive changes deferred when asked.
#include "engine/render/Display.h"
#include "engine/render/QualitySettings.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {

// Exercises quality settings and display state that are static and so outlive a test. The fixture
// therefore resets both before each test and resets the quality table again before the base
// fixture goes down. Each test loads a table or keeps the built-in one, picks a level, then reads
// the outcome back through the current level, the display's sizes and the captured log. Render
// sizes come from the output size times the level's scale, so tests set the output size before
// reading them.
class QualityTest : public test::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        QualitySettings::ResetForTests();
        Display::ResetForTests();
    }
    void TearDown() override {
        QualitySettings::ResetForTests();
        SceneFixture::TearDown();
    }
};

TEST_F(QualityTest, ShippedTableHasThreeLevelsFromCheapToRich) {
    ASSERT_TRUE(QualitySettings::LoadTable("quality.json"));
    // Asserted, not just expected, because level(2) is read below and a shorter table would have
    // no such entry.
    ASSERT_GE(QualitySettings::levelCount(), 3);
    EXPECT_EQ(QualitySettings::names(), (std::vector<std::string>{"Low", "Medium", "High"}));
    EXPECT_EQ(QualitySettings::GetQualityLevel(), QualitySettings::defaultLevel());
    const QualityLevel& low = QualitySettings::level(0);
    const QualityLevel& high = QualitySettings::level(2);
    EXPECT_FALSE(low.shadows);
    EXPECT_TRUE(high.shadows);
    EXPECT_LT(low.renderScale, high.renderScale);
    EXPECT_LT(low.drawDistance, high.drawDistance);
    // Levels may share a shadow resolution, so equality passes here, while render scale and draw
    // distance must strictly grow.
    EXPECT_LE(low.shadowResolution, high.shadowResolution);
    EXPECT_TRUE(log.Diagnostics().empty());
}

TEST_F(QualityTest, MalformedTablesAreRefusedWhole) {
    struct Case {
        const char* json;
        const char* mentions;
    };
    const Case cases[] = {
        {"[1, 2]", "not a JSON object"},
        {R"({"levels": []})", "levels"},
        {R"({"levels": [{"shadows": true}]})", "'name'"},
        {R"({"levels": [{"name": "A", "renderScale": 3}]})", "renderScale"},
        {R"({"levels": [{"name": "A", "shadowResolution": 100.5}]})", "shadowResolution"},
        {R"({"levels": [{"name": "A", "shadows": "yes"}]})", "shadows"},
        {R"({"levels": [{"name": "A", "bloom": true}]})", "unknown key 'bloom'"},
        {R"({"levels": [{"name": "A"}, {"name": "A"}]})", "used twice"},
        {R"({"levels": [{"name": "A"}], "defaultLevel": 4})", "defaultLevel"},
        {"{not json", "not a JSON object"},
    };
    for (const Case& c : cases) {
        QualitySettings::ResetForTests();
        // Choosing level 2 first gives a bad table something to disturb: one with a single level
        // would change both the count of 3 and the chosen index.
        QualitySettings::SetQualityLevel(2, true);
        log.Clear();
        EXPECT_FALSE(QualitySettings::LoadFromJson(c.json, "bad.json")) << c.json;
        // One fault gives one diagnostic. The assertion also protects the Diagnostics()[0] read
        // below.
        ASSERT_EQ(log.Diagnostics().size(), 1u) << c.json;
        EXPECT_TRUE(log.HasDiagnosticContaining("bad.json")) << c.json;
        EXPECT_TRUE(log.HasDiagnosticContaining(c.mentions)) << c.json << " -> " << log.Diagnostics()[0];
        // Nothing half-applied: the built-in table and the chosen level stay.
        EXPECT_EQ(QualitySettings::levelCount(), 3);
        EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    }
}

TEST_F(QualityTest, LevelsApplyAtRunTimeAndExpensiveChangesCanWait) {
    ASSERT_TRUE(QualitySettings::LoadFromJson(R"({"levels": [
        {"name": "Potato", "shadows": false, "shadowResolution": 256, "renderScale": 0.5, "drawDistance": 50},
        {"name": "Fine", "shadows": true, "shadowResolution": 2048, "renderScale": 1.0, "drawDistance": 400}],
        "defaultLevel": 1})",
                                              "q.json"));
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    Display::SetOutputSize(1000, 500);
    EXPECT_EQ(Display::renderWidth(), 1000);

    QualitySettings::SetQualityLevel(0, false);  // cheap parts now, the rest later
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    EXPECT_FALSE(QualitySettings::current().shadows);
    EXPECT_FLOAT_EQ(QualitySettings::current().drawDistance, 50);
    // Until the pending part is applied, current() mixes two levels: shadows and draw distance are
    // already level 0's, while shadow resolution (2048) and render scale (1000 x 1.0) are still
    // level 1's.
    EXPECT_EQ(QualitySettings::current().shadowResolution, 2048);
    EXPECT_EQ(Display::renderWidth(), 1000);
    EXPECT_TRUE(QualitySettings::hasPendingExpensiveChanges());
    QualitySettings::ApplyPendingExpensiveChanges();
    EXPECT_EQ(QualitySettings::current().shadowResolution, 256);
    // The waiting scale of 0.5 now takes effect: 1000 x 0.5 = 500 and 500 x 0.5 = 250.
    EXPECT_EQ(Display::renderWidth(), 500);
    EXPECT_EQ(Display::renderHeight(), 250);

    QualitySettings::SetQualityLevel(1, true);
    EXPECT_FALSE(QualitySettings::hasPendingExpensiveChanges());
    EXPECT_EQ(Display::renderWidth(), 1000);

    // This table has only levels 0 and 1, so 7 is reported and level 1 stays chosen instead of
    // being clamped.
    QualitySettings::SetQualityLevel(7, true);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    EXPECT_TRUE(log.HasDiagnosticContaining("level 7 out of range"));
}

TEST_F(QualityTest, ScreenSizeIsARenderScaleUnderTheOutput) {
    Display::SetOutputSize(2400, 1080);
    QualitySettings::SetQualityLevel(2, true);  // full scale
    // The requested size becomes what width() reports, although the output stays 2400 x 1080. At
    // full scale the render height equals the requested 720.
    Display::SetScreenSize(1600, 720);
    EXPECT_EQ(Display::width(), 1600);
    EXPECT_EQ(Display::renderHeight(), 720);
    // A zero dimension is refused as a whole, so the earlier 1600 x 720 remains in force.
    Display::SetScreenSize(0, 10);
    EXPECT_EQ(Display::width(), 1600);
    EXPECT_TRUE(log.HasDiagnosticContaining("refused"));
    Display::ClearScreenSize();
    EXPECT_EQ(Display::width(), 2400);
}

}  // namespace

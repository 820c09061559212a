// What the shipped levels tell the player fits where it is shown: each description's title and
// line sit on one line inside their panel, and a level's chain has a description for every step
// from the opening to the pier.
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game_story/LevelRouteFixture.h"

namespace test {
namespace {

class LevelTextsStory : public LevelRouteFixture {};

TEST_F(LevelTextsStory, EveryDescriptionOfBothLevelsFitsItsPanelOnOneLine) {
    for (const char* level : {"level1", "level2"}) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(LoadLevel(level));
        // The opening's panel, one per target and one for the way to the pier.
        const size_t steps = story->allObjectives.size();
        ASSERT_GE(story->allDescs.size(), CommonActions::kFirstDescription + steps);
        for (size_t i = CommonActions::kFirstDescription; i < CommonActions::kFirstDescription + steps; ++i) {
            engine::Animation* panel = story->allDescs[i].get();
            ASSERT_NE(panel, nullptr) << "description " << i;
            panel->gameObject()->SetActive(true);
            const float scale = panel->GetComponentInParent<engine::Canvas>()->scaleFactor();
            int lines = 0;
            for (engine::Text* text : panel->GetComponentsInChildren<engine::Text>(true)) {
                const std::string path = text->transform()->Path();
                EXPECT_FALSE(text->text.empty()) << path;
                EXPECT_LE(text->PreferredSize(scale).x, engine::RectTransform::Of(text->gameObject())->rect().width + 1.f)
                    << path << ": \"" << text->text << "\" runs past its panel";
                ++lines;
            }
            EXPECT_EQ(lines, 2) << "a title and a line in description " << i;
            panel->gameObject()->SetActive(false);
        }
    }
}

}  // namespace
}  // namespace test

// The objective controller in a small level: the opening's timing, the chain as the player's
// touches drive it, the checkpoint clears and the motorcycle, the pointer's placement, the rate
// pop-up's count, the fatal punch and the final sequence, pause and resume, and bad scene data.
#include <gtest/gtest.h>

#include "engine/platform/Screen.h"
#include "engine/scene/Reflection.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game_story/StoryFixture.h"

namespace test {
namespace {

using engine::PreferenceStore;

// The tests share one clock that starts at LoadStory. The opening makes target 1 current between
// 7.9 and 8.1 s, so tests that need a live chain run 8.1 s first. Deadlines are mostly straddled,
// with one check just before and one just after, so a changed delay fails on one side or the
// other.
class CommonActionsTest : public StoryFixture {};

TEST_F(CommonActionsTest, TheOpeningShowsTheFirstTargetEightSecondsInThenItsDescription) {
    ASSERT_TRUE(LoadStory());
    // A single frame is run first, so the counter, the panels and source 8 are checked at the very
    // start of the opening, before its timed steps.
    Step();
    EXPECT_EQ(CommonActions::objConter, 0);
    EXPECT_TRUE(PanelsUp().empty());
    EXPECT_FALSE(Sound(8)->enabled());
    Seconds(3.1);
    EXPECT_TRUE(Sound(0)->enabled());
    EXPECT_TRUE(Sound(3)->enabled());
    Seconds(4.8);  // 7.9 s in
    EXPECT_EQ(CommonActions::objConter, 0);
    EXPECT_EQ(CommonActions::isPontrImgEnbld, 0);
    Seconds(0.2);  // 8.1 s in
    EXPECT_EQ(CommonActions::objConter, 1);
    EXPECT_EQ(CommonActions::isPontrImgEnbld, 1);
    EXPECT_EQ(Target(1)->tag(), "Objective");
    EXPECT_EQ(Target(0)->tag(), "Untagged");
    EXPECT_EQ(PanelsUp(), std::vector<int>{14});
    Seconds(1.0);
    EXPECT_EQ(PanelsUp(), std::vector<int>{15}) << "description 15 replaces 14 a second later";
}

TEST_F(CommonActionsTest, TouchesWalkTheChainAndClearAtTheCheckpointCounts) {
    ASSERT_TRUE(LoadStory());
    Seconds(8.1);
    ASSERT_EQ(CommonActions::objConter, 1);

    // A target that is not current does nothing when touched.
    Touch(Target(3));
    // The chain stands at 1, so touching target 3 must leave the counter alone; otherwise a player
    // could skip targets by walking into later ones.
    EXPECT_EQ(CommonActions::objConter, 1);

    // Each accepted touch adds one to the counter and moves the Objective tag to the next entry,
    // so two touches take 1 to 3.
    Touch(Target(1));
    Touch(Target(2));
    EXPECT_EQ(CommonActions::objConter, 3);
    EXPECT_EQ(Target(3)->tag(), "Objective");
    EXPECT_EQ(Target(2)->tag(), "Untagged");
    EXPECT_EQ(CommonActions::desCounter, 16);
    // At counter 3 the next target is renamed a marker three seconds later.
    Seconds(2.9);
    // The rename is due 3 s after the counter reaches 3: at 2.9 s the old name must still stand,
    // and at 3.1 s the new one. Target 4 is touched further down and relies on this new name.
    EXPECT_EQ(Target(4)->name(), "SetToAnimation");
    Seconds(0.2);
    EXPECT_EQ(Target(4)->name(), "Animation");

    // This touch brings the counter to 4, the first checkpoint. The coins, page 7 and the hidden
    // Enemies object are checked with no further time run, while page 3 and the muting follow on
    // timers.
    Touch(Target(3));
    EXPECT_EQ(CommonActions::objConter, 4);
    EXPECT_EQ(PreferenceStore::GetInt(PreferenceKeys::Sikka), 50);
    EXPECT_EQ(GameManagerAndUI::pagesConter, 7);
    EXPECT_TRUE(Sound(12)->gameObject()->activeSelf());
    EXPECT_FALSE(Object("Enemies")->activeSelf());
    Seconds(2.05);
    EXPECT_EQ(GameManagerAndUI::pagesConter, 3);
    // The muting is a separate, later step than the page change: source 3 is still audible 2.05 s
    // after the touch, and by 3.05 s source 8 alone has volume.
    EXPECT_NE(Sound(3)->volume, 0.f);
    Seconds(1.0);
    for (int i = 0; i < 13; ++i) EXPECT_EQ(Sound(i)->volume, i == 8 ? 1.f : 0.f) << "source " << i;
    EXPECT_TRUE(Sound(8)->enabled());
    // Panel 18 is the description for counter 4, as numbering starts at 14. Its text is switched
    // off under the results page while the chain has already moved on, and returning to page 1
    // switches it on again.
    EXPECT_FALSE(Panel(18)->GetComponentInChildren<engine::Text>(true)->enabled());
    // The clear itself makes one counted call towards the rate pop-up, so the stored count goes
    // from nothing to 1.
    EXPECT_EQ(PreferenceStore::GetInt(PreferenceKeys::RateUsPopUps), 1);

    // The player continues from the results page: the chain goes on.
    game->DirectSetCanvasPages(1);
    EXPECT_FALSE(Sound(8)->enabled());
    EXPECT_FALSE(Sound(12)->gameObject()->activeSelf());
    EXPECT_TRUE(Panel(18)->GetComponentInChildren<engine::Text>(true)->enabled());
    Touch(Target(4));  // named "Animation" now: "Activated" plays
    EXPECT_EQ(CommonActions::objConter, 5);
    EXPECT_TRUE(Target(4)->GetComponent<engine::Animation>()->IsPlaying("Activated"));
    // Counter 5 paid nothing; reaching 6 is the second checkpoint and adds another 50, making 100.
    Touch(Target(5));
    EXPECT_EQ(CommonActions::objConter, 6);
    EXPECT_EQ(PreferenceStore::GetInt(PreferenceKeys::Sikka), 100);
    game->DirectSetCanvasPages(1);
    Touch(Target(6));
    EXPECT_FALSE(Object("Bike")->activeSelf());
    EXPECT_TRUE(Object("BikeDummy")->activeSelf());
    Touch(Target(7));
    EXPECT_EQ(CommonActions::objConter, 8);
    EXPECT_TRUE(Object("Bike")->activeSelf()) << "the motorcycle is ridable from objective 8";
    EXPECT_FALSE(Object("BikeDummy")->activeSelf());
    EXPECT_EQ(PreferenceStore::GetInt(PreferenceKeys::Sikka), 150);
    game->DirectSetCanvasPages(1);
    Touch(Target(8));
    Touch(Target(9));
    EXPECT_EQ(CommonActions::objConter, 10);
    EXPECT_EQ(PreferenceStore::GetInt(PreferenceKeys::Sikka), 150) << "no clear past 8";
    // Past the end the last target keeps its tag: another touch only counts on, safely.
    Touch(Target(9));
    // Half a second is run so that work deferred by the extra touch also happens, with the counter
    // now beyond the end of the list.
    Seconds(0.5);
    EXPECT_EQ(CommonActions::objConter, 11);
    EXPECT_EQ(PreferenceStore::GetInt(PreferenceKeys::Sikka), 150);
}

TEST_F(CommonActionsTest, MarkerSoundsAndTheActivatedClipStopAfterTenObjectives) {
    ASSERT_TRUE(LoadStory());
    Seconds(8.1);
    // Renaming target 1 by hand sends its touch down the marker path without playing the chain up
    // to target 4.
    Target(1)->SetName("Animation");
    Touch(Target(1));
    EXPECT_TRUE(Target(1)->GetComponent<engine::Animation>()->IsPlaying("Activated"));
    // Beyond ten completed objectives the marker still advances but no longer plays its clip.
    CommonActions::objConter = 10;
    story->allObjectives.push_back(Object("Attacker"));  // entry 10: any object will do
    // Two extra entries are needed: the touch below raises the counter from 10 to 11, and index 11
    // must exist for the chain to have a next target.
    story->allObjectives.push_back(Object("BikeDummy"));
    engine::GameObject* marker = Target(9);
    marker->SetName("Animation");
    // The counter was set directly, so the chain never tagged this target; without the tag the
    // touch would be ignored.
    marker->SetTag("Objective");
    // The clip is stopped first, so that finding it not playing afterwards speaks for this touch
    // alone.
    marker->GetComponent<engine::Animation>()->Stop();
    Touch(marker);
    EXPECT_EQ(CommonActions::objConter, 11);
    EXPECT_FALSE(marker->GetComponent<engine::Animation>()->IsPlaying("Activated"));
}

struct Placement {
    const char* name;
    engine::Vector3 screen;
    bool behind;
    engine::Vector2 expected;
};

// The placement is a static function of plain numbers, so no level is loaded.
TEST(PointerPlacement, InFrontBehindAndOffToTheSide) {
    // 1280 x 720 screen, a 60 x 40 pointer: x in 30..1250, y in 20..700.
    const Placement cases[] = {
        {"in front, on screen", {400, 300, 10}, false, {400, 300}},
        {"in front, off to the right", {2000, 300, 10}, false, {1250, 300}},
        {"in front, off to the left and low", {-50, -90, 10}, false, {30, 20}},
        {"behind, on the left half", {200, 300, -10}, true, {1250, 300}},
        {"behind, on the right half", {900, 800, -10}, true, {30, 700}},
        {"behind, just left of the middle", {639, 300, -10}, true, {1250, 300}},
        {"behind, at the middle", {640, 300, -10}, true, {30, 300}},
    };
    // In front, each axis is clamped to the screen less half the pointer, so x 2000 becomes 1250
    // and y -90 becomes 20. Behind, x goes to the edge opposite its projection: 639 is under the
    // middle, 640, and gives 1250, while 640 itself gives 30. There y is still only clamped, 800
    // to 700.
    for (const Placement& c : cases) {
        const engine::Vector2 at = CommonActions::PointerPlacement(c.screen, c.behind, 1280, 720, 30, 20);
        EXPECT_FLOAT_EQ(at.x, c.expected.x) << c.name;
        EXPECT_FLOAT_EQ(at.y, c.expected.y) << c.name;
    }
}

TEST_F(CommonActionsTest, ThePointerFollowsTheTargetThroughTheViewCameraAndShowsPastThirtyMetres) {
    ASSERT_TRUE(LoadStory());
    Seconds(8.1);
    engine::Camera* cam = GameManagerAndUI::mainCam.get();
    ASSERT_NE(cam, nullptr);
    engine::Image* pointer = Object("StoryCanvas/Pointer")->GetComponent<engine::Image>();
    engine::RectTransform* rect = pointer->rectTransform();
    engine::GameObject* player = GameManagerAndUI::mainPlayer.get();
    ASSERT_NE(player, nullptr);

    // Target 1 straight ahead of the camera: the pointer sits on its projection.
    cam->transform()->SetPositionAndRotation({0, 1, -5}, engine::Quaternion::identity());
    Target(1)->transform()->SetPosition({3, 1, 40});
    Step();
    // The expected point is computed after the step, from the camera as that frame left it, and
    // compared within a pixel.
    const engine::Vector3 p = cam->WorldToScreenPoint(Target(1)->transform()->position());
    EXPECT_NEAR(rect->screenPosition().x, p.x, 1.0);
    EXPECT_NEAR(rect->screenPosition().y, p.y, 1.0);

    // Behind the camera its projection mirrors: a target behind and to the left projects onto
    // the right half, so the pointer goes to the left edge, and the other way round.
    const float halfW = rect->GetPixelAdjustedRect().width * 0.5f;
    // The camera stands at z -5 facing along +z, so z -40 is 35 m behind it. The pointer's centre
    // must stop half its width from the edge to stay wholly on the screen.
    Target(1)->transform()->SetPosition({-6, 1, -40});
    Step();
    EXPECT_NEAR(rect->screenPosition().x, halfW, 1.0);
    Target(1)->transform()->SetPosition({6, 1, -40});
    Step();
    EXPECT_NEAR(rect->screenPosition().x, engine::Screen::width() - halfW, 1.0);

    // Distance from the player: 25 m hides the pointer, 31 m shows it.
    const engine::Vector3 at = player->transform()->position();
    // The distance is measured from the player, not from the camera moved above; 25 and 31 m lie
    // on either side of the 30 m limit.
    Target(1)->transform()->SetPosition(at + engine::Vector3(0, 0, 25));
    Step();
    EXPECT_FALSE(pointer->enabled());
    Target(1)->transform()->SetPosition(at + engine::Vector3(0, 0, 31));
    Step();
    EXPECT_TRUE(pointer->enabled());
}

TEST_F(CommonActionsTest, TheRatePopUpShowsOnEveryEighthCall) {
    ASSERT_TRUE(LoadStory());
    Step();
    engine::GameObject* popup = Object("StoryCanvas/RateUs");
    struct Case {
        int stored, after;
        bool shown;
    };
    // The stored number counts calls since the last showing: 7 makes this the eighth, which shows
    // the pop-up and resets the count to 0. The last case runs with the pop-up still up and proves
    // that an uncounted-out call hides it again.
    for (const Case c : {Case{6, 7, false}, Case{7, 0, true}, Case{0, 1, false}}) {
        PreferenceStore::SetInt(PreferenceKeys::RateUsPopUps, c.stored);
        story->RateUs_ScreenPopup();
        EXPECT_EQ(PreferenceStore::GetInt(PreferenceKeys::RateUsPopUps), c.after) << "from " << c.stored;
        EXPECT_EQ(popup->activeSelf(), c.shown) << "from " << c.stored;
    }
    // With the key deleted the count starts from zero, so the first showing comes on call 8 rather
    // than earlier.
    PreferenceStore::DeleteKey(PreferenceKeys::RateUsPopUps);
    std::vector<int> shownAt;
    for (int call = 1; call <= 24; ++call) {
        story->RateUs_ScreenPopup();
        if (popup->activeSelf()) shownAt.push_back(call);
    }
    EXPECT_EQ(shownAt, (std::vector<int>{8, 16, 24}));
}

TEST_F(CommonActionsTest, TheFatalPunchKillsThePlayerSevenSecondsAfterTheAttackerArrives) {
    ASSERT_TRUE(LoadStory());
    Seconds(8.1);
    // A known starting health lets the check at 6.9 s prove that nothing was taken off before the
    // kill.
    Player()->Health = 100.f;
    story->CallSH_HitsPunch();
    EXPECT_TRUE(Sound(6)->enabled());
    EXPECT_FALSE(Sound(7)->enabled());
    Seconds(1.05);
    EXPECT_TRUE(Sound(7)->enabled());
    Seconds(4.0);
    // This is 5.05 s after the call: page 6 comes up about two seconds before the health drops to
    // 0.
    EXPECT_EQ(GameManagerAndUI::pagesConter, 6);
    Seconds(1.85);  // 6.9 s
    EXPECT_EQ(Player()->Health, 100.f);
    Seconds(0.15);
    EXPECT_EQ(Player()->Health, 0.f);
}

TEST_F(CommonActionsTest, TheFinalSequenceSwapsCamerasAndEndsOnTheGameCompletedPage) {
    ASSERT_TRUE(LoadStory());
    Seconds(8.1);
    // The view camera's object is taken before the sequence starts, because the sequence switches
    // it off and the test must still be able to ask about it.
    engine::GameObject* view = GameManagerAndUI::mainCam->gameObject();
    ASSERT_TRUE(engine::InvokeMethod(story, "GameComplete"));  // a scene event starts it by name
    for (int i = 0; i < 13; ++i) EXPECT_FALSE(Sound(i)->enabled()) << "source " << i;
    EXPECT_FALSE(Object("Enemies")->activeSelf());
    Seconds(2.05);
    EXPECT_EQ(GameManagerAndUI::pagesConter, 0);
    EXPECT_TRUE(Sound(10)->enabled());
    EXPECT_FLOAT_EQ(Sound(11)->volume, 0.8f);
    EXPECT_FALSE(view->activeSelf());
    EXPECT_TRUE(Object("FinalCam")->activeSelf());
    // Running total 7.05 s: source 11 is now on and its volume has gone from 0.8 to 0.6.
    Seconds(5.0);
    EXPECT_TRUE(Sound(11)->enabled());
    EXPECT_FLOAT_EQ(Sound(11)->volume, 0.6f);
    // Running total 17.95 s, still on the cut-scene's page 0; the next 0.2 s crosses the 18 s mark
    // where page 8 appears.
    Seconds(10.9);
    EXPECT_EQ(GameManagerAndUI::pagesConter, 0);
    Seconds(0.2);
    EXPECT_EQ(GameManagerAndUI::pagesConter, 8);
    EXPECT_TRUE(Object("StoryCanvas/RateUs")->activeSelf()) << "the final sequence forces the pop-up";
    EXPECT_EQ(PreferenceStore::GetInt(PreferenceKeys::RateUsPopUps), 0);
    EXPECT_FALSE(Sound(10)->enabled());
    EXPECT_FALSE(Sound(11)->enabled());
    EXPECT_TRUE(Sound(8)->enabled());
}

TEST_F(CommonActionsTest, PauseHidesTheAttackerAndTextsResumeBringsThemBack) {
    ASSERT_TRUE(LoadStory());
    // At 9.5 s description 15 has replaced 14, so the text checked is the one on the screen.
    Seconds(9.5);
    engine::Text* text = Panel(15)->GetComponentInChildren<engine::Text>(true);
    game->DirectSetCanvasPages(2);
    EXPECT_FALSE(Object("Attacker")->activeSelf());
    EXPECT_FALSE(text->enabled());
    // The volume is changed during the pause to show that resuming sets source 3 to full, instead
    // of keeping whatever value it finds.
    Sound(3)->volume = 0.2f;
    game->DirectSetCanvasPages(1);
    EXPECT_TRUE(Object("Attacker")->activeSelf());
    EXPECT_TRUE(text->enabled());
    EXPECT_FLOAT_EQ(Sound(3)->volume, 1.f);
}

TEST_F(CommonActionsTest, MissingEntriesAreSkippedWithOneWarningEach) {
    ASSERT_TRUE(LoadStory());
    // Entry 0 is the one the opening leaves when it moves to target 1, so the gap is met at 8 s
    // and the chain must still advance.
    story->allObjectives[0] = nullptr;
    // Fifteen entries keep indices 0 to 14, so panel 14 can still show but its successor is out of
    // range.
    story->allDescs.resize(15);  // description 15 onward does not exist
    Seconds(8.1);
    EXPECT_EQ(CommonActions::objConter, 1);
    EXPECT_EQ(Target(1)->tag(), "Objective");
    // The same missing index is asked for twice, yet only one warning may be logged for it.
    story->Description(30);
    story->Description(30);
    int entry0 = 0, desc30 = 0;
    for (const std::string& line : log.Diagnostics()) {
        if (line.find("allObjectives[0] is missing") != std::string::npos) ++entry0;
        if (line.find("allDescs[30] is missing") != std::string::npos) ++desc30;
    }
    EXPECT_EQ(entry0, 1);
    EXPECT_EQ(desc30, 1);
    // This reaches 9.2 s, past the moment when 15 would replace 14: the old panel must be hidden
    // even though no new one exists.
    Seconds(1.1);
    EXPECT_TRUE(PanelsUp().empty()) << "panel 14 goes, and there is no 15 to follow it";
}

}  // namespace
}  // namespace test

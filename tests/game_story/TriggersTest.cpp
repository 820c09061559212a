// The level's small behaviours, each doing its one job: the indoor sound bed, activity points,
// the attacker area, the message panel, the scene doorway, the level keys and the reload after
// death, timed removal and spawning, and the sliding door.
#include <gtest/gtest.h>

#include "engine/input/InputScript.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/Application.h"
#include "engine/ui/Text.h"
#include "game/mission/AnyEventTrigger.h"
#include "game/mission/AutoDestroy.h"
#include "game/mission/AutoDisable.h"
#include "game/mission/AutoInstantiate.h"
#include "game/mission/IndoorManager.h"
#include "game/mission/OnReachActivity.h"
#include "game/mission/SceneController.h"
#include "game/mission/SciFiDoor.h"
#include "game/mission/SimpleLevelTransition.h"
#include "game/mission/UIMenssengerTrigger.h"
#include "game_story/StoryFixture.h"

namespace test {
namespace {

using engine::PreferenceStore;

// Tests call the trigger handlers directly with a tagged collider instead of moving bodies through
// physics, so an entry happens at the exact line that makes it.
class TriggersTest : public StoryFixture {
protected:
    // A body of the given tag to walk into volumes.
    engine::Collider* Body(const std::string& tag) {
        engine::GameObject* go = Make("Body " + tag);
        go->SetTag(tag);
        return go->AddComponent<engine::BoxCollider>();
    }
    // Makes an object with a trigger box and the behaviour under test on it. The behaviour's
    // fields can still be set before the next Step runs it.
    template <class T>
    T* Volume(const std::string& name) {
        engine::GameObject* go = Make(name);
        go->AddComponent<engine::BoxCollider>()->isTrigger = true;
        return go->AddComponent<T>();
    }
};

TEST_F(TriggersTest, AnIndoorAreaSwapsTheSoundBedAndLeavingSwapsItBack) {
    ASSERT_TRUE(LoadStory());
    Seconds(3.1);  // the opening has the ambience and the street bed on
    auto* indoor = Volume<IndoorManager>("Indoors");
    Step();
    // Turning on sources 1 to 12 makes each one that the indoor area switches off show up. Source
    // 0 is left out because it is checked by its volume.
    for (int i = 1; i < 13; ++i) Sound(i)->SetEnabled(true);

    // Source 5 is one of those that go off indoors, so it would reveal a swap set off by the wrong
    // tag.
    indoor->OnTriggerEnter(Body("Enemy"));
    EXPECT_TRUE(Sound(5)->enabled()) << "only the player switches the bed";

    engine::Collider* player = Body("Player");
    indoor->OnTriggerEnter(player);
    // Indoors only sources 2 and 3 stay on, with 3 at half volume and source 0 turned down to
    // silence.
    for (int i = 1; i < 13; ++i)
        EXPECT_EQ(Sound(i)->enabled(), i == 2 || i == 3) << "source " << i;
    EXPECT_EQ(Sound(0)->volume, 0.f);
    EXPECT_EQ(Sound(3)->volume, 0.5f);

    indoor->OnTriggerExit(player);
    // Leaving is not a plain undo: source 2 goes off, while source 3 stays on and returns to full
    // volume with source 0.
    EXPECT_FALSE(Sound(2)->enabled());
    EXPECT_TRUE(Sound(3)->enabled());
    EXPECT_EQ(Sound(3)->volume, 1.f);
    EXPECT_EQ(Sound(0)->volume, 1.f);
}

TEST_F(TriggersTest, ActivityPointsCountEveryEntryOnFootOrByVehicleAndClearEachTimePastTheTarget) {
    ASSERT_TRUE(LoadStory());
    // With three activities needed and no enemies, the entries alone decide when the level clears.
    // The citizen is ignored, the player and the vehicle make two, and the repeated player entry
    // makes three and pays 50.
    game->nosOfActvtisToClear = 3;
    game->nosOfEnmisToClear = 0;
    Step();
    auto* point = Volume<OnReachActivity>("Activity");
    int fired = 0;
    point->activity.AddListener([&] { ++fired; });
    engine::Collider* player = Body("Player");
    point->OnTriggerEnter(Body("Citizen"));
    point->OnTriggerEnter(player);
    point->OnTriggerEnter(Body("My Vehicle"));
    EXPECT_EQ(PreferenceStore::GetInt(PreferenceKeys::Sikka), 0);
    point->OnTriggerEnter(player);  // the same volume again still counts
    EXPECT_EQ(fired, 3);
    EXPECT_EQ(PreferenceStore::GetInt(PreferenceKeys::Sikka), 50);
    // The fourth entry is past the target, yet it pays another 50, for 100 in total.
    point->OnTriggerEnter(player);
    EXPECT_EQ(PreferenceStore::GetInt(PreferenceKeys::Sikka), 100) << "a fourth entry clears again";
}

TEST_F(TriggersTest, TheAttackerAreaSetsTheCounterOnceAndKeepsTheObjectiveController) {
    ASSERT_TRUE(LoadStory());
    Step();
    auto* area = Volume<AnyEventTrigger>("Attacker Area");
    engine::GameObject* areaObject = area->gameObject();
    // An enemy leaves the counter at 0 even after a frame has passed, so the later 2 can only come
    // from the player.
    area->OnTriggerEnter(Body("Enemy"));
    Step();
    EXPECT_EQ(CommonActions::startSHConter, 0);
    area->OnTriggerEnter(Body("Player"));
    EXPECT_EQ(CommonActions::startSHConter, 2);
    // The counter changes inside the handler, but the area's removal is looked for only after a
    // frame has run.
    Step();
    EXPECT_EQ(scene->Find("Attacker Area"), nullptr) << "the area removes itself";
    (void)areaObject;
    // The area must remove its own object and leave the objective controller alive, as the
    // remaining checks all work through it.
    ASSERT_EQ(CommonActions::Instance(), story) << "pause, resume and the attackers still need it";
    Seconds(8.0);
    EXPECT_EQ(CommonActions::objConter, 1) << "the chain goes on";
    // Page 2 hides the attacker and page 1 brings it back, which shows that the controller still
    // holds its reference.
    game->DirectSetCanvasPages(2);
    EXPECT_FALSE(Object("Attacker")->activeSelf());
    game->DirectSetCanvasPages(1);
    EXPECT_TRUE(Object("Attacker")->activeSelf());
}

TEST_F(TriggersTest, AMessageAreaShowsItsTextWhileThePlayerStandsInIt) {
    ASSERT_TRUE(LoadStory());
    engine::GameObject* panel = Make("MenssagesPanel");
    engine::Text* text = Make("Line", panel->transform())->AddComponent<engine::Text>();
    // The panel is hidden before the area's first frame, so the area has to find it by name among
    // inactive objects too.
    panel->SetActive(false);
    auto* area = Volume<UIMenssengerTrigger>("Message Area");
    area->TextToShow = "The door opens when you come close.";
    Step();
    ASSERT_EQ(area->TextPanel.get(), panel) << "found by name although hidden";
    area->OnTriggerEnter(Body("Enemy"));
    EXPECT_FALSE(panel->activeSelf());
    engine::Collider* player = Body("Player");
    area->OnTriggerEnter(player);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(text->text, "The door opens when you come close.");
    // Leaving clears the text as well as hiding the panel, so an old message cannot appear the
    // next time the panel opens.
    area->OnTriggerExit(player);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(text->text, "");

    // Without its panel the area does nothing.
    auto* lonely = Volume<UIMenssengerTrigger>("Lonely Area");
    // The name is changed before the first frame, so the search at start-up already uses the one
    // that matches nothing.
    lonely->MessageFieldName = "NoSuchPanel";
    Step();
    lonely->OnTriggerEnter(player);
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(TriggersTest, ADoorwayLoadsItsSceneWhenThePlayerWalksIn) {
    ASSERT_TRUE(LoadStory());
    auto* doorway = Volume<SimpleLevelTransition>("Doorway");
    doorway->DesiredLevelName = "mission_menu";
    Step();
    // The citizen goes first: had it started a load, the two frames that follow would show the
    // menu as the active scene.
    doorway->OnTriggerEnter(Body("Citizen"));
    Step(2);
    EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "mission_level");
    doorway->OnTriggerEnter(Body("Player"));
    Step(2);
    EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "mission_menu");
}

TEST_F(TriggersTest, TheLevelKeysQuitAndReloadOnlyWhenSwitchedOn) {
    ASSERT_TRUE(LoadStory());
    auto* keys = Make("Keys")->AddComponent<SceneController>();
    Step();
    // The quit request is kept outside the scene, so one left by an earlier test would spoil the
    // check below.
    engine::Application::ResetQuit();
    ASSERT_TRUE(engine::InputScript::LoadText("+1 key tap Escape\n+2 key tap P\n", "keys"));
    // Six frames are enough to play both taps, so the checks prove that the keys were ignored and
    // not that they were still to come.
    Step(6);
    EXPECT_FALSE(engine::Application::quitRequested());
    EXPECT_NE(scene->Find("Keys"), nullptr) << "no reload while the P key is off";

    keys->ExitGameWhenPressEsc = true;
    keys->ResetLevelWhenPressP = true;
    ASSERT_TRUE(engine::InputScript::LoadText("+1 key tap Escape\n", "escape"));
    Step(3);
    EXPECT_TRUE(engine::Application::quitRequested());
    engine::Application::ResetQuit();
    ASSERT_TRUE(engine::InputScript::LoadText("+1 key tap P\n", "p"));
    Step(4);
    // The reload replaces the scene, so the pointer is fetched again before it is used. The "Keys"
    // object was made by the test and is not in the level file, so its absence proves a fresh
    // load.
    scene = engine::SceneManager::GetActiveScene();
    EXPECT_EQ(scene->name(), "mission_level");
    EXPECT_EQ(scene->Find("Keys"), nullptr) << "the level was loaded again from its file";
}

TEST_F(TriggersTest, ADeadPlayersLevelReloadsFourSecondsLaterOnce) {
    ASSERT_TRUE(LoadStory());
    auto* reset = Make("Reset")->AddComponent<SceneController>();
    reset->ResetLevelWhenPlayerDie = true;
    reset->pl = Player();
    Step();
    Player()->IsDead = true;
    // The player stays dead on every frame of this wait. The call is still pending at 3.9 s, and
    // the next 0.2 s carries the time to 4.1 s, past the four-second delay.
    Seconds(3.9);
    EXPECT_NE(scene->Find("Reset"), nullptr);
    EXPECT_TRUE(reset->IsInvoking("ResetLevel"));
    Seconds(0.2);
    scene = engine::SceneManager::GetActiveScene();
    EXPECT_EQ(scene->Find("Reset"), nullptr) << "reloaded";
}

TEST_F(TriggersTest, TimedRemovalSwitchingOffAndSpawning) {
    ASSERT_TRUE(LoadStory());
    Make("Destroyed")->AddComponent<AutoDestroy>()->SecondsToDestroy = 1.f;
    Make("Disabled")->AddComponent<AutoDisable>()->SecondsToDisable = 0.5f;
    engine::GameObject* spawner = Make("Spawner");
    spawner->transform()->SetPosition({4, 0, 2});
    auto* once = spawner->AddComponent<AutoInstantiate>();
    std::string error;
    // The template is loaded by hand because the component is built in code and not read from a
    // level file.
    once->Prefab.path = "prefabs/guns/ammo_box.json";
    once->Prefab.asset = engine::Assets::Load<engine::Prefab>(once->Prefab.path, error);
    engine::GameObject* repeater = Make("Repeater");
    auto* again = repeater->AddComponent<AutoInstantiate>();
    again->Prefab = once->Prefab;
    again->TimeToSpawn = 1.f;
    again->Repeat = true;
    again->RepeatingTime = 0.5f;
    ASSERT_TRUE(once->Prefab) << "a shipped template";
    // Counts root objects with "Ammo" in their name, so the children of a copy do not add to the
    // number.
    auto copies = [&] {
        int n = 0;
        for (engine::GameObject* go : scene->ObjectsInOrder(true))
            if (!go->transform()->parent() && go->name() != "Spawner" && go->name() != "Repeater" &&
                go->name().find("Ammo") != std::string::npos)
                ++n;
        return n;
    };
    // Taken before any time passes, so the later checks measure only what the spawners added.
    const int before = copies();
    Seconds(0.45);
    EXPECT_TRUE(Object("Disabled")->activeSelf());
    Seconds(0.1);
    EXPECT_FALSE(Object("Disabled")->activeSelf());
    Seconds(0.5);  // 1.05 s
    EXPECT_EQ(scene->Find("Destroyed"), nullptr);
    EXPECT_EQ(copies() - before, 1) << "the repeater's first copy";
    Seconds(1.0);  // 2.05 s: the single copy, and the repeater's copies at 1, 1.5 and 2 s
    // One from the single spawner, which keeps its default delay, and three from the repeater.
    EXPECT_EQ(copies() - before, 4);
}

TEST_F(TriggersTest, TheSlidingDoorOpensNearThePlayerAndClosesAfter) {
    ASSERT_TRUE(LoadStory());
    engine::GameObject* frame = Make("Door");
    frame->transform()->SetPosition({0, 0, 20});
    engine::Transform* left = Make("Left", frame->transform())->transform();
    engine::Transform* right = Make("Right", frame->transform())->transform();
    left->SetPosition({-0.75f, 1.6f, 20});
    right->SetPosition({0.75f, 1.6f, 20});
    auto* door = frame->AddComponent<SciFiDoor>();
    door->LeftDoor = left;
    door->RightDoor = right;
    door->player = Player();
    Player()->transform()->SetPosition({0, 0, 0});
    // The leaves have to be in place before this frame, since the open positions are worked out
    // from where they stand: 2 m outward, from 0.75 to 2.75 on the right and mirrored on the left.
    Step();
    EXPECT_FLOAT_EQ(door->leftDoorOpenedPosition.x, -2.75f);
    EXPECT_FLOAT_EQ(door->rightDoorOpenedPosition.x, 2.75f);

    Step(10);
    EXPECT_FLOAT_EQ(right->position().x, 0.75f) << "20 m away: closed";

    // Within 5 m each frame covers 8 x frame time of what is left: 8/60 at 60 frames a second.
    Player()->transform()->SetPosition({0, 0, 16});
    // The player is now 4 m from the door, and one frame takes the right leaf from 0.75 to about
    // 1.017.
    Step();
    EXPECT_NEAR(right->position().x, 0.75f + 2.f * (8.f / 60.f), 1e-4);
    EXPECT_NEAR(left->position().x, -0.75f - 2.f * (8.f / 60.f), 1e-4);
    // A frame of 1/8 s or more covers all of it.
    Step(1, 0.125);
    EXPECT_NEAR(right->position().x, 2.75f, 1e-4);
    Player()->transform()->SetPosition({0, 0, 10});
    // From 10 m away the door closes. 8 x 0.2 is 1.6, more than the whole way, yet the leaves must
    // stop at their closed places and not overshoot.
    Step(1, 0.2);
    EXPECT_NEAR(right->position().x, 0.75f, 1e-4);
    EXPECT_NEAR(left->position().x, -0.75f, 1e-4);
}

}  // namespace
}  // namespace test

// Every leg of the shipped levels' objective chains, each from where the leg before ends: the
// target can be reached (on foot, or on the motorcycle the chain hands out for its ride) and
// touching it through the player's own stick moves the chain on with the next description and
// beacon, the checkpoint clears coming where they should. The last row of each level is the run
// from the final target to the pier's end, which plays the final sequence to the game-completed
// page.
//
// The giants are switched off here: they chase the player all level long, and a leg started in
// code would meet them where a real run never does; their punch has its own test.
#include "game_story/ChainRouteFixture.h"

namespace test {
namespace {

using engine::Vector3;

struct Leg {
    const char* name;
    const char* level;
    int target;                       // the target this leg touches (0: the finale after the last)
    std::vector<Vector3> meshVia;     // walked over the mesh first, in turn
    std::vector<Vector3> straightVia; // then walked in straight lines
    bool ride = false;                // the motorcycle takes the player to the target
};

// The mesh leads into the warehouse through its sliding door and up its stairs. Down from the
// mezzanine: over its edge to the floor, the way a player in a hurry goes, round the floor's
// beacon and out of the door.
const std::vector<Vector3> kOutOfWarehouse = {{21, 0, 25}, {24, 0, 22}, {32, 0, 22}, {36, 0, 25}, {42, 0, 25}, {50, 0, 25}};

const Leg kLegs[] = {
    {"Level1Alley", "level1", 1, {}, {}},
    {"Level1Park", "level1", 2, {}, {}},
    {"Level1Warehouse", "level1", 3, {}, {}},
    {"Level1Mezzanine", "level1", 4, {}, {}},
    {"Level1MarketRow", "level1", 5, {}, kOutOfWarehouse},
    {"Level1EastCorner", "level1", 6, {}, {}},
    {"Level1StuntLot", "level1", 7, {}, {}},
    {"Level1Ride", "level1", 8, {}, {}, true},
    {"Level1PlazaStage", "level1", 9, {}, {}},
    {"Level1Finale", "level1", 0, {}, {}},
    {"Level2Promenade", "level2", 1, {}, {}},
    {"Level2WestRoad", "level2", 2, {}, {}},
    {"Level2NorthWestCorner", "level2", 3, {}, {}},
    {"Level2ParkLawn", "level2", 4, {}, {}},
    {"Level2NorthRoad", "level2", 5, {}, {}},
    {"Level2NorthEastBlock", "level2", 6, {}, {}},
    {"Level2SouthEastCorner", "level2", 7, {}, {}},
    {"Level2Ride", "level2", 8, {}, {}, true},
    {"Level2Plaza", "level2", 9, {}, {}},
    {"Level2Finale", "level2", 0, {}, {}},
};

class ChainLeg : public ChainRouteFixture, public ::testing::WithParamInterface<Leg> {};

TEST_P(ChainLeg, TheTargetIsReachedThroughThePlayersInputAndTheChainMovesOn) {
    const Leg& leg = GetParam();
    ASSERT_TRUE(StartChain(leg.level));
    EXPECT_TRUE(log.Diagnostics().empty()) << ::testing::PrintToString(log.Diagnostics());
    // The beacons, then the pier: an entry the pointer leads to that no touch completes.
    const int last = static_cast<int>(story->allObjectives.size()) - 2;
    ASSERT_GE(last, 8) << "a chain of at least eight targets with the ride";
    ASSERT_EQ(story->allObjectives[last + 1]->name(), "Pier");
    const int k = leg.target == 0 ? last + 1 : leg.target;
    SkipTo(k == last + 1 ? last : k);
    if (leg.target == 0) {  // the last target, touched in code: the finale leg starts there
        story->NextObjective();
        story->CallNextDescription();
        Frames(60);
        PlacePlayer(story->allObjectives[last]->transform()->position() + Vector3(0, 0.1f, -2.f));
    }
    ASSERT_FALSE(HasFatalFailure());
    if (engine::GameObject* giants = Find("Enemies")) giants->SetActive(false);
    const int coins = engine::PreferenceStore::GetInt(PreferenceKeys::Sikka);

    if (leg.target == 0) {
        engine::GameObject* finale = Find("Ridable/Finale");
        ASSERT_NE(finale, nullptr);
        ASSERT_TRUE(finale->activeInHierarchy()) << "the pier's finale is live once the ride is handed out";
        EXPECT_EQ(story->CurrentTarget(), story->allObjectives[last + 1].get()) << "the pointer leads to the pier";
        ASSERT_TRUE(WalkRoute({finale->transform()->position()})) << stuck.str();
        ASSERT_TRUE(WaitForPage(0, 3.f)) << "the final sequence's cut-scene; page " << Page();
        EXPECT_TRUE(story->finalBoatCam->gameObject()->activeSelf());
        EXPECT_FALSE(story->pointerImg->gameObject()->activeSelf()) << "no pointer over the cut-scene";
        for (const auto& desc : story->allDescs)
            if (desc) EXPECT_FALSE(desc->gameObject()->activeSelf()) << desc->gameObject()->name() << " over the cut-scene";
        EXPECT_TRUE(WaitForPage(8, 19.f)) << "the game-completed page; page " << Page();
        EXPECT_TRUE(story->rateUs_Screen->activeInHierarchy()) << "the final sequence shows the rate pop-up";
        return;
    }

    engine::GameObject* target = story->allObjectives[k].get();
    ASSERT_TRUE(target->CompareTag("Objective"));
    if (!leg.meshVia.empty()) ASSERT_TRUE(WalkRoute(leg.meshVia)) << stuck.str();
    if (!leg.straightVia.empty()) ASSERT_TRUE(WalkStraight(leg.straightVia)) << stuck.str();
    if (leg.ride) {
        engine::GameObject* ridable = Find("Ridable/Motorcycle");
        ASSERT_NE(ridable, nullptr);
        ASSERT_TRUE(ridable->activeInHierarchy()) << "the motorcycle is handed out at the ride";
        EXPECT_FALSE(Find("Motorcycle Cover")->activeSelf());
        Vehicle* bike = ridable->GetComponent<Vehicle>();
        ASSERT_NE(bike, nullptr);
        ASSERT_TRUE(MountBike(bike)) << stuck.str();
        ASSERT_TRUE(RideTo(bike, target->transform()->position(), 6.f)) << stuck.str();
    }
    ASSERT_TRUE(FollowRoute(target->transform()->position(), 2.2f)) << stuck.str();
    ASSERT_TRUE(Reach(k)) << stuck.str();

    EXPECT_EQ(CommonActions::objConter, k + 1);
    EXPECT_FALSE(target->CompareTag("Objective"));
    EXPECT_TRUE(story->allObjectives[k + 1]->CompareTag("Objective")) << "the next beacon (after the last: the pier)";
    Frames(60);
    engine::Animation* panel = story->allDescs[CommonActions::kFirstDescription + k + 1].get();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->gameObject()->activeSelf()) << "the next description is on the screen";
    const bool checkpoint = k + 1 == 4 || k + 1 == 6 || k + 1 == 8;
    EXPECT_EQ(engine::PreferenceStore::GetInt(PreferenceKeys::Sikka), coins + (checkpoint ? 50 : 0));
    if (checkpoint) EXPECT_TRUE(WaitForPage(3, 3.f)) << "the results page after a checkpoint; page " << Page();
    else EXPECT_NE(Page(), 7) << "no checkpoint clear between the checkpoints";
}

INSTANTIATE_TEST_SUITE_P(Shipped, ChainLeg, ::testing::ValuesIn(kLegs),
                         [](const ::testing::TestParamInfo<Leg>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace test

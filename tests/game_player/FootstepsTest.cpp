/*
 * Drives the player over ground tagged "Asphalt" with virtual input and checks which footstep
 * clips sound, how often, and what happens to the step timer. Each test builds the level, fills
 * the player's footstep table, starts a play log and then walks, so the log holds the walk's
 * sounds. The table cases compare clips frame by frame, while the last test counts how a single
 * row's clips are shared out over many steps.
 */
#include <algorithm>
#include <map>

#include "PlayerFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioPlayLog.h"

using namespace engine;

namespace {

AssetRef<AudioClip> Clip(const std::string& name) {
    AssetRef<AudioClip> ref;
    ref.path = name;
    // 441 zero samples at 44100 per second make 0.01 s of silence, far shorter than the gap
    // between steps.
    ref.asset = AudioClip::Create(name, std::vector<int16_t>(441, 0), 1, 44100);
    return ref;
}

// Clips are kept as names because gtest builds the parameters before any SetUp runs; the test body
// turns them into real clips.
struct Row {
    const char* tag;
    std::vector<const char*> clips;
};

struct FootstepCase {
    // Also becomes the gtest case name, so it must be unique and hold only letters and digits.
    const char* name;
    std::vector<Row> table;
    std::vector<const char*> expected;  // clips that sound together at each step (one per matching row)
    bool timerResets;                    // a matching row was found (even one without clips)
};
// A failing case prints as its name, not as raw bytes.
void PrintTo(const FootstepCase& c, std::ostream* os) { *os << c.name; }

class FootstepTest : public test::PlayerFixture, public ::testing::WithParamInterface<FootstepCase> {};

TEST_P(FootstepTest, EveryRowMatchingTheGroundTagPlaysAtEachStep) {
    const FootstepCase& c = GetParam();
    Ground("Asphalt");
    Level();
    Player();
    for (const Row& r : c.table) {
        ThirdPersonController::FootstepAudios row;
        row.SurfaceTag = r.tag;
        for (const char* clip : r.clips) row.AudioClips.push_back(Clip(clip));
        player->FootstepAudioClips.push_back(row);
    }
    AudioPlayLog plays;
    Frames(3);
    Axis("Vertical", 1.f);
    const float walk = 4.f;
    Seconds(walk);

    const auto& events = plays.events();
    // Group what played by frame: each step is one frame.
    std::map<uint64_t, std::vector<std::string>> steps;
    for (const auto& e : events) {
        EXPECT_TRUE(e.oneShot);
        EXPECT_EQ(e.source.get(), player->gameObject());
        steps[e.frame].push_back(e.clip);
    }
    if (c.expected.empty()) {
        EXPECT_TRUE(events.empty());
    } else {
        // Walking (factor ~0.5) steps every MaxFootstepTime / 0.5 = 0.9 s.
        const float interval = player->MaxFootstepTime / 0.5f;
        // With a 0.9 s interval, 4 s of walking gives 4.44 intervals, so 3 to 5 steps pass.
        EXPECT_GE(static_cast<float>(steps.size()), std::floor(walk / interval) - 1.f);
        EXPECT_LE(static_cast<float>(steps.size()), std::ceil(walk / interval));
        for (auto& [frame, clips] : steps) {
            std::vector<std::string> want(c.expected.begin(), c.expected.end());
            // The comparison is ordered: clips within one frame must come in table order.
            EXPECT_EQ(clips, want) << "frame " << frame;
        }
    }
    // An empty expected list fits both "no row" and "row without clips"; only the timer tells them
    // apart.
    if (c.timerResets) EXPECT_LT(player->currentFootstep(), player->MaxFootstepTime);
    else EXPECT_GE(player->currentFootstep(), player->MaxFootstepTime);

    // Standing still: the timer resets and nothing more plays.
    Axis("Vertical", 0.f);
    Frames(1);
    // Drops whatever the walk and the stopping frame logged, so only sounds made at rest count.
    plays.Clear();
    Seconds(2.f);
    EXPECT_TRUE(plays.events().empty());
    EXPECT_EQ(player->currentFootstep(), 0.f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FootstepTest,
    ::testing::Values(
        FootstepCase{"OneMatchingRow", {{"Asphalt", {"asphalt1"}}}, {"asphalt1"}, true},
        FootstepCase{"EveryMatchingRowPlays",
                     {{"Asphalt", {"asphaltA"}}, {"Grass", {"grass1"}}, {"Asphalt", {"asphaltB"}}},
                     {"asphaltA", "asphaltB"},
                     true},
        FootstepCase{"NoRowMatches", {{"Grass", {"grass1"}}, {"Metal", {"metal1"}}}, {}, false},
        FootstepCase{"MatchingRowWithoutClips", {{"Asphalt", {}}}, {}, true}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(FootstepTest, ARowWithSeveralClipsPicksAmongThem) {
    Ground("Asphalt");
    Level();
    Player();
    ThirdPersonController::FootstepAudios row;
    row.SurfaceTag = "Asphalt";
    for (const char* name : {"a", "b", "c"}) row.AudioClips.push_back(Clip(name));
    player->FootstepAudioClips.push_back(row);
    player->MaxFootstepTime = 0.05f;  // a step every 0.1 s at walking pace
    AudioPlayLog plays;
    Frames(3);
    Axis("Vertical", 1.f);
    Seconds(6.f);
    std::map<std::string, int> counts;
    for (const auto& e : plays.events()) ++counts[e.clip];
    // A clip that never played has no entry, so the loop below would miss it.
    EXPECT_EQ(counts.size(), 3u);
    // 6 s at 0.1 s a step is about 60 steps, near 20 per clip if picked evenly, so 5 leaves wide
    // room for chance.
    for (auto& [clip, n] : counts) EXPECT_GT(n, 5) << clip;
}

}  // namespace

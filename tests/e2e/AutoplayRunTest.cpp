// --autoplay and --soak through the executable: the bot goes from the front panel through the
// menu into level1 by tapping the buttons it sees, follows the pointer through level1 to its end
// with the giants after it, goes back to the menu, buys a gun with coins it earned and the coin
// adverts paid and starts level2; the soak goes round every scene and reports its memory; the
// options refuse what they cannot use.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/ScriptedRun.h"
#include "engine/storage/PreferenceStore.h"

namespace {

namespace fs = std::filesystem;

constexpr bool kSanitized = e2e::kSanitizedBuild;

struct Ran {
    int exitCode = -1;
    nlohmann::json summary;
    std::string err;
};

// The game with the bot, in the calling test's own folder. Arguments are fixed strings of this
// file.
Ran Bot(const std::string& args) {
    const fs::path dir = e2e::TestFolder("e2e_bot_");
    fs::remove_all(dir / "data");
    const fs::path errFile = dir / "stderr.txt";
    const std::string cmd = std::string(BRAWLER_APP) + " --headless --data-dir " + (dir / "data").string() + " " + args +
                            " 2>" + errFile.string();
    Ran r;
    const e2e::CommandOutput ran = e2e::RunCommand(cmd);
    r.exitCode = ran.exitCode;
    if (ran.out.find_last_not_of('\n') != std::string::npos) r.summary = e2e::SummaryLine(ran.out);
    r.err = e2e::ReadFile(errFile);
    return r;
}

int Stored(const std::string& key) {
    const fs::path data = e2e::TestFolder("e2e_bot_") / "data";
    if (!engine::PreferenceStore::Open(data)) return -1;
    const int v = engine::PreferenceStore::GetInt(key);
    engine::PreferenceStore::Close();
    return v;
}

bool Has(const nlohmann::json& list, const nlohmann::json& value) {
    return list.is_array() && std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

// Each seed sends the traffic, the gunmen and the citizens another way, and with them the
// giants' chase; the bot has to get through whichever way it goes.
class AutoplayClear : public ::testing::TestWithParam<int> {};

TEST_P(AutoplayClear, FromTheFrontPanelThroughLevel1ToItsEndThenBuysAGunAndStartsLevel2) {
    if (kSanitized) GTEST_SKIP() << "minutes of game time: too slow under the sanitizers; the soak covers them";
    // Adverts fill, so the results page's rewarded advert and the menu's coin adverts pay.
    Ran r = Bot("--autoplay 2 --seed " + std::to_string(GetParam()));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(r.summary.contains("autoplay")) << r.summary.dump();
    const nlohmann::json& a = r.summary["autoplay"];
    SCOPED_TRACE(a.dump());
    ASSERT_EQ(a["levels"].size(), 2u);
    const nlohmann::json& first = a["levels"][0];
    EXPECT_EQ(first["scene"], "level1");
    // All nine targets, the three checkpoints on the way, the boat's cut-scene and the
    // game-completed page.
    EXPECT_TRUE(first["completed"].get<bool>());
    EXPECT_EQ(first["objectives_reached"], 9);
    EXPECT_GE(first["checkpoints_cleared"].get<int>(), 3);
    EXPECT_EQ(first["gave_up_on"], "");
    EXPECT_GT(first["seconds"].get<double>(), 0.0);
    EXPECT_TRUE(Has(a["pages"], 7));
    EXPECT_TRUE(Has(a["pages"], 3));
    EXPECT_TRUE(Has(a["pages"], 8));
    EXPECT_GE(a["rides"].get<int>(), 1) << "the motorcycle to its target";
    const std::vector<std::string> level1 = {"BIG CITY BRAWLER", "THE ALLEY",      "THE PARK",      "THE WAREHOUSE",
                                             "UP THE STAIRS",    "THE MARKET ROW", "THE EAST CORNER", "THE STUNT LOT",
                                             "RIDE",             "THE PLAZA STAGE", "THE BOAT"};
    const nlohmann::json& titles = a["descriptions"];
    ASSERT_GE(titles.size(), level1.size());
    for (size_t i = 0; i < level1.size(); ++i) EXPECT_EQ(titles[i], level1[i]) << "description " << i;
    // Back in the menu a gun bought: the first locked one costs 1000 coins; then level2.
    ASSERT_GE(a["bought"].size(), 1u);
    EXPECT_EQ(a["bought"][0], "weapon for 1000");
    EXPECT_GT(a["adverts_watched"].get<int>(), 0);
    EXPECT_EQ(Stored("Weapon Bought1"), 1);
    EXPECT_EQ(a["levels_started"], 2);
    EXPECT_EQ(a["levels"][1]["scene"], "level2");
}

INSTANTIATE_TEST_SUITE_P(Seeds, AutoplayClear, ::testing::Values(3, 7, 12));

TEST(AutoplayRun, TheBotTapsItsWayFromTheFrontPanelToTheLevelPage) {
    // Short enough for every build: the logo, PLAY, the loading screen, the menu's PLAY and the
    // level's PLAY, all by finger.
    Ran r = Bot("--autoplay --ads nofill --frames 900");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const nlohmann::json& a = r.summary["autoplay"];
    SCOPED_TRACE(r.summary.dump());
    EXPECT_GE(a["scene_loads"].get<int>(), 2);
    EXPECT_TRUE(r.summary["scene"] == "main_menu" || r.summary["scene"] == "level1");
    EXPECT_EQ(Stored("Sikka"), 100) << "the menu's first start, nothing spent";
}

TEST(AutoplayRun, SoakGoesRoundEverySceneAndReportsItsMemory) {
    // 36 s of game time: every scene of the build list in turn, random touches between the bot's.
    Ran r = Bot("--soak 0.01 --seed 3");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    SCOPED_TRACE(r.summary.dump());
    ASSERT_TRUE(r.summary.contains("soak"));
    const nlohmann::json& s = r.summary["soak"];
    EXPECT_NEAR(s["game_hours"].get<double>(), 0.01, 0.001);
    EXPECT_EQ(r.summary["frames"], 2160);
    EXPECT_GT(s["rss_start_kb"].get<long>(), 0);
    EXPECT_GE(s["rss_peak_kb"].get<long>(), s["rss_end_kb"].get<long>());
    EXPECT_GE(s["rss_warm_kb"].get<long>(), s["rss_start_kb"].get<long>());
    EXPECT_TRUE(s["rss_growth_kb_per_hour"].is_number());
    // The front panel comes round at least twice, and each time its figure is taken.
    ASSERT_GE(s["rss_at_front_panel"].size(), 2u);
    EXPECT_GT(s["rss_at_front_panel"][1]["kb"].get<long>(), 0);
    // Eleven scenes in the build list, each loaded at least once.
    EXPECT_GE(r.summary["autoplay"]["scene_loads"].get<int>(), 11);
}

TEST(AutoplayRun, OptionsItCannotUseAreRefused) {
    const fs::path script = e2e::TestFolder("e2e_bot_") / "script.txt";
    std::ofstream(script) << "1 tap Jump\n";
    struct Row {
        std::string args;
        const char* says;
    };
    const Row rows[] = {
        {"--autoplay 0", "--autoplay: expected a number of levels from 1 to 100"},
        {"--autoplay two", "--autoplay: expected a number of levels from 1 to 100"},
        {"--soak 0", "--soak: expected hours of game time"},
        {"--soak -1", "--soak: expected hours of game time"},
        {"--soak 1h", "--soak: expected hours of game time"},
        {"--autoplay --input-script " + script.string(), "--autoplay: the bot makes its own input"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args);
        Ran r = Bot(row.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(row.says), std::string::npos) << r.err;
    }
}

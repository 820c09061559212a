// --autoplay and --soak through the executable: the bot goes from the front panel through the
// menu into level1 by tapping the buttons it sees, follows the pointer to the first checkpoint,
// goes back to the menu and buys a gun with coins it earned and the coin adverts paid; the soak
// goes round every scene and reports its memory; the options refuse what they cannot use.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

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

TEST(AutoplayRun, FromTheFrontPanelThroughLevel1ToTheCheckpointThenBuysAGunAndClearsLevel2) {
    if (kSanitized) GTEST_SKIP() << "minutes of game time: too slow under the sanitizers; the soak covers them";
    // Adverts fill, so the results page's rewarded advert and the menu's coin adverts pay. The
    // seed decides the traffic, the citizens and the shots; on this one the giants let the bot
    // through level2 to its end.
    Ran r = Bot("--autoplay 2 --seed 22");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(r.summary.contains("autoplay")) << r.summary.dump();
    const nlohmann::json& a = r.summary["autoplay"];
    SCOPED_TRACE(a.dump());
    EXPECT_EQ(a["levels_started"], 2);
    ASSERT_EQ(a["levels"].size(), 2u);
    const nlohmann::json& first = a["levels"][0];
    const nlohmann::json& second = a["levels"][1];
    EXPECT_EQ(first["scene"], "level1");
    EXPECT_EQ(second["scene"], "level2");
    // The alley, the park and the warehouse: the third target clears the level.
    EXPECT_GE(first["objectives_reached"].get<int>(), 3);
    EXPECT_GE(first["checkpoints_cleared"].get<int>(), 1);
    // level2 to its end: the final cut-scene and the game-completed page.
    EXPECT_GE(second["objectives_reached"].get<int>(), 7);
    EXPECT_GE(second["checkpoints_cleared"].get<int>(), 3);
    EXPECT_TRUE(second["completed"].get<bool>());
    EXPECT_TRUE(Has(a["pages"], 8));
    const nlohmann::json& titles = a["descriptions"];
    ASSERT_GE(titles.size(), 4u);
    EXPECT_EQ(titles[0], "BIG CITY BRAWLER");
    EXPECT_EQ(titles[1], "THE ALLEY");
    EXPECT_EQ(titles[2], "THE PARK");
    EXPECT_EQ(titles[3], "THE WAREHOUSE");
    // The cleared notice, then the results page it continued from.
    EXPECT_TRUE(Has(a["pages"], 7));
    EXPECT_TRUE(Has(a["pages"], 3));
    // Between the levels a gun bought: the first locked one costs 1000 coins.
    ASSERT_GE(a["bought"].size(), 1u);
    EXPECT_EQ(a["bought"][0], "weapon for 1000");
    EXPECT_GT(a["adverts_watched"].get<int>(), 0);
    EXPECT_EQ(Stored("Weapon Bought1"), 1);
    EXPECT_GE(Stored("Sikka"), 0);
}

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

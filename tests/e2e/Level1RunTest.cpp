// level1 played headless by the executable with scripted input, each run in its own data folder:
// a run up the alley to the first objective; a run that waits out a short countdown and fails;
// and a run that pauses, resumes and quits to the menu by touching the buttons where they are
// drawn.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/storage/PreferenceStore.h"

#include "e2e/ScriptedRun.h"

namespace {

namespace fs = std::filesystem;

using e2e::Ran;

fs::path Folder() { return e2e::TestFolder("e2e_level1_"); }

Ran Play(const std::string& args, const std::string& script) { return e2e::Play(Folder(), args, script); }

// The level's pages that are up at the end of the run, by name.
std::vector<std::string> PagesUp(const nlohmann::json& dump) {
    std::vector<std::string> up;
    if (!dump.is_object()) return up;
    for (const auto& o : dump["objects"]) {
        const std::string path = o["path"];
        if (path.starts_with("GameManager/HUD Canvas/Page") && std::count(path.begin(), path.end(), '/') == 2 &&
            o["active"].get<bool>())
            up.push_back(path.substr(path.rfind('/') + 1));
    }
    return up;
}

std::string Field(const nlohmann::json& dump, const std::string& path, const std::string& type, const std::string& field) {
    for (const auto& o : dump["objects"])
        if (o["path"] == path)
            for (const auto& c : o["components"])
                if (c["type"] == type) return c["fields"][field].dump();
    return "";
}

bool Active(const nlohmann::json& dump, const std::string& path) {
    for (const auto& o : dump["objects"])
        if (o["path"] == path) return o["active"].get<bool>();
    return false;
}

int StoredCoins() {
    const fs::path data = Folder() / "data";
    if (!engine::PreferenceStore::Open(data)) return -1;
    const int coins = engine::PreferenceStore::GetInt("Sikka");
    engine::PreferenceStore::Close();
    return coins;
}

// Run north up the alley from the start to the first objective's beacon.
const char* const kRunToCheckpoint = "8.3s axis Vertical 1\n8.3s press Run\n";

std::string TaggedObjective(const nlohmann::json& dump) {
    for (const auto& o : dump["objects"]) {
        const std::string path = o["path"];
        if (path.starts_with("Objectives/") && o["tag"] == "Objective") return path;
    }
    return "";
}

TEST(Level1Run, TheAlleyRunReachesTheFirstObjectiveAndTheStoryGoesOn) {
    fs::remove_all(Folder() / "data");
    // The beacon is up eight seconds in; the run starts then, as a touch only counts when it begins.
    Ran run = Play("--scene level1 --frames 1020", kRunToCheckpoint);
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.summary["scene"], "level1");
    EXPECT_EQ(TaggedObjective(run.dump), "Objectives/Target 2/SetToAnimation");
    EXPECT_TRUE(Active(run.dump, "Story Canvas/Descriptions/Desc 16")) << "the park's description is up";
    EXPECT_EQ(PagesUp(run.dump), std::vector<std::string>{"Page1 HUD"});
    EXPECT_EQ(StoredCoins(), 0) << "the first clear comes with the third objective";
}

TEST(Level1Run, WaitingOutTheCountdownFailsTheLevel) {
    // The shipped level with a three-second countdown: the same scene data otherwise.
    std::ifstream in(std::string(BRAWLER_CONTENT_SOURCE_DIR) + "/scenes/level1.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string level = text.str();
    const std::regex countdown("\"countTimer\": [0-9.]+");
    ASSERT_TRUE(std::regex_search(level, countdown));
    level = std::regex_replace(level, countdown, "\"countTimer\": 3");
    const fs::path shortLevel = Folder() / "level1_short.json";
    std::ofstream(shortLevel) << level;

    fs::remove_all(Folder() / "data");
    // Past zero: the failure notice, and four seconds later the failed page.
    Ran notice = Play("--scene " + shortLevel.string() + " --frames 240", "");
    ASSERT_EQ(notice.exitCode, 0);
    EXPECT_EQ(PagesUp(notice.dump), std::vector<std::string>{"Page6 Failure Notice"});
    EXPECT_EQ(Field(notice.dump, "GameManager/HUD Canvas/Page1 HUD/Timer/Time", "Text", "text"), "\"00:00\"");
    Ran failed = Play("--scene " + shortLevel.string() + " --frames 460", "");
    ASSERT_EQ(failed.exitCode, 0);
    EXPECT_EQ(PagesUp(failed.dump), std::vector<std::string>{"Page4 Failed"});
    EXPECT_EQ(StoredCoins(), 0) << "a failed level pays nothing";
}

// Finger positions on the 1280x720 screen (origin at the bottom left): the pause button at the
// top right, then the pause page's resume and main-menu buttons. Each press waits out the
// advert's half-second loading panel that a page change may show first.
const char* const kPauseResumePause =
    "30 touch down 0 1213 656\n+2 touch up 0 1213 656\n"
    "+60 touch down 0 640 300\n+2 touch up 0 640 300\n"
    "+30 touch down 0 1213 656\n+2 touch up 0 1213 656\n";
const char* const kThenMenu = "+60 touch down 0 797 193\n+2 touch up 0 797 193\n";

TEST(Level1Run, PauseResumeAndQuitToTheMenuByTouch) {
    fs::remove_all(Folder() / "data");
    const std::string pause = "30 touch down 0 1213 656\n+2 touch up 0 1213 656\n";
    Ran paused = Play("--scene level1 --frames 60", pause);
    ASSERT_EQ(paused.exitCode, 0);
    EXPECT_EQ(PagesUp(paused.dump), std::vector<std::string>{"Page2 Pause"});
    EXPECT_FALSE(Active(paused.dump, "Enemies")) << "enemies are off under the pause page";

    Ran resumed = Play("--scene level1 --frames 110", pause + "+60 touch down 0 640 300\n+2 touch up 0 640 300\n");
    EXPECT_EQ(PagesUp(resumed.dump), std::vector<std::string>{"Page1 HUD"});
    EXPECT_TRUE(Active(resumed.dump, "Enemies"));

    // Pause again and choose the menu: the loading page fills its bar, then build index 0.
    Ran loading = Play("--scene level1 --frames 200", std::string(kPauseResumePause) + kThenMenu);
    EXPECT_EQ(PagesUp(loading.dump), std::vector<std::string>{"Page5 Loading"});
    Ran menu = Play("--scene level1 --frames 300", std::string(kPauseResumePause) + kThenMenu);
    ASSERT_EQ(menu.exitCode, 0);
    EXPECT_EQ(menu.summary["scene"], "front_panel");
}

}  // namespace

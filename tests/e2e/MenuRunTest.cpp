// The front panel and the main menu played headless by the executable with scripted touches at
// the places the buttons are drawn on a 1280x720 screen: the way from the front panel to the
// menu, and a character bought in one process that the next process still owns.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/wait.h>

#include "engine/storage/PreferenceStore.h"

#include "e2e/ScriptedRun.h"

namespace {

namespace fs = std::filesystem;

using e2e::Ran;

fs::path Folder() { return e2e::TestFolder("e2e_menu_"); }

Ran Play(const std::string& args, const std::string& script) { return e2e::Play(Folder(), args, script); }

bool Active(const nlohmann::json& dump, const std::string& path) {
    if (!dump.is_object()) return false;
    for (const auto& o : dump["objects"])
        if (o["path"] == path) return o["active"].get<bool>();
    return false;
}

int Stored(const char* key) {
    if (!engine::PreferenceStore::Open(Folder() / "data")) return -1;
    const int v = engine::PreferenceStore::GetInt(key);
    engine::PreferenceStore::Close();
    return v;
}

// A finger tap at (x, y) px from the bottom-left corner.
std::string Tap(const char* when, int x, int y) {
    return std::string(when) + " touch down 0 " + std::to_string(x) + " " + std::to_string(y) + "\n+0.05s touch up 0 " +
           std::to_string(x) + " " + std::to_string(y) + "\n";
}

// The menu's home page: CHARACTERS; the characters page: next, buy.
const std::string kBrowseToCharacter1 = Tap("0.3s", 1027, 247) + Tap("0.8s", 1150, 360);

}  // namespace

TEST(MenuRun, PlayOnTheFrontPanelLeadsToTheMenu) {
    fs::remove_all(Folder() / "data");
    // Without adverts the logo still plays its 3 s; PLAY is in the middle of the title screen.
    Ran r = Play("--frames 660", Tap("3.5s", 640, 287));
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.summary["scene"], "main_menu");
    EXPECT_TRUE(Active(r.dump, "Menu Canvas/Page0 Home"));
    EXPECT_EQ(Stored("Sikka"), 100) << "the menu's first start";
}

TEST(MenuRun, ACharacterBoughtInOneRunIsOwnedInTheNext) {
    fs::remove_all(Folder() / "data");
    ASSERT_TRUE(engine::PreferenceStore::Open(Folder() / "data"));
    engine::PreferenceStore::SetInt("Start Game", 1);
    engine::PreferenceStore::SetInt("Sikka", 1500);
    engine::PreferenceStore::Close();

    Ran first = Play("--scene main_menu --frames 120", kBrowseToCharacter1 + Tap("1.3s", 640, 93));
    ASSERT_EQ(first.exitCode, 0);
    EXPECT_TRUE(Active(first.dump, "Menu Canvas/Page2 Characters/Owned"));
    EXPECT_EQ(Stored("Player Bought1"), 1);
    EXPECT_EQ(Stored("Sikka"), 500);

    Ran second = Play("--scene main_menu --frames 90", kBrowseToCharacter1);
    ASSERT_EQ(second.exitCode, 0);
    EXPECT_TRUE(Active(second.dump, "Menu Canvas/Page2 Characters/Owned"));
    EXPECT_FALSE(Active(second.dump, "Menu Canvas/Page2 Characters/Buy"));
    EXPECT_EQ(Stored("Sikka"), 500);
}

// level1's hostiles and breakable props met through the player's own input, headless, each run
// in its own data folder. Out of the alley and across the street to where the gunman of the
// block's west side strolls: it notices the brawler, stands and shoots from its attack distance,
// reloads after its ten seconds, and runs after the player when it steps out of that distance;
// every bullet that finds the player costs one point of health. And along the cross alley to
// the block's east pavement, where the brawler at a run knocks into a barrel and breaks it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "e2e/ScriptedRun.h"

namespace {

namespace fs = std::filesystem;

using e2e::Ran;

fs::path Folder() { return e2e::TestFolder("e2e_level1_enemies_"); }

const nlohmann::json* Object(const nlohmann::json& dump, const std::string& path) {
    for (const auto& o : dump["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}

const nlohmann::json* Fields(const nlohmann::json& dump, const std::string& path, const std::string& type) {
    if (const nlohmann::json* o = Object(dump, path))
        for (const auto& c : (*o)["components"])
            if (c["type"] == type) return &c["fields"];
    return nullptr;
}

float Distance(const nlohmann::json& a, const nlohmann::json& b) {
    const float dx = a["position"][0].get<float>() - b["position"][0].get<float>();
    const float dz = a["position"][2].get<float>() - b["position"][2].get<float>();
    return std::sqrt(dx * dx + dz * dz);
}

// North up the alley to its crossing, west along the cross alley to the block's west
// pavement, north along it and west into the street, where the gunman idles; a few punches
// thrown at the air there. Then the player stands in its sight until 26 s and runs north out
// of its attack distance for two seconds.
const char* const kMeetTheGunman =
    "8.3s axis Vertical 1\n8.3s press Run\n"
    "11.4s axis Vertical 0\n11.4s axis Horizontal -1\n"
    "14.5s axis Horizontal 0\n14.5s axis Vertical 1\n"
    "17.2s axis Vertical 0\n17.2s axis Horizontal -1\n"
    "18.6s release Run\n"
    "18.6s tap Fire1\n19.05s tap Fire1\n19.5s tap Fire1\n19.95s tap Fire1\n20.4s tap Fire1\n"
    "20.6s axis Horizontal 0\n"
    "26s axis Vertical 1\n26s press Run\n28s axis Vertical 0\n28s release Run\n";

TEST(Level1EnemiesRun, AGunmanSeesTheBrawlerShootsItAndRunsAfterIt) {
    fs::remove_all(Folder() / "data");
    // 30 s: twelve seconds of fight behind it, the chase over, the reload under way.
    Ran run = e2e::Play(Folder(), "--scene level1 --frames 1800", kMeetTheGunman);
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_TRUE(run.dump.is_object());

    const nlohmann::json* player = Object(run.dump, "Brawler0");
    const nlohmann::json* gunman = Object(run.dump, "Enemies/Hostile 1");
    ASSERT_TRUE(player && gunman);
    const nlohmann::json* body = Fields(run.dump, "Brawler0", "ThirdPersonController");
    const nlohmann::json* brain = Fields(run.dump, "Enemies/Hostile 1", "AdvanceEnemyAttack");
    ASSERT_TRUE(body && brain);

    const float health = (*body)["Health"].get<float>();
    EXPECT_LT(health, 95.f) << "shot again and again, one point a bullet";
    EXPECT_GT(health, 50.f);
    EXPECT_EQ(health, std::floor(health)) << "whole points only";

    EXPECT_EQ((*brain)["relaxingConter"], 1) << "it has run since it last relaxed: the chase";
    EXPECT_GT((*brain)["isReloading"].get<float>(), 10.f) << "ten seconds of fighting, now reloading";
    EXPECT_LE((*brain)["isReloading"].get<float>(), 12.f);
    EXPECT_EQ((*brain)["atckStayDist"], 12.f) << "the shared whole-metre attack distance";
    const float apart = Distance(*player, *gunman);
    EXPECT_GT(apart, 9.f);
    EXPECT_LT(apart, 13.f) << "it followed the player back to its attack distance";

    // The officers by the water relaxed in their first frame and went blind for good.
    for (int k = 0; k < 5; ++k) {
        const nlohmann::json* cop = Fields(run.dump, "Enemies/Police " + std::to_string(k), "AdvanceEnemyAttack");
        ASSERT_TRUE(cop) << k;
        EXPECT_EQ((*cop)["ActivationDistance"], -20.f) << k;
    }
}

// North up the alley, east along the cross alley to the block's east pavement, then south at a
// run straight into the barrel standing there.
const char* const kRunIntoTheBarrel =
    "8.3s axis Vertical 1\n8.3s press Run\n"
    "11.4s axis Vertical 0\n11.4s axis Horizontal 1\n"
    "14s axis Horizontal 0\n14s axis Vertical -1\n";

bool HasRoot(const nlohmann::json& dump, const std::string& name) { return Object(dump, name) != nullptr; }

TEST(Level1EnemiesRun, TheBrawlerAtARunBreaksABarrel) {
    fs::remove_all(Folder() / "data");
    Ran broken = e2e::Play(Folder(), "--scene level1 --frames 1000", kRunIntoTheBarrel);
    ASSERT_EQ(broken.exitCode, 0);
    ASSERT_TRUE(broken.dump.is_object());
    EXPECT_FALSE(HasRoot(broken.dump, "Breakables/Destructible 1")) << "the whole barrel is gone";
    const nlohmann::json* pieces = Object(broken.dump, "barrel Fractured(Clone)");
    ASSERT_TRUE(pieces) << "its broken version stands in its place";
    EXPECT_NEAR((*pieces)["position"][0].get<float>(), 92.f, 0.1f);
    EXPECT_NEAR((*pieces)["position"][2].get<float>(), 16.64f, 0.1f);
    EXPECT_TRUE(HasRoot(broken.dump, "Breakables/Destructible 13")) << "the barrel up the pavement stands";
}

}  // namespace

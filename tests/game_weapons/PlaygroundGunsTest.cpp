// The shipped playground, played by the executable headless with scripted keyboard and mouse
// input (playground_guns.input): pick up two guns from their racks, draw, aim, empty the pistol at
// the targets, reload, switch, fire again. Everything is asserted from the --dump it writes.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using nlohmann::json;

// One folder per test process: CTest runs each case of this suite in a process of its own.
std::string TempDir() {
    const char* base = std::getenv("BRAWLER_TEST_TMP");
    std::filesystem::path p = std::filesystem::path(base ? base : "/tmp") / ("guns-" + std::to_string(getpid()));
    std::filesystem::create_directories(p);
    return p.string();
}

// Arguments are fixed strings of this test.
int RunApp(const std::string& args, std::string& out) {
    std::string cmd = std::string(BRAWLER_APP) + " --headless --data-dir " + TempDir() + "/data " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    std::array<char, 4096> buf{};
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}


const json* Fields(const json* object, const std::string& type) {
    if (!object) return nullptr;
    for (const json& c : (*object)["components"])
        if (c["type"] == type) return &c["fields"];
    return nullptr;
}

class PlaygroundGuns : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string dump = TempDir() + "/dump.json";
        std::filesystem::remove(dump);
        exitCode = RunApp("--scene playground --seed 3 --frames 1430 --input-script " + std::string(GUNS_SCRIPT) +
                           " --dump " + dump,
                       output);
        std::ifstream in(dump);
        if (in) root = json::parse(in, nullptr, false);
        if (root.is_object())
            for (const json& o : root["objects"]) byPath.emplace(o["path"].get<std::string>(), &o);
    }
    const json* Object(const std::string& path) const {
        auto it = byPath.find(path);
        return it == byPath.end() ? nullptr : it->second;
    }
    const json& Gun(const std::string& name) const {
        const json* f = Fields(Object("Brawler0/PivotWeapons/" + name + " Position/" + name), "Weapon");
        EXPECT_NE(f, nullptr) << name;
        static const json none = json::object();
        return f ? *f : none;
    }
    // Siblings share a path, so holes are counted over the list, not the index.
    int HolesUnder(const std::string& path) const {
        int n = 0;
        for (const json& o : root["objects"]) n += o["path"] == path + "/Bullet Hole(Clone)";
        return n;
    }

    static inline int exitCode = -1;
    static inline std::string output;
    static inline json root;
    static inline std::map<std::string, const json*> byPath;
};

TEST_F(PlaygroundGuns, TheRunEndsCleanlyWithADump) {
    EXPECT_EQ(exitCode, 0) << output;
    ASSERT_TRUE(root.is_object()) << output;
    // No diagnostics about the guns, bullets or their parts.
    for (const char* word : {"Weapon", "Bullet", "AmmoBox", "hand position"})
        EXPECT_EQ(output.find(word), std::string::npos) << word << " in:\n" << output;
}

TEST_F(PlaygroundGuns, BothGunsWerePickedUpAndTheMachinePistolIsHeldAndAimed) {
    ASSERT_TRUE(root.is_object());
    EXPECT_EQ(Object("Pistol Pickup"), nullptr);
    EXPECT_EQ(Object("Machine Pistol Pickup"), nullptr);
    EXPECT_NE(Object("Assault Rifle Pickup"), nullptr);
    EXPECT_NE(Object("Sniper Rifle Pickup"), nullptr);
    EXPECT_NE(Object("Shotgun Pickup"), nullptr);
    const json* player = Fields(Object("Brawler0"), "ThirdPersonController");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ((*player)["IsArmed"], true);
    EXPECT_EQ((*player)["IsAiming"], true);
    EXPECT_EQ((*player)["IsReloading"], false);
    EXPECT_EQ((*player)["WeaponInUse"]["path"], "Brawler0/PivotWeapons/Machine Pistol Position/Machine Pistol");
    EXPECT_EQ((*Object("Brawler0/PivotWeapons/Machine Pistol Position/Machine Pistol"))["active"], true);
    EXPECT_EQ((*Object("Brawler0/PivotWeapons/Pistol Position/Pistol"))["active"], false);
    EXPECT_EQ(Gun("Pistol")["Unlocked"], true);
    EXPECT_EQ(Gun("Machine Pistol")["Unlocked"], true);
    for (const char* locked : {"Assault Rifle", "Sniper Rifle", "Shotgun"}) EXPECT_EQ(Gun(locked)["Unlocked"], false) << locked;
}

// Pistol: 12 in the magazine, 96 in reserve, plus the 12 its pickup gave; emptied, then reloaded
// with a full magazine from the reserve. Machine pistol: 32 + 192 + 32, a burst of 20 at 0.07 s.
TEST_F(PlaygroundGuns, AmmunitionCountsFollowThePickupsTheShotsAndTheReload) {
    ASSERT_TRUE(root.is_object());
    EXPECT_EQ(Gun("Pistol")["BulletsAmounts"], 12);
    EXPECT_EQ(Gun("Pistol")["TotalBullets"], 96 + 12 - 12);
    const int left = Gun("Machine Pistol")["BulletsAmounts"].get<int>();
    EXPECT_GE(32 - left, 15);
    EXPECT_LE(32 - left, 25);
    EXPECT_EQ(Gun("Machine Pistol")["TotalBullets"], 192 + 32);
    EXPECT_GT(Gun("Machine Pistol")["ShotErrorProbability"].get<double>(), 0.0);
}

TEST_F(PlaygroundGuns, TheTargetWasHitAndCarriesTheHoles) {
    ASSERT_TRUE(root.is_object());
    EXPECT_GE(HolesUnder("Target 1"), 5);
    // The crate is a body on the physics layer: the holes ride on it wherever it went.
    const json* crate = Object("Target 1");
    ASSERT_NE(crate, nullptr);
    EXPECT_NE(Fields(crate, "Rigidbody"), nullptr);
}

}  // namespace

namespace {

// The guns in every brawler's hand carry the values the gun generator wrote for them, so the
// five feel as designed (rate, spread, recoil, sound), and every pickup names its hand gun.
TEST_F(PlaygroundGuns, HandGunsCarryTheGeneratedValuesAndPickupsMatchThem) {
    ASSERT_TRUE(root.is_object());
    const std::vector<std::pair<std::string, std::string>> guns = {{"pistol", "Pistol"},
                                                                   {"machine_pistol", "Machine Pistol"},
                                                                   {"assault_rifle", "Assault Rifle"},
                                                                   {"sniper_rifle", "Sniper Rifle"},
                                                                   {"shotgun", "Shotgun"}};
    for (const auto& [file, name] : guns) {
        std::ifstream in(std::string(GUNS_VALUES) + "/" + file + ".json");
        ASSERT_TRUE(in) << file;
        const json values = json::parse(in)["Weapon"];
        for (const char* brawler : {"Brawler1", "Brawler2"}) {
            const json* f = Fields(Object(std::string(brawler) + "/PivotWeapons/" + name + " Position/" + name), "Weapon");
            ASSERT_NE(f, nullptr) << brawler << " " << name;
            for (const char* key : {"Fire_Rate", "Precision", "LossOfAccuracyPerShot", "RecoilForce", "RecoilForceRotation",
                                    "CameraFOV", "SliderMovementOffset"})
                EXPECT_NEAR((*f)[key].get<double>(), values[key].get<double>(), 1e-4) << name << " " << key;
            for (const char* key : {"BulletsPerMagazine", "BulletsAmounts", "TotalBullets", "WeaponSwitchID", "WeaponPositionID"})
                EXPECT_EQ((*f)[key], values[key]) << name << " " << key;
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR((*f)["CameraAimingPosition"][i].get<double>(), values["CameraAimingPosition"][i].get<double>(), 1e-4)
                    << name << " CameraAimingPosition";
            EXPECT_EQ((*f)["WeaponName"], values["WeaponName"]);
            EXPECT_EQ((*f)["ShootAudio"], values["ShootAudio"]) << name;
        }
        const json* pickup = Fields(Object(name + " Pickup"), "Weapon");
        if (pickup) {
            EXPECT_EQ((*pickup)["WeaponSwitchID"], values["WeaponSwitchID"]) << name;
            EXPECT_EQ((*pickup)["BulletsAmounts"], values["BulletsPerMagazine"]) << name;
            EXPECT_EQ((*Object(name + " Pickup"))["layer"], 14) << name;
        }
    }
}

}  // namespace

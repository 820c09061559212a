// The playground played headless by the executable with one input script, as a player at the
// keys would: walk from where the scene puts the player to the parked car, get in, drive a lap
// of the block bounded by the streets x = 50, x = 100, z = 0 and z = 50, brake, get out, walk
// the streets to the motorcycle on the stunt lot, ride it and get off. The route is read from
// dumps of the same run stopped at points along the way (each stop its own process, all side
// by side).
//
// Timing tolerates a slow or quick walk: each walking leg ends pushed against what it walks to
// (the car's front bumper, the motorcycle's flank) and the vehicles' areas are a metre or more
// wider than the vehicles. The camera does not turn on foot, so the legs are along the streets;
// after the drive it looks the way the car stopped (south), so the later legs are written for
// that view. The drive is open-loop from the car's parked pose: a start that makes the walker
// push the car further (or not into its area) changes the lap, and this check says so.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const kScript = R"(# On foot: north onto the street, west along it, north into the car's front bumper.
1     press Run
1     axis Vertical 1
2.2s  axis Vertical 0
2.2s  axis Horizontal -1
5.9s  axis Horizontal 0
5.9s  axis Vertical 1
7.3s  axis Vertical 0
7.3s  release Run
7.6s  tap Interact
# The car heads south: pull away, left onto the south street, hold about 10 m/s.
9s    axis Vertical 0.6
9.7s  axis Vertical 0.3
9.7s  axis Horizontal -1
10.8s axis Vertical 0
10.8s axis Horizontal 1
11.3s axis Vertical 0.08
11.3s axis Horizontal 0
# Left onto the east street, north along it.
13.65s axis Vertical 0
13.65s axis Horizontal -1
15.2s axis Horizontal 1
15.45s axis Vertical 0.1
15.45s axis Horizontal 0
# Left onto the north street, west along it.
18.95s axis Vertical 0
18.95s axis Horizontal -1
20.55s axis Horizontal 1
20.8s axis Vertical 0.1
20.8s axis Horizontal 0
# Left onto the west street, south past where the car was parked; brake and get out.
24.65s axis Vertical 0
24.65s axis Horizontal -1
26.25s axis Horizontal 1
26.45s axis Vertical 0.1
26.45s axis Horizontal 0
29.95s axis Vertical 0
29.95s press Next
31.45s release Next
31.75s tap Interact
# On foot again, the camera looking south: east along the south street, north up the street
# x = 150, east into the motorcycle's flank.
32.25s press Run
32.25s axis Horizontal -1
49.25s axis Horizontal 0
49.25s axis Vertical -1
67.65s axis Vertical 0
67.65s axis Horizontal -1
70.05s axis Horizontal 0
70.05s release Run
70.35s tap Interact
# Ride north, brake, get off.
71.35s axis Vertical 0.5
73.85s axis Vertical 0
73.85s press Next
75.35s release Next
75.65s tap Interact
)";

struct Pose {
    bool found = false;
    double x = 0, y = 0, z = 0;
    double upY = 0;  // world up of the object's up axis
    double yaw = 0;  // deg about +y, 0 faces +z
};

struct Stop {
    int exitCode = -1;
    Pose player, car, bike;
    bool driving = false, carOn = false, bikeOn = false;
    std::string playerArea;  // the vehicle whose area the player is in, or empty
};

fs::path Folder() {
    const char* base = std::getenv("BRAWLER_TEST_TMP");
    fs::path p = fs::path(base ? base : "/tmp") / "e2e_playground_ride";
    fs::create_directories(p);
    return p;
}

Pose PoseOf(const nlohmann::json& o) {
    Pose p;
    p.found = true;
    p.x = o["position"][0], p.y = o["position"][1], p.z = o["position"][2];
    const double qx = o["rotation"][0], qy = o["rotation"][1], qz = o["rotation"][2], qw = o["rotation"][3];
    p.upY = 1 - 2 * (qx * qx + qz * qz);
    // Heading of the forward axis on the ground.
    const double fx = 2 * (qx * qz + qw * qy), fz = 1 - 2 * (qx * qx + qy * qy);
    p.yaw = std::atan2(fx, fz) * 180.0 / M_PI;
    return p;
}

const nlohmann::json* FieldsOf(const nlohmann::json& o, const std::string& type) {
    for (const auto& c : o["components"])
        if (c["type"] == type) return &c["fields"];
    return nullptr;
}

// The same run stopped after `frames` frames; arguments are fixed strings and paths of this file.
Stop RunTo(int frames) {
    const fs::path dir = Folder() / std::to_string(frames);
    fs::create_directories(dir);
    const fs::path script = Folder() / "input.txt";
    const fs::path dumpFile = dir / "dump.json";
    fs::remove(dumpFile);
    const std::string cmd = std::string(BRAWLER_APP) + " --headless --scene playground --frames " +
                            std::to_string(frames) + " --data-dir " + (dir / "data").string() + " --input-script " +
                            script.string() + " --dump " + dumpFile.string() + " >/dev/null 2>&1";
    Stop s;
    const int status = std::system(cmd.c_str());
    s.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(dumpFile);
    const nlohmann::json dump = nlohmann::json::parse(in, nullptr, false);
    if (!dump.is_object()) return s;
    for (const auto& o : dump["objects"]) {
        const std::string path = o["path"];
        if (path == "Player Car" || path == "Motorcycle") {
            (path == "Player Car" ? s.car : s.bike) = PoseOf(o);
            if (const auto* f = FieldsOf(o, "Vehicle")) (path == "Player Car" ? s.carOn : s.bikeOn) = (*f)["IsOn"];
        } else if (o["tag"] == "Player" && o["active"].get<bool>() && path.find('/') == std::string::npos) {
            if (const auto* f = FieldsOf(o, "ThirdPersonController")) {
                s.player = PoseOf(o);
                s.driving = (*f)["IsDriving"];
                const auto& area = (*f)["VehicleInArea"];
                if (area.is_object()) s.playerArea = area["path"];
            }
        }
    }
    return s;
}

double Flat(const Pose& p, double x, double z) { return std::hypot(p.x - x, p.z - z); }

std::string Where(const Pose& p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) +
           ") heading " + std::to_string(p.yaw);
}

// The heading's distance from `want`, in degrees, either way round.
double Off(double yaw, double want) { return std::fabs(std::remainder(yaw - want, 360.0)); }

TEST(PlaygroundRideRun, WalkToTheCarDriveALapGetOutAndRideTheMotorcycle) {
    std::ofstream(Folder() / "input.txt") << kScript;
    // One stop on each side of the block, one after getting out, one at the end.
    const std::array<int, 6> frames = {800, 1110, 1465, 1740, 2000, 4600};
    std::vector<std::future<Stop>> runs;
    for (int f : frames) runs.push_back(std::async(std::launch::async, RunTo, f));
    std::array<Stop, 6> s;
    for (size_t i = 0; i < runs.size(); ++i) {
        s[i] = runs[i].get();
        ASSERT_EQ(s[i].exitCode, 0) << "stopped at frame " << frames[i];
        ASSERT_TRUE(s[i].player.found && s[i].car.found && s[i].bike.found) << "frame " << frames[i];
    }

    // Round the block on the streets, seated, upright, the engine on.
    const struct {
        double x, z, yaw;
        const char* side;
    } lap[] = {{82.f, 1.5f, 90.f, "south street, heading east"},
               {100.f, 35.f, 0.f, "east street, heading north"},
               {64.f, 51.f, -90.f, "north street, heading west"},
               {51.5f, 24.f, 180.f, "west street, heading south"}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(lap[i].side);
        const Stop& at = s[i];
        EXPECT_TRUE(at.driving);
        EXPECT_TRUE(at.carOn);
        EXPECT_LT(Flat(at.car, lap[i].x, lap[i].z), 5.0) << Where(at.car);
        EXPECT_LT(Off(at.car.yaw, lap[i].yaw), 20.0) << Where(at.car);
        EXPECT_GT(at.car.upY, 0.95) << Where(at.car);
        EXPECT_LT(Flat(at.player, at.car.x, at.car.z), 1.0) << "seated: " << Where(at.player);
    }

    // Stopped past the corner it was parked at (51.75, 10), the engine off, the player out beside it.
    const Stop& out = s[4];
    EXPECT_FALSE(out.driving);
    EXPECT_FALSE(out.carOn);
    EXPECT_LT(Flat(out.car, 51.75, 5.0), 6.0) << Where(out.car);
    EXPECT_LT(Flat(out.player, out.car.x, out.car.z), 6.0) << Where(out.player);
    EXPECT_GT(Flat(out.player, out.car.x, out.car.z), 0.8) << "out of the seat: " << Where(out.player);

    // The motorcycle ridden north off the stunt lot's parking spot, upright, the rider off beside it;
    // the car left where it was.
    const Stop& end = s[5];
    EXPECT_FALSE(end.driving);
    EXPECT_FALSE(end.bikeOn);
    EXPECT_GT(Flat(end.bike, 163.0, 113.0), 15.0) << Where(end.bike);
    EXPECT_GT(end.bike.z, 113.0 + 10.0) << Where(end.bike);
    EXPECT_GT(end.bike.upY, 0.9) << Where(end.bike);
    EXPECT_EQ(end.playerArea, "Motorcycle");
    EXPECT_LT(Flat(end.car, out.car.x, out.car.z), 0.5) << Where(end.car);
}

}  // namespace

// The playground played headless by the executable with input scripts, as a player at the
// keys would: walk from where the scene puts the player to the parked car, get in, drive a lap
// of the block bounded by the streets x = 50, x = 100, z = 0 and z = 50, brake, get out, walk
// the streets to the motorcycle on the stunt lot, ride it and get off. The route is read from
// dumps of the same run stopped at points along the way (each stop its own process, all side
// by side; a headless run repeats frame for frame).
//
// The walk to the car is planned from what short runs of it show (where the player starts, how
// fast it runs, where a leg really ends), so a moved start or a changed pace still brings the
// player alongside the car's flank inside its area without touching it: a walker leaning on a
// parked car shoves it (its held brakes give way to a body driven at a run or a walk), and the
// drive below is open-loop from the car's parked pose. The run checks the car was left where it stood.
// The camera does not turn on foot, so the legs are along the streets; after the drive it looks
// the way the car stopped (south), so the later legs are written for that view; they too pass
// the motorcycle inside its area without touching it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <future>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ScriptedRun.h"

namespace {

// Seconds from the tap that gets into the car: the lap, out, the walk to the motorcycle, the ride.
// The tap comes at a fixed time, after the walk whatever its plan: the car has stood untouched
// till then, and getting in seats the player the same way from anywhere in the area, so what
// follows is the same run frame for frame.
constexpr double kGetIn = 9.0;
const char* const kDrive[][2] = {
    // The car heads south: pull away, left onto the south street, hold about 10 m/s.
    {"1.4", "axis Vertical 0.6"},
    {"2.1", "axis Vertical 0.3"},
    {"2.1", "axis Horizontal -1"},
    {"3.2", "axis Vertical 0"},
    {"3.2", "axis Horizontal 1"},
    {"3.8", "axis Vertical 0.08"},
    {"3.8", "axis Horizontal 0"},
    // Left onto the east street, north along it.
    {"6.65", "axis Vertical 0"},
    {"6.65", "axis Horizontal -1"},
    {"8.2", "axis Horizontal 1"},
    {"8.45", "axis Vertical 0.1"},
    {"8.45", "axis Horizontal 0"},
    // Left onto the north street, west along it.
    {"12.45", "axis Vertical 0"},
    {"12.45", "axis Horizontal -1"},
    {"14.05", "axis Horizontal 1"},
    {"14.3", "axis Vertical 0.1"},
    {"14.3", "axis Horizontal 0"},
    // Left onto the west street, south past where the car was parked; brake and get out.
    {"17.85", "axis Vertical 0"},
    {"17.85", "axis Horizontal -1"},
    {"19.31", "axis Horizontal 1"},
    {"19.65", "axis Vertical 0.1"},
    {"19.65", "axis Horizontal 0"},
    {"22.65", "axis Vertical 0"},
    {"22.65", "press Next"},
    {"24.15", "release Next"},
    {"24.45", "tap Interact"},
    // On foot again, the camera looking south: south-east off the kerb, east along the south
    // street, north up the street x = 150, east just ahead of the motorcycle's front wheel,
    // inside its area, and get on.
    {"24.95", "press Run"},
    {"24.95", "axis Horizontal -1"},
    {"24.95", "axis Vertical 1"},
    {"25.55", "axis Vertical 0"},
    {"41.95", "axis Horizontal 0"},
    {"41.95", "axis Vertical -1"},
    {"60.85", "axis Vertical 0"},
    {"60.85", "axis Horizontal -1"},
    {"62.65", "axis Horizontal 0"},
    {"62.65", "release Run"},
    {"62.95", "tap Interact"},
    // Ride north to the stunt lot's run-up, brake, get off.
    {"63.95", "axis Vertical 0.5"},
    {"65.5", "axis Vertical 0"},
    {"65.5", "press Next"},
    {"67.95", "release Next"},
    {"68.25", "tap Interact"},
};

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

// A run of `script` stopped after `frames` frames, in its own folder.
Stop RunTo(const std::string& label, const std::string& script, int frames) {
    const auto dir = e2e::TestFolder("playground_ride_") / label;
    std::filesystem::create_directories(dir);
    const e2e::Ran ran = e2e::Play(dir, "--scene playground --frames " + std::to_string(frames), script);
    Stop s;
    s.exitCode = ran.exitCode;
    if (!ran.dump.is_object()) return s;
    for (const auto& o : ran.dump["objects"]) {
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

// Several stops of one script, side by side; each must have run and dumped the three actors.
std::vector<Stop> RunAll(const std::string& label, const std::string& script, const std::vector<int>& frames) {
    std::vector<std::future<Stop>> runs;
    for (int f : frames)
        runs.push_back(std::async(std::launch::async, RunTo, label + "_" + std::to_string(f), script, f));
    std::vector<Stop> out;
    for (size_t i = 0; i < runs.size(); ++i) {
        out.push_back(runs[i].get());
        EXPECT_EQ(out.back().exitCode, 0) << label << " stopped at frame " << frames[i];
        EXPECT_TRUE(out.back().player.found && out.back().car.found && out.back().bike.found)
            << label << " frame " << frames[i];
    }
    return out;
}

double Flat(const Pose& p, double x, double z) { return std::hypot(p.x - x, p.z - z); }

std::string Where(const Pose& p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) +
           ") heading " + std::to_string(p.yaw);
}

// The heading's distance from `want`, in degrees, either way round.
double Off(double yaw, double want) { return std::fabs(std::remainder(yaw - want, 360.0)); }

// Headless frames are 1/60 s of game time; the script's "Ns" is the first frame at N s or later.
constexpr double kFrame = 1.0 / 60.0;
int FrameAt(double seconds) { return static_cast<int>(std::ceil(seconds / kFrame - 1e-6)); }

// An event on the frame `seconds` falls in, written half a frame early so that rounding of the
// game clock cannot move it: the drive is the same run whatever frame the walk ends on.
std::string At(double seconds, const std::string& action) {
    char t[32];
    std::snprintf(t, sizeof t, "%.4fs", (FrameAt(seconds) - 0.5) * kFrame);
    return std::string(t) + "  " + action + "\n";
}

// The walk to the car, running: north onto the street until `northEnd`, west along it until
// `westEnd`, then north alongside the car until `besideEnd`. A leg with no end runs on.
std::string Walk(double northEnd, double westEnd = 0, double besideEnd = 0) {
    std::string s = "# On foot: north onto the street, west along it, north alongside the car.\n";
    s += "1     press Run\n1     axis Vertical 1\n";
    if (northEnd <= 0) return s;
    s += At(northEnd, "axis Vertical 0") + At(northEnd, "axis Horizontal -1");
    if (westEnd <= 0) return s;
    s += At(westEnd, "axis Horizontal 0") + At(westEnd, "axis Vertical 1");
    if (besideEnd <= 0) return s;
    s += At(besideEnd, "axis Vertical 0") + At(besideEnd, "release Run");
    return s;
}

// A leg's end, found by running the walk so far: where the player settles after turning is off
// by how far the turn carries it on, so the end is moved by the miss over the pace (the rate at
// which the coordinate grows while the leg runs) until it lands within `within` m. `where` reads
// that coordinate from a stop; `settle` is how long after the turn the player has settled.
template <class Script, class Coord>
double SettleLeg(const char* leg, double end, double target, double within, double pace, Script script,
                 Coord where, std::vector<Stop>& seen, double settle = 1.0, double later = 1.5) {
    double missed = 0;
    for (int pass = 0; pass < 4; ++pass) {
        seen = RunAll(std::string(leg) + std::to_string(pass), script(end),
                      {FrameAt(end + settle), FrameAt(end + later)});
        if (::testing::Test::HasFailure()) return end;
        missed = where(seen[0]) - target;
        if (std::fabs(missed) < within) return end;
        end -= missed / pace;
    }
    ADD_FAILURE() << leg << ": the walk does not settle where planned: " << Where(seen[0].player) << ", "
                  << missed << " m off";
    return end;
}

TEST(PlaygroundRideRun, WalkToTheCarDriveALapGetOutAndRideTheMotorcycle) {
    // Where the scene puts everyone, and the player's running pace north.
    const double t0 = 0.9, t1 = 1.4;
    std::vector<Stop> probe = RunAll("probe", Walk(0), {1, FrameAt(t0), FrameAt(t1)});
    ASSERT_FALSE(HasFailure());
    const Pose parked = probe[0].car;
    const double northPace = (probe[2].player.z - probe[1].player.z) / (t1 - t0);
    ASSERT_GT(northPace, 2.0) << "the player does not run north: " << Where(probe[2].player);

    // Along the street south of the car, well clear of its area (whose near edge is 3 m in front
    // of its middle, the car facing south; within 0.4 m of that lane will do), then west to
    // alongside its left flank (its east side), inside the area and clear of the body by a hand's
    // width: the area reaches 1.2 m past the flank and the player's capsule is 0.4 m round.
    const double laneZ = parked.z - 3.0 - 0.4 - 3.4;
    const double laneX = parked.x + 1.1 + 0.4 + 0.45;
    // Turning, the player runs on for a moment before it heads the new way (about half a second
    // of either leg, as the body turns); the first guesses allow for it, the runs settle the rest.
    std::vector<Stop> seen;
    const double northEnd = SettleLeg(
        "street", t1 + (laneZ - probe[2].player.z) / northPace - 0.5, laneZ, 0.4, northPace,
        [](double end) { return Walk(end); }, [](const Stop& s) { return s.player.z; }, seen);
    ASSERT_FALSE(HasFailure());
    const double westPace = (seen[0].player.x - seen[1].player.x) / 0.5;
    ASSERT_GT(westPace, 2.0) << "the player does not run west along the street: " << Where(seen[1].player);
    const double westEnd = SettleLeg(
        "beside", northEnd + 1.5 + (seen[1].player.x - laneX) / westPace - 0.45, laneX, 0.25, -westPace,
        [&](double end) { return Walk(northEnd, end); }, [](const Stop& s) { return s.player.x; }, seen);
    ASSERT_FALSE(HasFailure());
    // Stop level with the middle of the car and wait there to get in.
    const double besideEnd = westEnd + 1.0 + (parked.z - seen[0].player.z) / northPace;
    ASSERT_LT(besideEnd + 0.5, kGetIn) << "the walk to the car now takes too long";
    const double tap = kGetIn;

    std::string script = Walk(northEnd, westEnd, besideEnd) + At(tap, "tap Interact");
    for (const auto& e : kDrive) script += At(tap + std::stod(e[0]), e[1]);
    // In the car, one stop on each side of the block, one after getting out, one at the end.
    const double since[] = {0.5, 5.73, 12.0, 17.5, 21.85, 25.5, 69.5};
    std::vector<int> frames;
    for (double t : since) frames.push_back(FrameAt(tap + t));
    std::vector<Stop> s = RunAll("ride", script, frames);
    ASSERT_FALSE(HasFailure());

    // Got in from beside the car without moving it.
    const Stop& in = s[0];
    EXPECT_TRUE(in.driving) << "player at " << Where(in.player) << ", car at " << Where(in.car);
    EXPECT_TRUE(in.carOn);
    EXPECT_LT(Flat(in.player, in.car.x, in.car.z), 1.0) << "seated: " << Where(in.player);
    EXPECT_LT(Flat(in.car, parked.x, parked.z), 0.05) << "the walk moved the car: " << Where(in.car);
    EXPECT_LT(Off(in.car.yaw, parked.yaw), 1.0) << "the walk turned the car: " << Where(in.car);

    // Round the block on the streets, seated, upright, the engine on.
    const struct {
        double x, z, yaw;
        const char* side;
    } lap[] = {{82.f, 0.f, 90.f, "south street, heading east"},
               {100.f, 35.f, 0.f, "east street, heading north"},
               {64.f, 50.f, -90.f, "north street, heading west"},
               {50.f, 24.f, 180.f, "west street, heading south"}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(lap[i].side);
        const Stop& at = s[i + 1];
        EXPECT_TRUE(at.driving);
        EXPECT_TRUE(at.carOn);
        EXPECT_LT(Flat(at.car, lap[i].x, lap[i].z), 5.0) << Where(at.car);
        EXPECT_LT(Off(at.car.yaw, lap[i].yaw), 20.0) << Where(at.car);
        EXPECT_GT(at.car.upY, 0.95) << Where(at.car);
        EXPECT_LT(Flat(at.player, at.car.x, at.car.z), 1.0) << "seated: " << Where(at.player);
    }

    // Stopped past the spot it was parked at, the engine off, the player out beside it.
    const Stop& out = s[5];
    EXPECT_FALSE(out.driving);
    EXPECT_FALSE(out.carOn);
    EXPECT_LT(Flat(out.car, parked.x, parked.z - 5.0), 6.0) << Where(out.car);
    EXPECT_LT(Flat(out.player, out.car.x, out.car.z), 6.0) << Where(out.player);
    EXPECT_GT(Flat(out.player, out.car.x, out.car.z), 0.8) << "out of the seat: " << Where(out.player);

    // The motorcycle ridden north off its parking spot, upright, the rider off beside it; the car
    // left where it was.
    const Stop& end = s[6];
    const Pose& bikeSpot = probe[0].bike;
    EXPECT_FALSE(end.driving);
    EXPECT_FALSE(end.bikeOn);
    EXPECT_GT(Flat(end.bike, bikeSpot.x, bikeSpot.z), 15.0) << Where(end.bike);
    EXPECT_GT(end.bike.z, bikeSpot.z + 10.0) << Where(end.bike);
    EXPECT_GT(end.bike.upY, 0.9) << Where(end.bike);
    EXPECT_EQ(end.playerArea, "Motorcycle");
    EXPECT_LT(Flat(end.car, out.car.x, out.car.z), 0.5) << Where(end.car);
}

}  // namespace

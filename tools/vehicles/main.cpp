// Vehicle generator: the player's car and motorcycle, three traffic cars and a rotor prop, with
// meshes, prefabs and values files under <out>/vehicles. The wheels take the project's tunings.
//   gen_vehicles --out <content dir> --physics <content/physics.json>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tools/meshkit/ContentWriter.h"
#include "tools/vehicles/VehicleModel.h"
#include "tools/vehicles/VehiclePrefab.h"

using namespace vehicles;
using engine::Color;

namespace {

// Sets only what differs from CarDesign's defaults; the taxi, for one, keeps the default mass. The
// id becomes the file and mesh names, while objectName becomes the prefab's root and the start of
// the paths in its values file.
std::vector<CarDesign> Cars() {
    std::vector<CarDesign> c(4);
    c[0].id = "player_car", c[0].objectName = "Player Car", c[0].stripes = true, c[0].spoiler = true;
    c[0].paint = {0.82f, 0.12f, 0.06f}, c[0].roof = 2.0f, c[0].mass = 1400;
    c[1].id = "traffic_taxi", c[1].objectName = "Traffic Taxi", c[1].taxiSign = true;
    c[1].paint = {0.98f, 0.76f, 0.08f}, c[1].length = 4.9f, c[1].width = 2.1f, c[1].roof = 1.85f, c[1].belt = 0.95f;
    // These ends are z positions measured from the middle of the wheelbase. The roof's front lies
    // 0.55 behind the cabin's front and its rear 0.25 ahead of the cabin's rear, which gives the
    // slant of the windows.
    c[1].cabinRear = -1.2f, c[1].cabinFront = 0.8f, c[1].roofRear = -0.95f, c[1].roofFront = 0.25f, c[1].wheelbase = 2.9f;
    c[2].id = "traffic_van", c[2].objectName = "Traffic Van", c[2].boxy = true;
    c[2].paint = {0.9f, 0.91f, 0.93f}, c[2].trim = {0.2f, 0.35f, 0.7f}, c[2].length = 5.3f, c[2].width = 2.2f;
    c[2].belt = 1.05f, c[2].roof = 2.35f, c[2].cabinRear = 0.35f, c[2].cabinFront = 1.75f, c[2].roofRear = 0.3f;
    c[2].roofFront = 1.1f, c[2].wheelbase = 3.2f, c[2].mass = 2200;
    c[3].id = "traffic_compact", c[3].objectName = "Traffic Compact";
    c[3].paint = {0.2f, 0.62f, 0.35f}, c[3].length = 4.1f, c[3].width = 2.0f, c[3].belt = 0.95f, c[3].roof = 1.8f;
    c[3].cabinRear = -1.55f, c[3].cabinFront = 0.55f, c[3].roofRear = -1.5f, c[3].roofFront = 0.0f, c[3].wheelbase = 2.6f;
    c[3].mass = 1000;
    return c;
}

}  // namespace

// Returns 2 for missing arguments and 1 for unusable physics settings or a failed write. The input
// is checked in full before the first file is written.
int main(int argc, char** argv) {
    std::string out, physicsFile;
    // Stopping one short of argc guarantees that a value follows. An option at the very end is
    // passed over and leads to the usage text, and a repeated option takes its last value.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--out") == 0) out = argv[i + 1];
        if (std::strcmp(argv[i], "--physics") == 0) physicsFile = argv[i + 1];
    }
    if (out.empty() || physicsFile.empty()) {
        std::fprintf(stderr, "usage: gen_vehicles --out <content dir> --physics <physics.json>\n");
        return 2;
    }
    std::ifstream pf(physicsFile);
    std::stringstream text;
    text << pf.rdbuf();
    // With exceptions turned off, bad or empty text gives a discarded value, which the next test
    // catches together with a file that did not open.
    nlohmann::json physics = nlohmann::json::parse(text.str(), nullptr, false);
    // The order matters: each lookup is reached only after the key is known to exist. contains is
    // false for anything but an object, so a list at the top level is rejected too.
    if (!pf || physics.is_discarded() || !physics.contains("wheelTunings") || !physics["wheelTunings"].contains("car") ||
        !physics["wheelTunings"].contains("motorcycle")) {
        std::fprintf(stderr, "gen_vehicles: %s: needs \"wheelTunings\" with \"car\" and \"motorcycle\"\n", physicsFile.c_str());
        return 1;
    }
    auto start = std::chrono::steady_clock::now();
    meshkit::ContentWriter w(out);
    w.WriteMaterial(VehiclePrefab::kMaterial, Color::white());
    w.WriteMaterial(VehiclePrefab::kGlassMaterial, Color(0.45f, 0.62f, 0.75f, 0.45f), true, true);
    VehiclePrefab prefabs;
    // Must come before any prefab is built. A tuning left null raises no error but gives fallback
    // wheels.
    prefabs.carTuning = physics["wheelTunings"]["car"];
    prefabs.bikeTuning = physics["wheelTunings"]["motorcycle"];
    size_t triangles = 0;
    // Stores a mesh under the same Mesh(name) path the prefabs refer to, adds it once to the
    // overall total and returns its own count for the totals per car.
    auto mesh = [&](const std::string& name, const meshkit::TriMesh& m) {
        w.WriteMesh(VehiclePrefab::Mesh(name), name, m);
        triangles += m.triangleCount();
        return m.triangleCount();
    };
    // The getter the prefabs use as well, so the tyre mesh has the radius of its wheel collider.
    const float carRadius = VehiclePrefab::Radius(prefabs.carTuning);
    for (const CarDesign& d : Cars()) {
        VehicleModel::Car car = VehicleModel::CarBody(d);
        size_t t = mesh(d.id, car.body) + mesh(d.id + "_glass", car.glass);
        // One wheel mesh is written and drawn four times. A wheel of 500 triangles adds 2000 to t
        // but 500 to the overall total.
        t += 4 * mesh(d.id + "_wheel", VehicleModel::Wheel(carRadius, VehiclePrefab::WheelWidth(d),
                                                           d.id == "player_car" ? Color(0.85f, 0.7f, 0.2f) : Color(0.7f, 0.71f, 0.73f)));
        // The id, not the position in the list, decides which kind of prefab a car gets.
        if (d.id == "player_car") {
            w.WriteJson("vehicles/player_car.json", prefabs.PlayerCar(d));
            w.WriteJson("vehicles/player_car.vehicle.json", prefabs.PlayerCarValues(d));
        } else {
            w.WriteJson("vehicles/" + d.id + ".json", prefabs.TrafficCar(d));
            w.WriteJson("vehicles/" + d.id + ".vehicle.json", prefabs.TrafficCarValues(d));
        }
        std::printf("%s: %zu triangles drawn\n", d.id.c_str(), t);
    }
    mesh("steering_wheel", VehicleModel::SteeringWheel(0.19f));
    // One wheelbase feeds both the meshes and the prefab, which have to agree on where the hubs
    // are.
    const float bikeRadius = VehiclePrefab::Radius(prefabs.bikeTuning), wheelbase = 1.7f;
    VehicleModel::Motorcycle bike = VehicleModel::MotorcycleParts(bikeRadius, wheelbase);
    mesh("motorcycle", bike.body);
    mesh("motorcycle_handlebar", bike.handlebar);
    mesh("motorcycle_fork", bike.fork);
    mesh("motorcycle_wheel", VehicleModel::Wheel(bikeRadius, 0.16f, Color(0.15f, 0.15f, 0.16f)));
    w.WriteJson("vehicles/motorcycle.json", prefabs.Motorcycle(wheelbase));
    w.WriteJson("vehicles/motorcycle.vehicle.json", prefabs.MotorcycleValues());
    mesh("rotor", VehicleModel::Rotor(3.2f));
    // The mast height is repeated in the RotorProp call, which puts the rotor at the top; change
    // both together.
    mesh("rotor_mast", VehicleModel::RotorMast(2.6f));
    w.WriteJson("vehicles/rotor_prop.json", prefabs.RotorProp(2.6f));
    // Comes last, once the other files have been handed to the writer.
    w.WriteManifest("vehicles/manifest.json");
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("gen_vehicles: %zu files, %zu mesh triangles, %.2f s\n", w.written().size(), triangles, seconds);
    // Single writes are not checked along the way; the writer's final state decides the exit code,
    // so a failure does not stop the remaining files from being tried.
    return w.ok() ? 0 : 1;
}

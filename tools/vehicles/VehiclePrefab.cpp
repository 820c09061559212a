/*
 * Builds each vehicle prefab as a tree of nodes and turns it into JSON, along with values files
 * that point at those nodes by path. A prefab method and its values method share nothing but the
 * spelling of names, so a node renamed or moved in one must be changed in the other. Wheel sizes
 * and positions go through the same tuning getters as the wheel collider fields, which keeps
 * geometry and physics in step. A node gets its components and children before it is handed to its
 * parent, so the result does not depend on whether Child copies.
 */
#include "tools/vehicles/VehiclePrefab.h"

#include "tools/meshkit/ContentWriter.h"
#include "tools/meshkit/PrefabNode.h"

namespace vehicles {

using engine::Quaternion;
using engine::Vector3;
using meshkit::ContentWriter;
using meshkit::PrefabNode;
using nlohmann::json;

namespace {

// The order is tied to WheelCentre: even indices are left, the first two front. Index 2, "RL",
// gets a negative x and a negative z. The names are also parts of the paths in the values files.
const char* kWheelNames[4] = {"FL", "FR", "RL", "RR"};

// The layer is set on each node by hand, so a child takes the layer passed here and not its
// parent's.
PrefabNode Node(const std::string& name, const Vector3& p, int layer, const Quaternion& q = Quaternion::identity()) {
    PrefabNode n(name, p, q);
    n.layer = layer;
    return n;
}

// A solid box leaves out the isTrigger key altogether; it is written only when true.
json Box(const Vector3& centre, const Vector3& size, bool trigger = false) {
    json f = {{"center", ContentWriter::Vec(centre)}, {"size", ContentWriter::Vec(size)}};
    if (trigger) f["isTrigger"] = true;
    return f;
}

// A null or non-object tuning, a missing key and a value that is not a number all give the
// fallback, so the text "0.4" counts as missing. The contains test has to come before the lookup,
// because indexing a const json with an absent key is undefined.
float Num(const json& j, const char* key, float fallback) {
    return j.is_object() && j.contains(key) && j[key].is_number() ? j[key].get<float>() : fallback;
}

// Wheel centres of a car, front pair first (the vehicle steers and anti-rolls entries 0 and 1).
Vector3 WheelCentre(const CarDesign& d, int i, float radius) {
    // The inset is measured inward from the car's side. With y at the radius the tyre just touches
    // the ground at y 0; a wheelbase of 2.9 puts the axles at z 1.45 and -1.45.
    float x = (i % 2 == 0 ? -1.0f : 1.0f) * (d.width * 0.5f - d.wheelInset);
    float z = (i < 2 ? 0.5f : -0.5f) * d.wheelbase;
    return {x, radius, z};
}

// The car body's colliders: the shell to the belt line and the cabin.
void CarColliders(PrefabNode& root, const CarDesign& d) {
    // Taking 0.04 off the height and raising the centre by 0.02 keeps the top exactly at the belt
    // and lifts the bottom to 4 cm above the sill.
    root.Add("BoxCollider", Box({0, (d.sill + d.belt) * 0.5f + 0.02f, 0}, {d.width, d.belt - d.sill - 0.04f, d.length}));
    // The sloped cabin becomes one box with the mean length of its belt and roof outlines. For
    // belt ends -1.2 and 0.8 and roof ends -0.95 and 0.25, the lengths 2.0 and 1.2 give 1.6, and
    // the centre is -1.1 / 4 = -0.275.
    root.Add("BoxCollider", Box({0, (d.belt + d.roof) * 0.5f, (d.cabinRear + d.cabinFront + d.roofRear + d.roofFront) * 0.25f},
                                {d.width - 0.3f, d.roof - d.belt, (d.cabinFront - d.cabinRear + d.roofFront - d.roofRear) * 0.5f}));
}

// Both meshes are modelled in the vehicle's own axes, so their nodes stay at the root's origin.
// The names d.id and d.id + "_glass" must match the meshes that main writes.
void BodyAndGlass(PrefabNode& root, const CarDesign& d, int layer) {
    PrefabNode body = Node("Body", Vector3::zero(), layer);
    body.Renderer(VehiclePrefab::Mesh(d.id), VehiclePrefab::kMaterial);
    root.Child(body);
    PrefabNode glass = Node("Glass", Vector3::zero(), layer);
    glass.Renderer(VehiclePrefab::Mesh(d.id + "_glass"), VehiclePrefab::kGlassMaterial, false);
    root.Child(glass);
}

}  // namespace

// The fallbacks of these three getters serve the node positions, the collider fields and main's
// tyre meshes alike, so a tuning that lacks a key still gives wheels that fit together.
float VehiclePrefab::Radius(const json& t) { return Num(t, "radius", 0.35f); }
float VehiclePrefab::Suspension(const json& t) { return Num(t, "suspensionDistance", 0.25f); }
float VehiclePrefab::Target(const json& t) { return Num(t, "targetPosition", 0.5f); }

json VehiclePrefab::WheelFields(const json& t) {
    // Copies just these five keys and leaves out those the tuning lacks, with no fallback as the
    // scalar fields have. A missing curve ends up as an empty object.
    auto curve = [&](const char* key) {
        json c = json::object();
        if (t.is_object() && t.contains(key) && t[key].is_object())
            for (const char* k : {"extremumSlip", "extremumValue", "asymptoteSlip", "asymptoteValue", "stiffness"})
                if (t[key].contains(k)) c[k] = t[key][k];
        return c;
    };
    return {{"radius", Radius(t)},
            {"suspensionDistance", Suspension(t)},
            {"suspensionSpring", {{"spring", Num(t, "spring", 35000)}, {"damper", Num(t, "damper", 4500)}, {"targetPosition", Target(t)}}},
            {"mass", Num(t, "mass", 20)},
            {"wheelDampingRate", Num(t, "wheelDampingRate", 0.25f)},
            {"forwardFriction", curve("forwardFriction")},
            {"sidewaysFriction", curve("sidewaysFriction")}};
}

// PlayerCarValues refers to the nodes made here, so their names and nesting are part of the
// contract. carTuning has to be filled beforehand, or the wheels silently take the fallbacks.
json VehiclePrefab::PlayerCar(const CarDesign& d) const {
    const int L = kVehicleLayer;
    const float r = Radius(carTuning), susp = Suspension(carTuning);
    PrefabNode root = Node(d.objectName, Vector3::zero(), L);
    root.tag = "My Vehicle";
    root.Add("Rigidbody", {{"mass", d.mass}, {"drag", 0.05}, {"angularDrag", 0.3}});
    CarColliders(root, d);
    BodyAndGlass(root, d, L);
    // Driver's place on the left: the seat object is where the driver's feet-origin goes.
    const float seatX = -0.45f, cushion = 0.5f;
    // Works back from the hips to the feet: 0.5 + 0.12 - 1.03 = -0.41 with the default hip height.
    // The node lies below the ground on purpose, so that the hips come out at 0.62, just above the
    // cushion.
    const Vector3 seat{seatX, cushion + 0.12f - carHipsAboveRoot, -0.3f};
    const Vector3 wheelCentre{seatX, d.belt + 0.08f, d.cabinFront - 0.5f};
    // Has to equal the radius main passes to SteeringWheel, or the hand targets leave the rim.
    const float wheelRadius = 0.19f;
    // The mesh lies flat with its column along -Y. Tilting it by -60 degrees about X turns its
    // face up and back towards the driver and its column down and forward.
    PrefabNode steering = Node("SteeringWheel", wheelCentre, L, Quaternion::Euler(-60, 0, 0));
    steering.Renderer(Mesh("steering_wheel"), kMaterial);
    // Hands at a quarter to three, turning with the wheel.
    steering.Child(Node("LeftHandPositionIK", {-wheelRadius, 0.02f, 0.03f}, L, Quaternion::Euler(0, 0, 0)));
    steering.Child(Node("RightHandPositionIK", {wheelRadius, 0.02f, 0.03f}, L));
    root.Child(steering);
    root.Child(Node("PlayerLocation", seat, L));
    root.Child(Node("LeftFootPositionIK", {seatX - 0.15f, d.sill + 0.12f, 0.62f}, L));
    root.Child(Node("RightFootPositionIK", {seatX + 0.15f, d.sill + 0.12f, 0.62f}, L));
    root.Child(Node("CenterOfMassPosition", {0, d.sill + 0.2f, 0.1f}, L));
    PrefabNode area = Node("Vehicle Area", Vector3::zero(), kTriggerLayer);
    area.tag = "VehicleArea";
    // Reaches 1.2 m beyond each side of the car and 0.5 m beyond each end, from the ground up to 2
    // m. It is a trigger, so people can walk into it.
    area.Add("BoxCollider", Box({0, 1.0f, 0}, {d.width + 2.4f, 2.0f, d.length + 1.0f}, true));
    root.Child(area);
    // Physics wheels and visible wheels live in two parallel groups filled in the same order, so
    // entry i of WheelColliders and entry i of Wheels in the values file are the same wheel.
    PrefabNode colliders = Node("Wheel Colliders", Vector3::zero(), L);
    PrefabNode wheels = Node("Wheels", Vector3::zero(), L);
    for (int i = 0; i < 4; ++i) {
        // c is the hub at rest, and the collider node goes above it by the travel used at rest.
        // With the fallbacks the hub is at 0.35 and the collider at 0.35 + 0.25 * 0.5 = 0.475.
        Vector3 c = WheelCentre(d, i, r);
        // The suspension hangs from here; at rest it sits near its target travel.
        PrefabNode wc = Node(std::string("Wheel Collider ") + kWheelNames[i], c + Vector3(0, susp * Target(carTuning), 0), L);
        wc.Add("WheelCollider", WheelFields(carTuning));
        colliders.Child(wc);
        // The values file points at this unrotated node. The half turn of a left tyre stays on the
        // mesh child, so whatever poses the wheel need not allow for it.
        PrefabNode w = Node(std::string("Wheel ") + kWheelNames[i], c, L);
        // The tyre mesh shows its rim on +X; left wheels turn it outward.
        PrefabNode mesh = Node(std::string("Wheel ") + kWheelNames[i] + " Mesh", Vector3::zero(), L,
                               i % 2 == 0 ? Quaternion::Euler(0, 180, 0) : Quaternion::identity());
        mesh.Renderer(Mesh(d.id + "_wheel"), kMaterial);
        w.Child(mesh);
        wheels.Child(w);
    }
    root.Child(colliders);
    root.Child(wheels);
    return root.ToPrefab();
}

// Paths start with the root's own name, as in "Player Car/Wheels/Wheel FL". The wheel arrays keep
// the front pair first, as steering and anti-roll expect.
json VehiclePrefab::PlayerCarValues(const CarDesign& d) const {
    const std::string r = d.objectName + "/";
    json wc = json::array(), wm = json::array();
    for (const char* n : kWheelNames) {
        wc.push_back(r + "Wheel Colliders/Wheel Collider " + n);
        wm.push_back(r + "Wheels/Wheel " + n);
    }
    // The overturn check follows the car's size: its centre sits 0.1 above the roof, so at y 2.1
    // for a roof of 2.0.
    return {{"format", "brawler-vehicle"},
            {"version", 1},
            {"prefab", "vehicles/" + d.id + ".json"},
            {"wheelTuning", "car"},
            {"Vehicle",
             {{"TypeOfVehicle", 0},
              {"MaxVelocity", 45},
              {"TorqueForce", 2400},
              {"BreakForce", 8000},
              {"Friction", 200},
              {"AntiRoll", 50000},
              {"WheelRotationVelocity", 5},
              {"WheelAngleMax", 35},
              {"SteeringWheel", r + "SteeringWheel"},
              {"PlayerLocation", r + "PlayerLocation"},
              {"LeftHandPositionIK", r + "SteeringWheel/LeftHandPositionIK"},
              {"RightHandPositionIK", r + "SteeringWheel/RightHandPositionIK"},
              {"LeftFootPositionIK", r + "LeftFootPositionIK"},
              {"RightFootPositionIK", r + "RightFootPositionIK"},
              {"CenterOfMassPosition", r + "CenterOfMassPosition"},
              {"WheelColliders", wc},
              {"Wheels", wm},
              {"VehicleMesh", r + "Body"},
              {"GenerateOnStart", true},
              {"CheckOverturned", true},
              {"OverturnedCheckOfsset", ContentWriter::Vec({0, d.roof + 0.1f, 0})},
              {"OverturnedCheckScale", ContentWriter::Vec({d.width * 0.4f, 0.2f, d.length * 0.3f})},
              {"AirControl", true},
              {"InAirForce", 30},
              {"WhatIsGround", json::array({"Default", "Terrain", "Walls"})}}}};
}

// Only the radius is taken from the tuning: these wheels are turned for show and have no wheel
// colliders or suspension.
json VehiclePrefab::TrafficCar(const CarDesign& d) const {
    const int L = kVehicleLayer;
    const float r = Radius(carTuning);
    PrefabNode root = Node(d.objectName, Vector3::zero(), L);
    // The wheel spinners' hierarchy comes first: root -> Wheels -> four wheels -> spinner.
    PrefabNode wheels = Node("Wheels", Vector3::zero(), L);
    for (int i = 0; i < 4; ++i) {
        PrefabNode w = Node(std::string("Wheel ") + kWheelNames[i], WheelCentre(d, i, r), L);
        // The spinner turns about its own X at a negative rate to roll forward, so its X points left.
        PrefabNode spin = Node(std::string("Wheel ") + kWheelNames[i] + " Spin", Vector3::zero(), L, Quaternion::Euler(0, 180, 0));
        // Makes up for the spinner's half turn. A left tyre keeps it, so its rim faces -X; a right
        // tyre adds another, 360 degrees in all, and its rim faces +X. Both show outward.
        PrefabNode tyre = Node("Tyre", Vector3::zero(), L, i % 2 == 0 ? Quaternion::identity() : Quaternion::Euler(0, 180, 0));
        tyre.Renderer(Mesh(d.id + "_wheel"), kMaterial);
        spin.Child(tyre);
        w.Child(spin);
        wheels.Child(w);
    }
    root.Child(wheels);
    // Being kinematic, the body is not pushed by forces or gravity; its movement has to be set
    // from outside the physics.
    root.Add("Rigidbody", {{"mass", d.mass}, {"isKinematic", true}, {"useGravity", false}});
    CarColliders(root, d);
    BodyAndGlass(root, d, L);
    // The volume that stops the car for people and the player's vehicle ahead of it.
    PrefabNode detect = Node("Vehicle Detection", {0, 0, d.length * 0.5f}, kTriggerLayer);
    detect.Add("Rigidbody", {{"isKinematic", true}, {"useGravity", false}});
    // The node sits at the front bumper and the box runs from there to 4 m ahead, since its centre
    // is at 2.0. For a car 4.9 long that is z 2.45 to 6.45.
    detect.Add("BoxCollider", Box({0, 0.9f, 2.0f}, {d.width, 1.6f, 4.0f}, true));
    root.Child(detect);
    return root.ToPrefab();
}

json VehiclePrefab::TrafficCarValues(const CarDesign& d) const {
    const std::string r = d.objectName + "/";
    json spinners = json::array();
    // Goes one level deeper than the player's paths, down to the spinner: "Traffic
    // Taxi/Wheels/Wheel FL/Wheel FL Spin".
    for (const char* n : kWheelNames) spinners.push_back(r + "Wheels/Wheel " + n + "/Wheel " + n + " Spin");
    // The negative rotSpeed belongs with the spinner's half turn in TrafficCar; changing one alone
    // makes the wheels roll backwards. The agent's radius is half the width and takes no account
    // of the length.
    return {{"format", "brawler-traffic-vehicle"},
            {"version", 1},
            {"prefab", "vehicles/" + d.id + ".json"},
            {"TrafficSystem", {{"patrolWalkSpeed", 7}}},
            {"VehicleDetection", {{"object", r + "Vehicle Detection"}, {"trafficSys", d.objectName}}},
            {"WheelSpin", {{"objects", spinners}, {"rotSpeed", -6}, {"yy", 0}, {"zz", 0}}},
            {"NavMeshAgent", {{"speed", 7}, {"acceleration", 2}, {"radius", d.width * 0.5f}, {"height", d.roof}}}};
}

// The wheelbase must be the one given to MotorcycleParts, or the wheels and fork no longer fit the
// body mesh.
json VehiclePrefab::Motorcycle(float wheelbase) const {
    const int L = kVehicleLayer;
    const float r = Radius(bikeTuning), susp = Suspension(bikeTuning);
    const float zf = wheelbase * 0.5f;
    PrefabNode root = Node("Motorcycle", Vector3::zero(), L);
    root.tag = "My Vehicle";
    root.Add("Rigidbody", {{"mass", 260}, {"drag", 0.05}, {"angularDrag", 1}});
    // Spans y 0.44 to 1.0, clear of the ground, so that the wheel colliders carry the bike.
    root.Add("BoxCollider", Box({0, 0.72f, -0.08f}, {0.42f, 0.56f, 1.6f}));
    PrefabNode body = Node("Body", Vector3::zero(), L);
    body.Renderer(Mesh("motorcycle"), kMaterial);
    root.Child(body);
    // The steering head is the common reference of handlebar and fork, so moving it moves both.
    // For a wheelbase of 1.7 it is at z 0.85 - 0.22 = 0.63.
    const Vector3 head{0, 1.02f, zf - 0.22f};
    PrefabNode bar = Node("Handlebar", head + Vector3(0, 0.06f, -0.02f), L);
    bar.Renderer(Mesh("motorcycle_handlebar"), kMaterial);
    bar.Child(Node("LeftHandPositionIK", {-0.36f, 0.1f, -0.08f}, L));
    bar.Child(Node("RightHandPositionIK", {0.36f, 0.1f, -0.08f}, L));
    root.Child(bar);
    // The fork reaches from the steering head to the front hub; its length is its z scale.
    const Vector3 forkTop = head + Vector3(0, -0.04f, 0.02f);
    const Vector3 hub{0, r, zf};
    // With wheelbase 1.7 and the fallback radius this is (0, -0.63, 0.20), about 0.66 long. As the
    // fork mesh is one unit long along +Z, that length serves directly as its scale.
    const Vector3 toHub = hub - forkTop;
    PrefabNode fork = Node("Fork", forkTop, L, Quaternion::LookRotation(toHub.normalized(), Vector3::up()));
    fork.scale = {1, 1, toHub.magnitude()};
    fork.Renderer(Mesh("motorcycle_fork"), kMaterial);
    root.Child(fork);
    root.Child(Node("Fork Target", hub, L));
    // Starts in the fork's pose but as a separate node without the stretch, so it gives a
    // direction that the fork's scale does not touch.
    root.Child(Node("HandleBarForwardDirection", forkTop, L, Quaternion::LookRotation(toHub.normalized(), Vector3::up())));
    // The same sum as the car's seat: 0.92 + 0.1 - 1.08 = -0.06, which brings the hips to 1.02.
    root.Child(Node("PlayerLocation", {0, 0.92f + 0.1f - bikeHipsAboveRoot, -0.3f}, L));
    root.Child(Node("LeftFootPositionIK", {-0.3f, 0.45f, -0.12f}, L));
    root.Child(Node("RightFootPositionIK", {0.3f, 0.45f, -0.12f}, L));
    root.Child(Node("CenterOfMassPosition", {0, 0.45f, 0}, L));
    PrefabNode area = Node("Vehicle Area", Vector3::zero(), kTriggerLayer);
    area.tag = "VehicleArea";
    area.Add("BoxCollider", Box({0, 1.0f, 0}, {2.6f, 2.0f, wheelbase + 1.6f}, true));
    root.Child(area);
    // Two nested empty nodes that the values file names; the body mesh hangs from the root, not
    // from them.
    PrefabNode pivot = Node("MotorcycleBodyPivot", Vector3::zero(), L);
    pivot.Child(Node("MotorcycleRotZ", Vector3::zero(), L));
    root.Child(pivot);
    PrefabNode colliders = Node("Wheel Colliders", Vector3::zero(), L);
    PrefabNode wheels = Node("Wheels", Vector3::zero(), L);
    // The word order differs from the car's, "Front Wheel Collider" and not "Wheel Collider
    // Front". MotorcycleValues spells these paths out by hand.
    const char* names[2] = {"Front", "Rear"};
    for (int i = 0; i < 2; ++i) {
        Vector3 c{0, r, i == 0 ? zf : -zf};
        PrefabNode wc = Node(std::string(names[i]) + " Wheel Collider", c + Vector3(0, susp * Target(bikeTuning), 0), L);
        wc.Add("WheelCollider", WheelFields(bikeTuning));
        colliders.Child(wc);
        PrefabNode w = Node(std::string(names[i]) + " Wheel", c, L);
        PrefabNode mesh = Node(std::string(names[i]) + " Wheel Mesh", Vector3::zero(), L);
        mesh.Renderer(Mesh("motorcycle_wheel"), kMaterial);
        w.Child(mesh);
        wheels.Child(w);
    }
    root.Child(colliders);
    root.Child(wheels);
    return root.ToPrefab();
}

// Takes no design because the root's name is fixed as "Motorcycle" in both methods. The suspension
// scaler's entries tie the fork to its hub target and to the front wheel collider.
json VehiclePrefab::MotorcycleValues() const {
    const std::string r = "Motorcycle/";
    return {{"format", "brawler-vehicle"},
            {"version", 1},
            {"prefab", "vehicles/motorcycle.json"},
            {"wheelTuning", "motorcycle"},
            {"Vehicle",
             {{"TypeOfVehicle", 1},
              {"MaxVelocity", 40},
              {"TorqueForce", 900},
              {"BreakForce", 3000},
              {"Friction", 80},
              {"WheelRotationVelocity", 5},
              {"WheelAngleMax", 30},
              {"MotocycleAngleMax", 30},
              {"SteeringWheel", r + "Handlebar"},
              {"MotorcycleBodyPivot", r + "MotorcycleBodyPivot"},
              {"MotorcycleRotZ", r + "MotorcycleBodyPivot/MotorcycleRotZ"},
              {"PlayerLocation", r + "PlayerLocation"},
              {"LeftHandPositionIK", r + "Handlebar/LeftHandPositionIK"},
              {"RightHandPositionIK", r + "Handlebar/RightHandPositionIK"},
              {"LeftFootPositionIK", r + "LeftFootPositionIK"},
              {"RightFootPositionIK", r + "RightFootPositionIK"},
              {"CenterOfMassPosition", r + "CenterOfMassPosition"},
              {"WheelColliders", json::array({r + "Wheel Colliders/Front Wheel Collider", r + "Wheel Colliders/Rear Wheel Collider"})},
              {"Wheels", json::array({r + "Wheels/Front Wheel", r + "Wheels/Rear Wheel"})},
              {"VehicleMesh", r + "Body"},
              {"GenerateOnStart", true},
              {"WhatIsGround", json::array({"Default", "Terrain", "Walls"})}}},
            {"MotorcycleSuspensionScaler",
             {{"object", r + "Fork"},
              {"WheelTarget", r + "Fork Target"},
              {"Scale", true},
              {"LenghtOffset", 1},
              {"MaxDistance", 2},
              {"LookAt", true},
              {"InvertLookAt", true},
              {"HeightOffset", 0},
              {"WheelColliderTarget", r + "Wheel Colliders/Front Wheel Collider"},
              {"HandleBarForwardDirection", r + "HandleBarForwardDirection"},
              {"Offset", 0.1}}}};
}

json VehiclePrefab::RotorProp(float mastHeight) const {
    PrefabNode root("Rotor Prop");
    root.Renderer(Mesh("rotor_mast"), kMaterial);
    // Covers just the lowest 0.5 m; the mast above it and the blades have no collider.
    root.Add("BoxCollider", Box({0, 0.25f, 0}, {1.2f, 0.5f, 1.2f}));
    // The rotor spins about its own Z, which points up.
    PrefabNode rotor("Rotor", {0, mastHeight, 0}, Quaternion::Euler(-90, 0, 0));
    rotor.Renderer(Mesh("rotor"), kMaterial);
    root.Child(rotor);
    return root.ToPrefab();
}

}  // namespace vehicles

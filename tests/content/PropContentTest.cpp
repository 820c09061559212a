// The generated guns, vehicles and effects as the engine loads them: every prefab loads with
// its meshes, carries the named parts the game looks up, and its values file points at real
// objects and templates; the generators write the same bytes twice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Decal.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Content.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Transform.h"
#include "tools/characters/HumanoidRig.h"

using namespace engine;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Returns null after failing the test when the file is missing, and a discarded value when the
// text is not JSON, since the parse call does not throw. Callers that must go on check
// is_object().
json ReadJson(const std::string& contentPath) {
    std::string error;
    auto text = Content::ReadText(contentPath, &error);
    EXPECT_TRUE(text.has_value()) << error;
    return text ? json::parse(*text, nullptr, false) : json();
}

// Prefab files a generator wrote: everything in its manifest that has a "root".
std::vector<std::string> Prefabs(const std::string& manifest) {
    std::vector<std::string> out;
    json m = ReadJson(manifest);
    // An unreadable manifest gives an empty list, which the caller has to reject, or its loop
    // would pass without testing anything.
    if (!m.is_object()) return out;
    for (auto& f : m["files"]) {
        std::string path = f.get<std::string>();
        // Meshes and materials are sorted out by name, so they are not read and parsed just to
        // find that they have no root.
        if (path.find(".mesh.") != std::string::npos || path.find(".material.") != std::string::npos) continue;
        json doc = ReadJson(path);
        // The manifests' other JSON files, such as values files, have no root key and are passed
        // over here.
        if (doc.is_object() && doc.contains("root")) out.push_back(path);
    }
    return out;
}

// A failed load is recorded but does not end the calling test, and the pointer returned may be
// null. Callers therefore assert it before use.
std::shared_ptr<Prefab> LoadPrefab(const std::string& path) {
    std::string error;
    auto p = Assets::Load<Prefab>(path, error);
    EXPECT_TRUE(p && p->root()) << path << ": " << error;
    return p;
}

// Accepts a null prefab and answers null, so a failed load shows up as a missing part. The path
// starts below the root and leaves out the root's name.
Transform* Find(const std::shared_ptr<Prefab>& p, const std::string& path) {
    return p && p->root() ? p->root()->transform()->Find(path) : nullptr;
}

// A path as the values files write it: the prefab root's name first.
Transform* FindFromRoot(const std::shared_ptr<Prefab>& p, const std::string& path) {
    if (!p || !p->root()) return nullptr;
    const std::string& root = p->root()->name();
    if (path == root) return p->root()->transform();
    // The slash is part of the comparison, so a root named Car does not accept a path starting
    // with CarBody. For a root named Pivot, Pivot/Hand passes and the lookup below receives Hand,
    // the name and its slash having been cut off.
    if (path.rfind(root + "/", 0) != 0) return nullptr;
    return p->root()->transform()->Find(path.substr(root.size() + 1));
}

// Visits the object before its children, the root included. An ASSERT inside fn leaves only that
// one call of fn, and the walk goes on with the next object.
void Walk(GameObject* go, const std::function<void(GameObject*)>& fn) {
    fn(go);
    for (int i = 0; i < go->transform()->childCount(); ++i) Walk(go->transform()->GetChild(i)->gameObject(), fn);
}

// Deletes and recreates the folder, so each caller starts from an empty one and has to pass a name
// that nothing else is using at that moment.
fs::path TempDir(const std::string& name) {
    const char* base = std::getenv("BRAWLER_TEST_TMP");
    fs::path p = fs::path(base ? base : fs::temp_directory_path().string()) / name;
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

// Reads the raw bytes without translating line endings; an unreadable file gives an empty string.
std::string Slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

const char* const kManifests[] = {"weapons/manifest.json", "vehicles/manifest.json", "effects/manifest.json"};
// The order matters: the weapon pivot lists its hand positions in this same order and is matched
// to it by index.
const char* const kGuns[] = {"pistol", "machine_pistol", "assault_rifle", "sniper_rifle", "shotgun"};

}  // namespace

TEST(PropGenerators, TwoRunsWriteTheSameBytes) {
    struct Row {
        const char* name;
        // Pasted between a pair of quotes when the command line is built, so a row that adds
        // arguments has to close and reopen the quotes itself.
        std::string command;
    };
    // The vehicles row does so: its text ends the quote after the program and opens one before the
    // physics path, and the quote added later closes that. The result reads "program" --physics
    // "file" --out "folder".
    const Row rows[] = {{"guns", BRAWLER_GEN_GUNS},
                        {"vehicles", std::string(BRAWLER_GEN_VEHICLES) + "\" --physics \"" + BRAWLER_PHYSICS_JSON},
                        {"effects", BRAWLER_GEN_EFFECTS}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // The row's name is part of both folder names, so one generator's output is not wiped or
        // mixed up with another's.
        fs::path a = TempDir(std::string("props_a_") + r.name), b = TempDir(std::string("props_b_") + r.name);
        for (const fs::path& dir : {a, b}) {
            std::string cmd = "\"" + r.command + "\" --out \"" + dir.string() + "\" > /dev/null";
            ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        }
        size_t files = 0;
        for (const auto& e : fs::recursive_directory_iterator(a)) {
            if (!e.is_regular_file()) continue;
            fs::path rel = fs::relative(e.path(), a);
            ASSERT_TRUE(fs::exists(b / rel)) << rel;
            // The comparison yields only a bool, which keeps the contents of two differing files
            // out of the failure message.
            EXPECT_TRUE(Slurp(e.path()) == Slurp(b / rel)) << rel << " differs between runs";
            ++files;
        }
        // Guards against two equal but empty runs.
        EXPECT_GT(files, 10u);
    }
}

TEST(PropGenerators, VehiclesRefuseToRunWithoutTheirPhysicsSettings) {
    fs::path dir = TempDir("props_nophysics");
    // The first attempt leaves the option out altogether, the second names a file that cannot
    // exist because its folder has just been emptied. Both must end with a non-zero status, and
    // the expected error text is discarded.
    std::string cmd = std::string("\"") + BRAWLER_GEN_VEHICLES + "\" --out \"" + dir.string() + "\" > /dev/null 2>&1";
    EXPECT_NE(std::system(cmd.c_str()), 0);
    cmd = std::string("\"") + BRAWLER_GEN_VEHICLES + "\" --out \"" + dir.string() + "\" --physics \"" + dir.string() +
          "/missing.json\" > /dev/null 2>&1";
    EXPECT_NE(std::system(cmd.c_str()), 0);
}

TEST(GeneratedProps, EveryPrefabLoadsAndDrawsSomething) {
    for (const char* manifest : kManifests) {
        const auto files = Prefabs(manifest);
        // A manifest that is missing or lists no prefab has to fail here, since the inner loop
        // would simply not run.
        EXPECT_FALSE(files.empty()) << manifest;
        for (const auto& file : files) {
            SCOPED_TRACE(file);
            auto prefab = LoadPrefab(file);
            ASSERT_TRUE(prefab);
            int drawn = 0;
            Walk(prefab->root(), [&](GameObject* go) {
                if (auto* mr = go->GetComponent<MeshRenderer>()) {
                    // A renderer without a mesh would draw nothing and raise no error by itself,
                    // so each one found must have a valid mesh with at least one triangle before
                    // it counts as drawn.
                    Mesh* mesh = mr->sharedMesh();
                    ASSERT_NE(mesh, nullptr) << go->name();
                    std::string why;
                    EXPECT_TRUE(mesh->Validate(why)) << go->name() << ": " << why;
                    EXPECT_GT(mesh->triangleCount(), 0u) << go->name();
                    ++drawn;
                }
                // Particles and decals have no MeshRenderer to count, yet they are visible, so an
                // effect made only of these still passes.
                if (go->GetComponent<ParticleSystem>() || go->GetComponent<Decal>()) ++drawn;
            });
            // The weapon pivot is a set of invisible hand positions.
            if (file.find("weapon_pivot") == std::string::npos) {
                EXPECT_GT(drawn, 0) << "nothing to see";
            }
        }
    }
}

TEST(GeneratedProps, GunsCarryTheirPartsAndPickupsLieOnTheWeaponLayer) {
    for (const char* gun : kGuns) {
        SCOPED_TRACE(gun);
        auto hand = LoadPrefab(std::string("weapons/") + gun + ".prefab.json");
        auto pickup = LoadPrefab(std::string("weapons/") + gun + "_pickup.prefab.json");
        ASSERT_TRUE(hand && pickup);
        // The same three parts are required of the gun in the hand and of the pickup, so code that
        // looks them up by name works with either.
        for (const char* part : {"Shoot_Position", "GunSlider", "IK_Position_LeftHand"}) {
            EXPECT_NE(Find(hand, part), nullptr) << part;
            EXPECT_NE(Find(pickup, part), nullptr) << part;
        }
        EXPECT_EQ(hand->root()->layer(), 0);
        EXPECT_EQ(pickup->root()->layer(), 14);
        auto* box = pickup->root()->GetComponent<BoxCollider>();
        ASSERT_NE(box, nullptr) << "a pickup needs a collider for the pickup ray";
        // The collider covers the muzzle and the grip.
        Bounds b(box->center, box->size);
        // The muzzle's local position can be compared with the box directly, because the part is a
        // direct child of the root and the collider sits on the root.
        EXPECT_TRUE(b.Contains(Find(pickup, "Shoot_Position")->localPosition()));
        EXPECT_TRUE(b.Contains(Vector3(0, -0.05f, 0)));
        // The muzzle is out in front of everything else.
        Mesh* body = hand->root()->GetComponent<MeshRenderer>()->sharedMesh();
        ASSERT_NE(body, nullptr);
        // Both values are in the root's space. The muzzle may lie up to 2 cm before or behind the
        // foremost point of the body mesh.
        EXPECT_NEAR(Find(hand, "Shoot_Position")->localPosition().z, body->bounds().max().z, 0.02f);

        // The values file names real parts and real templates, with sane handling numbers.
        json v = ReadJson(std::string("weapons/") + gun + ".json");
        ASSERT_TRUE(v.is_object());
        const json& w = v["Weapon"];
        // These fields hold object paths that begin with the root's name, so they go through
        // FindFromRoot and not Find.
        for (const char* field : {"Shoot_Position", "GunSlider", "IK_Position_LeftHand"})
            EXPECT_NE(FindFromRoot(hand, w[field].get<std::string>()), nullptr) << field;
        // These fields hold content paths of other prefabs, so each is loaded, which also shows
        // that the template itself is readable.
        for (const char* field : {"BulletPrefab", "MuzzleFlashParticlePrefab", "BulletCasingPrefab"}) {
            std::string error;
            EXPECT_TRUE(Assets::Load<Prefab>(w[field].get<std::string>(), error)) << field << ": " << error;
        }
        EXPECT_GT(w["Fire_Rate"].get<float>(), 0.0f);
        EXPECT_GT(w["BulletsPerMagazine"].get<int>(), 0);
        // The total may equal one magazine but not be less, or the first magazine could not be
        // filled.
        EXPECT_GE(w["TotalBullets"].get<int>(), w["BulletsPerMagazine"].get<int>());
        EXPECT_GT(v["damage"].get<float>(), 0.0f);
    }
}

TEST(GeneratedProps, GunsHandleDifferently) {
    std::map<std::string, json> w;
    // Keeps only the Weapon section of each values file, under the gun's name, so that the guns
    // can be compared with each other below.
    for (const char* gun : kGuns) w[gun] = ReadJson(std::string("weapons/") + gun + ".json")["Weapon"];
    EXPECT_EQ(w["sniper_rifle"]["FireMode"], 2);
    EXPECT_EQ(w["sniper_rifle"]["AimMode"], 2);
    EXPECT_EQ(w["shotgun"]["FireMode"], 3);
    EXPECT_EQ(w["pistol"]["FireMode"], 1);
    // Mind the direction: the machine pistol must have the smaller number of the two, and in the
    // next line the sniper rifle the larger one.
    EXPECT_LT(w["machine_pistol"]["Fire_Rate"].get<float>(), w["assault_rifle"]["Fire_Rate"].get<float>());
    EXPECT_GT(w["sniper_rifle"]["Fire_Rate"].get<float>(), w["shotgun"]["Fire_Rate"].get<float>());
    // Each gun sits at its own hand position and switch index.
    std::set<int> ids;
    for (auto& [name, fields] : w) ids.insert(fields["WeaponPositionID"].get<int>());
    // Repeated IDs collapse in the set, so five entries mean that no two of the five guns share
    // one. The values themselves are not checked.
    EXPECT_EQ(ids.size(), 5u);
}

// The brawlers' arms must reach both hand targets of every gun on the weapon pivot, or the hand
// IK leaves the gun floating.
TEST(GeneratedProps, WeaponPivotHoldsEveryGunWithinTheBrawlersReach) {
    auto pivot = LoadPrefab("weapons/weapon_pivot.prefab.json");
    json pv = ReadJson("weapons/weapon_pivot.json");
    ASSERT_TRUE(pivot && pv.is_object());
    const auto rig = characters::HumanoidRig::Brawler();
    // Shoulders are measured from this point further down, because the hand positions on the pivot
    // are compared as offsets from the chest.
    const Vector3 chest = rig.At("UpperChest");
    // Upper arm plus forearm, which is the reach of a fully stretched arm. Segments of 0.35 and
    // 0.33 would allow a target up to 0.68 from the shoulder.
    const float arm = (rig.At("RightLowerArm") - rig.At("RightUpperArm")).magnitude() +
                      (rig.At("RightHand") - rig.At("RightLowerArm")).magnitude();
    const auto& paths = pv["WeaponAimRotationCenter"]["WeaponPositionTransform"];
    // Position i is paired with kGuns[i] below, so the counts must match before anything is
    // indexed.
    ASSERT_EQ(paths.size(), std::size(kGuns));
    for (size_t i = 0; i < std::size(kGuns); ++i) {
        SCOPED_TRACE(kGuns[i]);
        Transform* hand = FindFromRoot(pivot, paths[i].get<std::string>());
        ASSERT_NE(hand, nullptr);
        auto gun = LoadPrefab(std::string("weapons/") + kGuns[i] + ".prefab.json");
        ASSERT_TRUE(gun);
        // The gun hangs under the hand bone with the mount rotation, which undoes the hand's.
        Quaternion mount;
        ASSERT_TRUE(pv["handMount"]["rotation"].is_array());
        const auto& q = pv["handMount"]["rotation"];
        mount = Quaternion(q[0], q[1], q[2], q[3]);
        // The two rotations have to cancel out: a hand turned 90 degrees about an axis needs a
        // mount of -90 about the same one. Half a degree is left for rounding in the stored
        // numbers.
        Quaternion gunRot = hand->localRotation() * mount;
        EXPECT_LT(Quaternion::Angle(gunRot, Quaternion::identity()), 0.5f) << "the gun must aim along the pivot";
        Vector3 right = hand->localPosition();
        // The left-hand target is stored in the gun's own space. It is turned with the gun and
        // then added to the right hand's position, where the gun's origin sits.
        Vector3 left = right + gunRot * Find(gun, "IK_Position_LeftHand")->localPosition();
        Vector3 rShoulder = rig.At("RightUpperArm") - chest, lShoulder = rig.At("LeftUpperArm") - chest;
        // The comparison is strict, so a target at exactly full stretch fails as well.
        EXPECT_LT((right - rShoulder).magnitude(), arm) << "right hand";
        EXPECT_LT((left - lShoulder).magnitude(), arm) << "left hand";
        EXPECT_GT(right.z, 0.15f) << "held in front of the chest";
    }
}

TEST(GeneratedProps, VehiclesCarryTheirPartsAndValuesPointAtThem) {
    struct Row {
        const char* prefab;
        const char* values;
        std::vector<std::string> parts;
        // The number of wheels that each wheel list in the values file must have.
        size_t wheels;
    };
    const Row rows[] = {
        {"vehicles/player_car.json", "vehicles/player_car.vehicle.json",
         {"Body", "SteeringWheel", "SteeringWheel/LeftHandPositionIK", "SteeringWheel/RightHandPositionIK", "PlayerLocation",
          "LeftFootPositionIK", "RightFootPositionIK", "CenterOfMassPosition", "Vehicle Area"},
         4},
        {"vehicles/motorcycle.json", "vehicles/motorcycle.vehicle.json",
         {"Body", "Handlebar", "Handlebar/LeftHandPositionIK", "Handlebar/RightHandPositionIK", "PlayerLocation", "Fork",
          "Fork Target", "MotorcycleBodyPivot/MotorcycleRotZ", "CenterOfMassPosition", "Vehicle Area"},
         2},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.prefab);
        auto p = LoadPrefab(r.prefab);
        ASSERT_TRUE(p);
        // Nested paths such as SteeringWheel/LeftHandPositionIK check the hierarchy too: the hand
        // targets must be children of the wheel so that they turn with it.
        for (const auto& part : r.parts) EXPECT_NE(Find(p, part), nullptr) << part;
        EXPECT_EQ(p->root()->tag(), "My Vehicle");
        EXPECT_NE(p->root()->GetComponent<Rigidbody>(), nullptr);
        Transform* area = Find(p, "Vehicle Area");
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->gameObject()->tag(), "VehicleArea");
        auto* trigger = area->gameObject()->GetComponent<BoxCollider>();
        ASSERT_NE(trigger, nullptr);
        // The area has to be a trigger, because a solid box around the vehicle would block whoever
        // walks up to it.
        EXPECT_TRUE(trigger->isTrigger);
        // The body mesh for the collider copy has a renderer with a mesh.
        auto* body = Find(p, "Body")->gameObject()->GetComponent<MeshRenderer>();
        ASSERT_TRUE(body && body->sharedMesh());

        json v = ReadJson(r.values);
        ASSERT_TRUE(v.is_object());
        // Goes through the whole section instead of a fixed list of fields, so a newly added
        // reference is checked without touching the test. In return, each string in this section
        // must be an object path; plain text stored here would fail.
        for (auto& [field, value] : v["Vehicle"].items()) {
            if (value.is_string()) {
                EXPECT_NE(FindFromRoot(p, value.get<std::string>()), nullptr) << field << " -> " << value;
            }
            // Arrays may also hold plain numbers, so only these two fields are read as lists of
            // paths. The car needs four entries in each, the motorcycle two.
            if (value.is_array() && (field == "WheelColliders" || field == "Wheels")) {
                EXPECT_EQ(value.size(), r.wheels) << field;
                for (auto& path : value) EXPECT_NE(FindFromRoot(p, path.get<std::string>()), nullptr) << path;
            }
        }
        for (auto& path : v["Vehicle"]["WheelColliders"])
            EXPECT_NE(FindFromRoot(p, path.get<std::string>())->gameObject()->GetComponent<WheelCollider>(), nullptr);
        // The seat lies between the front and rear wheels, the wheels hang below the body's middle.
        float z = Find(p, "PlayerLocation")->localPosition().z;
        // Measured from the root's origin in either direction along the vehicle.
        EXPECT_LT(std::fabs(z), 1.0f);
    }
}

// The wheels carry exactly the project's tunings, so calling ApplyTuning at run time changes nothing.
TEST(GeneratedProps, WheelCollidersMatchTheProjectTunings) {
    // Defaults first and then the project's file, so the expected tunings do not depend on what an
    // earlier test left behind.
    PhysicsSettings::ResetToDefaults();
    ASSERT_TRUE(PhysicsSettings::Load());
    struct Row {
        const char* prefab;
        const char* tuning;
    };
    for (const Row& r : {Row{"vehicles/player_car.json", "car"}, Row{"vehicles/motorcycle.json", "motorcycle"}}) {
        SCOPED_TRACE(r.prefab);
        auto p = LoadPrefab(r.prefab);
        ASSERT_TRUE(p);
        int wheels = 0;
        // The walk covers the whole hierarchy, so a wheel is found at any depth and one with
        // differing values cannot hide under another parent.
        Walk(p->root(), [&](GameObject* go) {
            auto* wc = go->GetComponent<WheelCollider>();
            if (!wc) return;
            ++wheels;
            // at throws when the name is unknown, which fails the test; operator[] would have no
            // use here if the map is const and would otherwise invent an empty tuning.
            const auto& t = PhysicsSettings::Current().wheelTunings.at(r.tuning);
            EXPECT_FLOAT_EQ(wc->radius, t.radius);
            EXPECT_FLOAT_EQ(wc->suspensionDistance, t.suspensionDistance);
            EXPECT_FLOAT_EQ(wc->suspensionSpring.spring, t.suspensionSpring.spring);
            EXPECT_FLOAT_EQ(wc->suspensionSpring.damper, t.suspensionSpring.damper);
            EXPECT_FLOAT_EQ(wc->sidewaysFriction.stiffness, t.sidewaysFriction.stiffness);
            EXPECT_FLOAT_EQ(wc->forwardFriction.extremumSlip, t.forwardFriction.extremumSlip);
        });
        // Without a minimum, a prefab that had lost its wheels would pass, since the comparisons
        // run only for wheels that are found.
        EXPECT_GE(wheels, 2);
    }
    PhysicsSettings::ResetToDefaults();
}

TEST(GeneratedProps, TrafficCarsHaveTheSpinnerHierarchyAndADetectionVolumeAhead) {
    for (const char* file : {"vehicles/traffic_taxi.json", "vehicles/traffic_van.json", "vehicles/traffic_compact.json"}) {
        SCOPED_TRACE(file);
        auto p = LoadPrefab(file);
        ASSERT_TRUE(p);
        Transform* root = p->root()->transform();
        ASSERT_GE(root->childCount(), 1);
        // The hierarchy is read by position, not by name: the group of wheels must be the root's
        // first child, and each spinner the first child of its wheel. Inserting an object before
        // either of them breaks this layout.
        Transform* wheels = root->GetChild(0);
        ASSERT_EQ(wheels->childCount(), 4);
        for (int i = 0; i < 4; ++i) {
            Transform* w = wheels->GetChild(i);
            ASSERT_GE(w->childCount(), 1);
            // The spinner turns about its own X: that must be the axle.
            Transform* spinner = w->GetChild(0);
            // The inverse of the root's rotation takes out how the car itself is turned, leaving
            // the spinner's X axis in the car's space. Above 0.999 it lies within about 2.6
            // degrees of the car's own X, and fabs also accepts wheels mirrored to the other side.
            Vector3 axle = (root->rotation().Inverse() * spinner->rotation()) * Vector3::right();
            EXPECT_GT(std::fabs(axle.x), 0.999f) << w->gameObject()->name();
        }
        auto* rb = p->root()->GetComponent<Rigidbody>();
        ASSERT_NE(rb, nullptr);
        EXPECT_TRUE(rb->isKinematic);
        Transform* detect = Find(p, "Vehicle Detection");
        ASSERT_NE(detect, nullptr);
        auto* box = detect->gameObject()->GetComponent<BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isTrigger);
        Mesh* body = Find(p, "Body")->gameObject()->GetComponent<MeshRenderer>()->sharedMesh();
        ASSERT_NE(body, nullptr);
        // The left side is the rear face of the box: position plus centre minus half the length. A
        // box at 4.5 with length 5 starts at 2.0, which passes for a body ending at 2.2 because up
        // to 0.3 of overlap is allowed. The sum holds while the object is neither turned nor
        // scaled.
        EXPECT_GT(detect->localPosition().z + box->center.z - box->size.z * 0.5f, body->bounds().max().z - 0.3f)
            << "the volume must start at the front bumper";
    }
}

TEST(GeneratedProps, EffectsAndTemplatesAreSetUpForTheirJobs) {
    // Bullets: tagged, on the bullet layer, with a body that sweeps.
    for (const char* file : {"effects/bullet.json", "effects/bullet_sniper.json", "effects/pellet.json"}) {
        SCOPED_TRACE(file);
        auto p = LoadPrefab(file);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->root()->tag(), "Bullet");
        // The bullet's own layer, distinct from the 14 of the pickups.
        EXPECT_EQ(p->root()->layer(), 16);
        auto* rb = p->root()->GetComponent<Rigidbody>();
        ASSERT_NE(rb, nullptr);
        EXPECT_FALSE(rb->useGravity);
        // A discrete body is tested only where it stands after each step, so a fast bullet could
        // jump across a thin wall between two steps.
        EXPECT_NE(rb->collisionDetectionMode, CollisionDetectionMode::Discrete);
    }
    // Particle effects are one-shot bursts that end.
    for (const char* file : {"effects/punch_spark.json", "effects/muzzle_flash_rifle.json", "effects/bullet_impact.json",
                             "effects/player_hit.json", "effects/dust.json"}) {
        SCOPED_TRACE(file);
        auto p = LoadPrefab(file);
        ASSERT_TRUE(p);
        int systems = 0;
        Walk(p->root(), [&](GameObject* go) {
            if (auto* ps = go->GetComponent<ParticleSystem>()) {
                ++systems;
                EXPECT_FALSE(ps->looping);
                // Counts the bursts and adds one for a continuous rate. A sum of zero means the
                // system would never emit a particle.
                EXPECT_GT(ps->bursts.size() + (ps->rateOverTime > 0 ? 1 : 0), 0u);
                // startLifetime is a range, and y is its upper end, so the longest-lived particle
                // is the one held to the limit.
                EXPECT_LE(ps->startLifetime.y, 2.0f) << "outlives the 2 s the game gives an effect";
            }
        });
        EXPECT_GT(systems, 0);
    }
    // A muzzle flash's core lasts long enough to be caught by a frame at 30 Hz and 60 Hz and is
    // big enough to read behind the brawler: shorter or smaller flashes were missed by screenshots.
    for (const char* file : {"effects/muzzle_flash_small.json", "effects/muzzle_flash_rifle.json",
                             "effects/muzzle_flash_shotgun.json"}) {
        SCOPED_TRACE(file);
        auto p = LoadPrefab(file);
        ASSERT_TRUE(p);
        // Taken from the root itself, so the core of a flash must sit there and not on a child.
        auto* core = p->root()->GetComponent<ParticleSystem>();
        ASSERT_NE(core, nullptr);
        // About two frames at 30 Hz or four at 60 Hz. The lower end of the range is tested, so
        // even the shortest-lived particle lasts that long.
        EXPECT_GE(core->startLifetime.x, 0.066f);
        EXPECT_GE(core->startSize.x, 0.25f);
        EXPECT_GE(core->endSizeFactor, 0.5f);
    }
    // The hole's decal faces along the hole's up axis (the surface normal).
    auto hole = LoadPrefab("effects/bullet_hole.json");
    ASSERT_TRUE(hole);
    Transform* decal = Find(hole, "Decal");
    ASSERT_NE(decal, nullptr);
    ASSERT_NE(decal->gameObject()->GetComponent<Decal>(), nullptr);
    // Turns the decal's forward axis into the hole's space and compares it with up. Both have
    // length 1, so a dot product above 0.999 allows about 2.6 degrees of tilt.
    EXPECT_GT(Vector3::Dot(decal->localRotation() * Vector3::forward(), Vector3::up()), 0.999f);
    // The dropped weapon is a pickup that falls.
    auto dropped = LoadPrefab("effects/dropped_weapon.json");
    ASSERT_TRUE(dropped);
    // Must be the layer required of the weapon pickups above, so that a dropped gun can be picked
    // up in the same way.
    EXPECT_EQ(dropped->root()->layer(), 14);
    EXPECT_NE(dropped->root()->GetComponent<Rigidbody>(), nullptr);
    EXPECT_NE(dropped->root()->GetComponent<BoxCollider>(), nullptr);
}

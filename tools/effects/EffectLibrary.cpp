/*
 * Builds the game's effect prefabs and writes them with the meshes, materials and tuning values
 * they use. A Burst holds the numbers of one particle system; Particles turns it into component
 * JSON, Effect wraps that in a node, and WriteAll joins the nodes into prefabs. Prefab gives each
 * document its path and records it in prefabs_. WriteAll collects casing and bullet values in its
 * loops and puts them into effects/effects.json at the end, so that write has to come after both
 * loops.
 */
#include "tools/effects/EffectLibrary.h"

#include "tools/guns/GunCatalog.h"
#include "tools/guns/GunPrefab.h"
#include "tools/meshkit/MeshBuilder.h"
#include "tools/meshkit/PrefabNode.h"

namespace effects {

using engine::Color;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using meshkit::ContentWriter;
using meshkit::MeshBuilder;
using meshkit::PrefabNode;
using nlohmann::json;

namespace {

constexpr int kBulletLayer = 16;

struct Burst {
    int count = 10;
    float duration = 0.3f;              // s
    Vector2 life{0.1f, 0.3f};           // s
    Vector2 speed{1.0f, 3.0f};          // m/s
    Vector2 size{0.05f, 0.1f};          // m
    // A factor on the start size, not metres: 3.0 takes a 0.1 m puff to 0.3 m.
    float endSize = 0.3f;
    Color start = Color::white();
    Color end{1, 1, 1, 0};
    float gravity = 0.0f;
    float drag = 0.0f;
    float angle = 25.0f;                // deg, 180 = all round
    float radius = 0.0f;                // m
    bool additive = true;
    // The bursts in WriteAll each set a different seed, so that two systems in one effect don't
    // repeat the same random pattern.
    int seed = 1;
};

// One burst at time 0 releases all the particles; a count of 14 gives maxParticles 28, so the cap
// can't cut the burst short.
json Particles(const Burst& b) {
    return {{"duration", b.duration},
            {"startLifetime", PrefabNode::Vec2(b.life.x, b.life.y)},
            {"startSpeed", PrefabNode::Vec2(b.speed.x, b.speed.y)},
            {"startSize", PrefabNode::Vec2(b.size.x, b.size.y)},
            {"endSizeFactor", ContentWriter::Round(b.endSize, 1e-3)},
            {"startColor", ContentWriter::Rgba(b.start)},
            {"endColor", ContentWriter::Rgba(b.end)},
            {"gravityModifier", ContentWriter::Round(b.gravity, 1e-3)},
            {"drag", ContentWriter::Round(b.drag, 1e-3)},
            {"bursts", json::array({{{"time", 0}, {"count", b.count}}})},
            {"shapeAngle", b.angle},
            {"shapeRadius", ContentWriter::Round(b.radius, 1e-4)},
            {"maxParticles", b.count * 2},
            {"additive", b.additive},
            {"randomSeed", b.seed}};
}

PrefabNode Effect(const std::string& name, const Burst& b) {
    PrefabNode n(name);
    n.Add("ParticleSystem", Particles(b));
    return n;
}

// A muzzle flash: a bright core that hardly moves and a cone of fast sparks along +Z. The core
// must outlive three frames at 60 Hz (two at 30) and stand out past the brawler's bulk from the
// camera's distance, or most shots never show one: a 0.04 s, 0.2 m core came and went between
// frames and drew a few pixels when it did show.
PrefabNode MuzzleFlash(const std::string& name, float scale, float cone, int sparks, int seed) {
    // Scale stretches sizes and spark speeds but not lifetimes. At 0.7 the core is 0.28 to 0.385 m
    // and the sparks leave at 4.2 to 9.8 m/s.
    Burst core;
    core.count = 4, core.duration = 0.1f, core.life = {0.07f, 0.1f}, core.speed = {0.1f, 0.4f};
    core.size = {0.4f * scale, 0.55f * scale}, core.endSize = 0.7f, core.start = {1.0f, 0.92f, 0.6f, 1.0f};
    core.end = {1.0f, 0.5f, 0.12f, 0.0f}, core.angle = 10, core.seed = seed;
    // Copied after the core is set, so the sparks keep its duration and colours; what the next two
    // lines don't replace follows the core.
    Burst spark = core;
    spark.count = sparks, spark.life = {0.06f, 0.14f}, spark.speed = {6.0f * scale, 14.0f * scale};
    // The sparks take seed + 1, so callers have to space their seeds by two: 21, 23 and 25 below
    // use up 21 to 26.
    spark.size = {0.05f * scale, 0.1f * scale}, spark.endSize = 0.5f, spark.angle = cone, spark.seed = seed + 1;
    PrefabNode root = Effect(name, core);
    root.Child(Effect("Sparks", spark));
    return root;
}

}  // namespace

// The path made here is what effects.json and the bullet values spell out by hand, so renaming an
// effect means changing those strings too.
void EffectLibrary::Prefab(ContentWriter& w, const std::string& name, const json& doc) {
    const std::string path = "effects/" + name + ".json";
    w.WriteJson(path, doc);
    prefabs_.push_back(path);
}

size_t EffectLibrary::WriteAll(ContentWriter& w) {
    // Counts the casing meshes and the shared tracer once each; the dropped weapon isn't added.
    size_t triangles = 0;
    w.WriteMaterial(kMaterial, Color::white());
    w.WriteMaterial(kTracerMaterial, Color(1.0f, 0.85f, 0.45f, 0.9f), false, true, true);

    // Punch spark: a white-hot star that flies apart all round.
    Burst punch;
    punch.count = 22, punch.life = {0.12f, 0.3f}, punch.speed = {3.0f, 7.0f}, punch.size = {0.06f, 0.14f};
    punch.start = {1.0f, 0.95f, 0.7f, 1.0f}, punch.end = {1.0f, 0.5f, 0.1f, 0.0f}, punch.angle = 180, punch.drag = 3;
    punch.seed = 11;
    PrefabNode punchNode = Effect("Punch Spark", punch);
    // Starts as a copy of the punch burst, then drops the speed to zero: two large sprites stay
    // put and swell to 1.6 times their size while the sparks fly.
    Burst ring = punch;
    ring.count = 2, ring.life = {0.08f, 0.1f}, ring.speed = {0, 0}, ring.size = {0.45f, 0.55f}, ring.endSize = 1.6f;
    ring.seed = 12;
    punchNode.Child(Effect("Flash", ring));
    Prefab(w, "punch_spark", punchNode.ToPrefab());

    Prefab(w, "muzzle_flash_small", MuzzleFlash("Muzzle Flash Small", 0.7f, 14, 8, 21).ToPrefab());
    Prefab(w, "muzzle_flash_rifle", MuzzleFlash("Muzzle Flash Rifle", 1.0f, 10, 12, 23).ToPrefab());
    Prefab(w, "muzzle_flash_shotgun", MuzzleFlash("Muzzle Flash Shotgun", 1.3f, 28, 26, 25).ToPrefab());

    // Bullet impact: sparks off the surface (its normal is the effect's +Z) and a dust puff.
    Burst sparks;
    sparks.count = 14, sparks.life = {0.15f, 0.35f}, sparks.speed = {2.0f, 6.0f}, sparks.size = {0.02f, 0.05f};
    sparks.start = {1.0f, 0.85f, 0.4f, 1.0f}, sparks.end = {1.0f, 0.4f, 0.05f, 0.0f}, sparks.angle = 55;
    sparks.gravity = 1.0f, sparks.seed = 31;
    Burst puff;
    // Blended, not additive, so the dust can look darker than the wall behind it; the end factor
    // spreads a 0.16 m puff to 0.48 m.
    puff.count = 8, puff.duration = 0.5f, puff.life = {0.5f, 0.9f}, puff.speed = {0.3f, 1.2f}, puff.size = {0.08f, 0.16f};
    puff.endSize = 3.0f, puff.start = {0.55f, 0.52f, 0.48f, 0.7f}, puff.end = {0.6f, 0.58f, 0.55f, 0.0f};
    puff.angle = 40, puff.drag = 2, puff.additive = false, puff.seed = 32;
    PrefabNode impact = Effect("Bullet Impact", sparks);
    impact.Child(Effect("Dust", puff));
    Prefab(w, "bullet_impact", impact.ToPrefab());

    // Player hit: dark red droplets that fall, and a short red flash.
    Burst blood;
    blood.count = 24, blood.duration = 0.4f, blood.life = {0.3f, 0.6f}, blood.speed = {1.5f, 4.0f}, blood.size = {0.04f, 0.09f};
    blood.endSize = 0.6f, blood.start = {0.6f, 0.03f, 0.03f, 1.0f}, blood.end = {0.35f, 0.0f, 0.0f, 0.0f};
    blood.angle = 60, blood.gravity = 1.5f, blood.additive = false, blood.seed = 41;
    PrefabNode hit = Effect("Player Hit", blood);
    // Copies ring, not blood, so it stays still, additive and 0.08 to 0.1 s long; a change to
    // ring's count, life or end size shows up here too.
    Burst flash = ring;
    flash.start = {1.0f, 0.2f, 0.15f, 0.8f}, flash.end = {1.0f, 0.0f, 0.0f, 0.0f}, flash.size = {0.3f, 0.4f}, flash.seed = 42;
    hit.Child(Effect("Flash", flash));
    Prefab(w, "player_hit", hit.ToPrefab());

    // Dust: a low ring of soft brown clouds for landings and skids.
    Burst dust;
    dust.count = 14, dust.duration = 0.6f, dust.life = {0.8f, 1.4f}, dust.speed = {0.4f, 1.2f}, dust.size = {0.25f, 0.45f};
    dust.endSize = 2.5f, dust.start = {0.62f, 0.55f, 0.45f, 0.55f}, dust.end = {0.7f, 0.65f, 0.58f, 0.0f};
    dust.angle = 80, dust.radius = 0.3f, dust.drag = 1.5f, dust.gravity = -0.05f, dust.additive = false, dust.seed = 51;
    PrefabNode dustNode = Effect("Dust", dust);
    dustNode.rotation = Quaternion::Euler(-90, 0, 0);  // the cone opens upward
    // An unrotated root holds the turned cone, so whoever places the prefab can set the root's
    // rotation without losing the turn.
    PrefabNode dustRoot("Dust Cloud");
    dustRoot.Child(dustNode);
    Prefab(w, "dust", dustRoot.ToPrefab());

    // Bullet hole: the decal lies in its local XY plane; the hole's up axis is the surface normal.
    PrefabNode hole("Bullet Hole");
    // Turned on the child, as with the dust, so the root stays free to be aligned with the
    // surface.
    PrefabNode decal("Decal", Vector3::zero(), Quaternion::Euler(-90, 0, 0));
    decal.Add("Decal", {{"size", PrefabNode::Vec2(0.11f, 0.11f)}, {"color", ContentWriter::Rgba({0.9f, 0.9f, 0.9f, 1.0f})},
                        {"lifetime", 8.0}, {"fadeDuration", 2.0}});
    hole.Child(decal);
    Prefab(w, "bullet_hole", hole.ToPrefab());

    // Casings: brass (and a red plastic shotgun shell), small physical bodies.
    struct Casing {
        const char* id;
        const char* name;
        // Points along the axis: x is the distance from the base, y the radius, both in metres.
        std::vector<Vector2> profile;
        // One colour for each band between neighbouring points, so one entry fewer than profile: 4
        // points and 3 colours for the pistol casing.
        std::vector<Color> colors;
    };
    const Color brass{0.86f, 0.66f, 0.25f}, rim{0.7f, 0.52f, 0.2f}, red{0.75f, 0.1f, 0.08f};
    const Casing casings[] = {
        {"casing_pistol", "Pistol Casing", {{0, 0.0048f}, {0.002f, 0.0048f}, {0.003f, 0.0043f}, {0.019f, 0.0045f}}, {rim, rim, brass}},
        {"casing_rifle", "Rifle Casing",
         {{0, 0.0058f}, {0.002f, 0.0058f}, {0.003f, 0.005f}, {0.03f, 0.0055f}, {0.034f, 0.0035f}, {0.039f, 0.0032f}},
         {rim, rim, brass, brass, brass}},
        {"shell_shotgun", "Shotgun Shell", {{0, 0.0115f}, {0.002f, 0.0115f}, {0.003f, 0.0105f}, {0.016f, 0.0105f}, {0.07f, 0.0105f}},
         {brass, brass, brass, red}},
    };
    json casingValues = json::object();
    for (const auto& c : casings) {
        MeshBuilder b;
        // Starts half a length back, so the mesh is centred on the node like the box collider: the
        // 0.019 m pistol casing runs from -0.0095 to 0.0095.
        b.Lathe({0, 0, -c.profile.back().x * 0.5f}, {0, 0, 1}, c.profile, c.colors, 10);
        w.WriteMesh(std::string("effects/") + c.id + ".mesh.json", c.id, b.mesh);
        triangles += b.mesh.triangleCount();
        // The first point is the rim, the widest radius in each of these profiles, so the box
        // encloses the whole casing: 0.0096 x 0.0096 x 0.019 m for the pistol.
        const float len = c.profile.back().x, r = c.profile.front().y;
        PrefabNode n(c.name);
        n.Renderer(std::string("effects/") + c.id + ".mesh.json", kMaterial, false);
        n.Add("Rigidbody", {{"mass", 0.02}, {"drag", 0.1}, {"angularDrag", 0.2}});
        n.Add("BoxCollider", {{"size", ContentWriter::Vec({2 * r, 2 * r, len})}});
        Prefab(w, c.id, n.ToPrefab());
        // Thrown out to the right and up, spinning.
        casingValues[c.id] = {{"lifetime", 5.0},
                              {"AddForceAndAngularVelocity",
                               {{"Force", ContentWriter::Vec({0.05f, 0.04f, 0.0f})},
                                {"GenerateRandomForce", false},
                                {"GenerateRandomAngularVelocity", true},
                                {"RandomAngularVelocityRange", 20}}}};
    }

    // Bullets: a glowing tracer streak on a small body that sweeps continuously.
    struct BulletKind {
        const char* id;
        const char* name;
        float speed;       // m/s
        int movement;      // 0 Physics, 1 Calculated, 2 Teleport
        float length;      // m of tracer
        float damage;
    };
    const BulletKind bullets[] = {{"bullet", "Bullet", 180, 1, 0.5f, 20}, {"bullet_sniper", "Sniper Bullet", 400, 2, 0.9f, 95},
                                  {"pellet", "Pellet", 120, 1, 0.25f, 14}};
    json bulletValues = json::object();
    {
        MeshBuilder t;
        // Runs from z = -1 to 0, so the streak trails behind the body. It is 1 m long so that the
        // z scale below sets its length in metres, 0.5 for the plain bullet.
        t.Lathe({0, 0, -1.0f}, {0, 0, 1}, {{0, 0.0f}, {0.6f, 0.012f}, {0.95f, 0.014f}, {1.0f, 0.0f}},
                {Color(1.0f, 0.7f, 0.3f), Color(1.0f, 0.9f, 0.6f), Color::white()}, 6);
        w.WriteMesh("effects/tracer.mesh.json", "tracer", t.mesh);
        triangles += t.mesh.triangleCount();
    }
    for (const auto& k : bullets) {
        PrefabNode n(k.name);
        n.tag = "Bullet";
        n.layer = kBulletLayer;
        // No gravity, so the body doesn't drop. At 180 m/s it covers 3 m in a sixtieth of a
        // second, far more than its 0.03 m radius, so discrete checks could miss a thin wall.
        n.Add("Rigidbody", {{"mass", 0.02}, {"useGravity", false}, {"collisionDetectionMode", "Continuous"}});
        n.Add("SphereCollider", {{"radius", 0.03}});
        PrefabNode tracer("Tracer");
        tracer.layer = kBulletLayer;
        tracer.scale = {1, 1, k.length};
        tracer.Renderer("effects/tracer.mesh.json", kTracerMaterial, false);
        n.Child(tracer);
        Prefab(w, k.id, n.ToPrefab());
        // Speed, movement and damage go to the values file, not the prefab, keyed by the same id
        // as the prefab's file name.
        bulletValues[k.id] = {{"BulletVelocity", k.speed},
                              {"MovementType", k.movement},
                              {"setDamage", k.damage},
                              {"DestroyBulletParticle", "effects/bullet_impact.json"},
                              {"BulletHole", "effects/bullet_hole.json"},
                              {"lifetime", 10.0}};
    }

    // The weapon an enemy drops when it dies: the assault rifle as a physical pickup.
    for (const auto& d : guns::GunCatalog::Designs()) {
        if (d.id != "assault_rifle") continue;
        guns::GunModel m = guns::GunCatalog::Build(d);
        json doc = guns::GunPrefab::Pickup(d, m);
        doc["root"]["name"] = "Dropped Weapon";
        doc["root"]["components"].push_back({{"type", "Rigidbody"}, {"fields", {{"mass", 3.5}, {"angularDrag", 0.5}}}});
        Prefab(w, "dropped_weapon", doc);
        json pickup = {{"WeaponSwitchID", d.WeaponSwitchID}, {"BulletsAmounts", d.BulletsPerMagazine}, {"values", guns::GunPrefab::Values(d)}};
        // Each particle effect's lifetime outlasts its longest particle: dust lives up to 1.4 s
        // and gets 2.0. The hole's 10.0 equals the decal's lifetime and fade added up, 8 + 2.
        json values = {{"format", "brawler-effects"},
                       {"version", 1},
                       {"lifetimes", {{"effects/muzzle_flash_small.json", 2.0}, {"effects/muzzle_flash_rifle.json", 2.0},
                                      {"effects/muzzle_flash_shotgun.json", 2.0}, {"effects/bullet_impact.json", 2.0},
                                      {"effects/bullet_hole.json", 10.0}, {"effects/punch_spark.json", 1.0},
                                      {"effects/player_hit.json", 1.0}, {"effects/dust.json", 2.0}}},
                       {"casings", casingValues},
                       {"bullets", bulletValues},
                       {"dropped_weapon", pickup}};
        w.WriteJson("effects/effects.json", values);
    }
    return triangles;
}

}  // namespace effects

// The level's content from the layout.
//
// Sections:
//   helpers       JSON numbers and poses, objects and components in scene-data form
//   materials     materials, textures
//   props         furniture templates, the breakable props whole and broken
//   level         geometry chunks, colliders, door, furniture, breakables, spots, routes, navmesh
#include "tools/citymesh/CityLevel.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Quaternion.h"
#include "engine/core/RandomStream.h"
#include "engine/render/MeshFormat.h"
#include "tools/citymesh/CityGeometry.h"
#include "tools/citymesh/CityMaterials.h"
#include "tools/citymesh/CityProps.h"
#include "tools/citymesh/CityTextures.h"
#include "tools/common/BuiltContent.h"
#include "tools/common/JsonNumbers.h"

namespace tools {
namespace {
using Json = nlohmann::ordered_json;
using engine::Color;
using engine::Vector3;
using M = CityMaterials;

// ---- helpers ----------------------------------------------------------------------------------

Json V3(const Vector3& v, int decimals = 4) { return Json::array({Round(v.x, decimals), Round(v.y, decimals), Round(v.z, decimals)}); }
Json Rgba(const Color& c) { return Json::array({Round(c.r), Round(c.g), Round(c.b), Round(c.a)}); }

// A zero position or rotation is left out, and an object with neither gets no "transform" key at
// all. Code that later needs a transform on such an object has to create the key itself, as the
// fragment rotation in WriteBreakable does.
Json Object(const std::string& name, const Vector3& position = Vector3::zero(), const Vector3& euler = Vector3::zero()) {
    Json o;
    o["name"] = name;
    Json t = Json::object();
    if (position.sqrMagnitude() > 0) t["position"] = V3(position);
    if (euler.sqrMagnitude() > 0) t["rotation"] = V3(euler, 3);
    if (!t.empty()) o["transform"] = t;
    return o;
}

// The "components" array comes into being with the first push_back, since a null JSON value turns
// into an array there. Components keep the order of the calls, and an empty field set writes no
// "fields" key.
void AddComponent(Json& o, const std::string& type, Json fields = Json::object()) {
    Json c;
    c["type"] = type;
    if (!fields.empty()) c["fields"] = std::move(fields);
    o["components"].push_back(std::move(c));
}

// The child is moved in, so it must be finished, with its own components and children, before this
// call; later edits to the caller's variable do not reach the tree.
void AddChild(Json& parent, Json child) { parent["children"].push_back(std::move(child)); }

// The order of slots matters: entry i of "materials" belongs to submesh i of the mesh, so pass the
// list that goes with the mesh as written. "castShadows" appears only when it is switched off.
Json Renderer(const std::string& mesh, const std::vector<int>& slots, bool castShadows = true) {
    Json f;
    f["mesh"] = mesh;
    Json mats = Json::array();
    for (int s : slots) mats.push_back(M::Path(s));
    f["materials"] = mats;
    if (!castShadows) f["castShadows"] = false;
    return f;
}

// "size" is always written; a zero centre and a non-trigger collider leave their keys out.
Json BoxColliderFields(const Vector3& size, const Vector3& center = Vector3::zero(), bool trigger = false) {
    Json f;
    if (center.sqrMagnitude() > 0) f["center"] = V3(center);
    f["size"] = V3(size);
    if (trigger) f["isTrigger"] = true;
    return f;
}

// Because Json is an ordered_json, keys come out in the order the code set them, so equal input
// gives equal text.
std::string Dump(const Json& j) { return j.dump(1) + "\n"; }

bool ReadJsonFile(const std::string& path, Json& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    // The third argument turns parse exceptions off: malformed text yields a discarded value,
    // which the return below reports as false, the same as a file that cannot be opened.
    out = Json::parse(ss.str(), nullptr, false);
    return !out.is_discarded();
}

// Box of a "brawler-mesh" file's positions, in either of its forms.
bool MeshBounds(const std::string& path, Vector3& mn, Vector3& mx) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    std::string error;
    auto mesh = engine::MeshFormat::Load(ss.str(), error);
    // An empty mesh has to fail here, because without a vertex the box below would keep its
    // inverted starting values and give a negative collider size.
    if (!mesh || mesh->vertices.empty()) return false;
    // Starts inside out, minimum high and maximum low, so the first vertex replaces both corners
    // whatever its sign.
    mn = Vector3(1e9f, 1e9f, 1e9f), mx = Vector3(-1e9f, -1e9f, -1e9f);
    for (const Vector3& v : mesh->vertices) mn = Vector3::Min(mn, v), mx = Vector3::Max(mx, v);
    return true;
}

// ---- props ------------------------------------------------------------------------------------

// Density (kg/m^3) of a broken prop's fragments: hollow crates and barrels are light for their size.
float Density(const std::string& prop) {
    // Matched by exact prop name; any name not listed, "concrete_barrier" among them, gets the
    // last value. A new light prop needs its own line or its fragments come out heavy.
    if (prop == "crate") return 160.0f;
    if (prop == "barrel") return 250.0f;
    if (prop == "glass_panel") return 2500.0f;
    return 2300.0f;
}

// Ties a prop name to the paths of its two templates. Build keeps one only when WriteBreakable
// returned true, so an entry in its map has both paths set.
struct Breakable {
    std::string prop, intactPrefab, brokenPrefab;
};

// Writes the whole and the broken template of one fracture prop; false when its data is missing.
bool WriteBreakable(CityLevel::Output& out, const std::string& root, const std::string& prop, Breakable& made) {
    Json data;
    std::string dataFile = root + "/fracture/" + prop + ".json";
    if (!ReadJsonFile(dataFile, data) || !data.is_object()) {
        out.problems.push_back(dataFile + ": missing or not JSON (run the fracture baker first)");
        return false;
    }
    std::string intactPath = data.value("intact", std::string());
    Vector3 mn, mx;
    if (intactPath.empty() || !MeshBounds(root + "/" + intactPath, mn, mx)) {
        out.problems.push_back(dataFile + ": key 'intact' names no readable mesh");
        return false;
    }
    // One slot serves the whole prop and all its fragments. It stays Concrete unless the data's
    // first material is a string that can be mapped.
    int slot = M::Concrete;
    if (data.contains("materials") && data["materials"].is_array() && !data["materials"].empty() && data["materials"][0].is_string())
        slot = M::ForFractureMaterial(data["materials"][0].get<std::string>());

    Json whole = Object(prop);
    AddComponent(whole, "MeshRenderer", Renderer(intactPath, {slot}));
    // The collider is the mesh's bounding box, which need not be centred on the origin. Corners
    // (-0.5, 0, -0.5) and (0.5, 1, 0.5) give size (1, 1, 1) and centre (0, 0.5, 0), a prop that
    // stands on its origin.
    AddComponent(whole, "BoxCollider", BoxColliderFields(mx - mn, (mn + mx) * 0.5f));
    made.prop = prop;
    made.intactPrefab = "prefabs/city/destructible_" + prop + ".json";
    out.Add(made.intactPrefab, Dump(Json{{"root", whole}}));

    // Fragments as physical objects: drawn, colliding through their convex hull, simulated.
    std::string parentName = data.contains("parent") && data["parent"].is_object() ? data["parent"].value("name", prop + " Fractured")
                                                                                     : prop + " Fractured";
    Json broken = Object(parentName);
    // value() returns a copy, and the const reference keeps it alive for the loop. Without a
    // "fragments" key the loop runs over an empty array and the broken template has a root with no
    // children.
    const Json& frags = data.value("fragments", Json::array());
    int k = 0;
    for (const Json& f : frags) {
        if (!f.is_object() || !f.contains("mesh") || !f["mesh"].is_string()) {
            out.problems.push_back(dataFile + ": fragment " + std::to_string(k) + " has no 'mesh'");
            return false;
        }
        // A fragment without a three-number position stays at the parent's origin instead of
        // failing the prop.
        Vector3 lp = Vector3::zero();
        if (f.contains("localPosition") && f["localPosition"].is_array() && f["localPosition"].size() == 3)
            lp = Vector3(f["localPosition"][0].get<float>(), f["localPosition"][1].get<float>(), f["localPosition"][2].get<float>());
        Json frag = Object(f.value("name", prop), lp);
        if (f.contains("rotation") && f["rotation"].is_array() && f["rotation"].size() == 4) {
            const Json& q = f["rotation"];
            // Only x, y and z are tested, so w = 1 and w = -1 both count as no rotation. Any other
            // quaternion is copied unchanged as four numbers, unlike the three Euler angles that
            // Object writes.
            bool identity = q[0].get<double>() == 0 && q[1].get<double>() == 0 && q[2].get<double>() == 0;
            if (!identity) frag["transform"]["rotation"] = q;
        }
        AddComponent(frag, "MeshRenderer", Renderer(f["mesh"].get<std::string>(), {slot}));
        if (f.value("convexCollider", true)) {
            AddComponent(frag, "MeshCollider", Json{{"convex", true}});
            AddComponent(frag, "MeshColliderFromRenderer");
        }
        if (f.value("rigidbody", true)) {
            // The sign of the volume is dropped and a missing one counts as 0.001 m^3. A crate
            // fragment of 0.01 m^3 weighs 0.01 * 160 = 1.6 kg; a barrel splinter of 0.0001 m^3
            // would weigh 0.025 kg and is raised to the 0.05 kg minimum, so no body gets a mass
            // near zero.
            double volume = std::fabs(f.value("volume", 0.001));
            AddComponent(frag, "Rigidbody", Json{{"mass", Round(std::max(0.05, volume * Density(prop)), 3)}, {"angularDrag", 0.2}});
        }
        AddChild(broken, std::move(frag));
        ++k;
    }
    made.brokenPrefab = "prefabs/city/destructible_" + prop + "_broken.json";
    out.Add(made.brokenPrefab, Dump(Json{{"root", broken}}));
    return true;
}

// ---- level ------------------------------------------------------------------------------------

bool HasCollider(const CityBox& b) { return b.kind != "lane_marking" && b.kind != "kerb" && b.kind != "door_leaf"; }

// Takes one draw from the caller's stream per car, so the colour depends on every draw made before
// it.
Color CarColour(engine::RandomStream& rng) {
    static const Color palette[] = {{0.75f, 0.12f, 0.1f}, {0.15f, 0.3f, 0.65f}, {0.92f, 0.92f, 0.9f}, {0.12f, 0.12f, 0.13f},
                                    {0.62f, 0.64f, 0.66f}, {0.9f, 0.7f, 0.15f}, {0.2f, 0.45f, 0.3f}, {0.1f, 0.5f, 0.55f},
                                    {0.45f, 0.1f, 0.25f}};
    // The palette has nine entries, so the index must stay within 0 to 8. The bound is written by
    // hand and has to change together with the palette.
    return palette[rng.Range(0, 9)];
}

}  // namespace

// Files are kept in the order they are added, and a path added twice is stored twice rather than
// replaced.
void CityLevel::Output::Add(const std::string& path, const std::string& text) { files.emplace_back(path, std::vector<uint8_t>(text.begin(), text.end())); }
void CityLevel::Output::Add(const std::string& path, std::vector<uint8_t> bytes) { files.emplace_back(path, std::move(bytes)); }
// Turns the mesh JSON into its built form before storing it. On failure no file is added and the
// error goes to problems, the only place where the caller can learn of it.
void CityLevel::Output::AddMesh(const std::string& path, const std::string& json) {
    std::string error;
    std::string built = BuiltContent::Mesh(json, path, {}, error);
    if (built.empty()) {
        problems.push_back(error);
        return;
    }
    Add(path, std::vector<uint8_t>(built.begin(), built.end()));
}

// Gathers every output file in memory: textures, materials and templates first, then the level
// tree that refers to them by path, then the manifest. Trouble with a prop, a mesh or a door leaf
// is noted in problems and the build goes on, so a returned Output is complete only if that list
// is empty. fractureRoot is the directory that holds "fracture/" and the mesh paths named in its
// data.
CityLevel::Output CityLevel::Build(const CityLayout& city, const std::string& fractureRoot) {
    Output out;
    // Materials and their textures.
    for (const std::string& t : CityTextures::Names()) out.Add("city/textures/" + t + ".png", CityTextures::EncodePng(CityTextures::Make(t)));
    for (int s = 0; s < M::Count; ++s) out.Add(M::Path(s), M::Json(s));

    // Furniture templates.
    std::map<std::string, CityProps::Prop> props;
    for (const std::string& name : CityProps::Names()) {
        CityProps::Prop p = CityProps::Make(name);
        std::string meshPath = "city/props/" + name + ".mesh.json";
        out.AddMesh(meshPath, p.mesh.ToJson(name));
        Json root = Object(name);
        if (p.tag != "Untagged") root["tag"] = p.tag;
        AddComponent(root, "MeshRenderer", Renderer(meshPath, {M::Props}));
        AddComponent(root, "BoxCollider", BoxColliderFields(p.colliderSize, p.colliderCenter));
        // A zero size means the prop has no camera blocker. The blocker is a child object because
        // the layer is set per object: the root's own collider must not move to the decoration
        // layer with it.
        if (p.cameraBlockerSize.sqrMagnitude() > 0) {
            Json blocker = Object(p.cameraBlockerName);
            blocker["layer"] = CityGeometry::kDecorationLayer;
            AddComponent(blocker, "BoxCollider", BoxColliderFields(p.cameraBlockerSize, p.cameraBlockerCenter));
            AddChild(root, std::move(blocker));
        }
        out.Add("prefabs/city/" + name + ".json", Dump(Json{{"root", root}}));
        props[name] = std::move(p);
    }
    // The breakable props, whole and broken; the road-works barrier is the whole concrete one.
    std::map<std::string, Breakable> breakables;
    // A prop that fails is missing from breakables but does not stop the others; the placement
    // loops below look each prop up there before using it.
    for (const char* prop : {"crate", "barrel", "glass_panel", "concrete_barrier"}) {
        Breakable b;
        if (WriteBreakable(out, fractureRoot, prop, b)) breakables[prop] = b;
    }

    Json level = Object("City");
    // Static geometry, merged by chunk; one renderer per chunk, one submesh per material.
    Json geometry = Object("Geometry");
    for (auto& [name, mesh] : CityGeometry::Build(city)) {
        // Called before ToJson, and its result becomes the renderer's material list, so submeshes
        // and materials stay in step. A chunk without any used slot gets neither a file nor an
        // object.
        std::vector<int> slots = mesh.CompactSubmeshes();
        if (slots.empty()) continue;
        std::string path = "city/meshes/" + name + ".mesh.json";  // chunk names never clash with layout names
        out.AddMesh(path, mesh.ToJson(name));
        out.staticTriangles += mesh.TriangleCount();
        out.drawSlots += static_cast<int>(slots.size());
        ++out.chunks;
        Json o = Object(name);
        // Compared by chunk name, so renaming either chunk in CityGeometry without changing this
        // line would make it cast shadows.
        bool casts = name != "WaterSurface" && name != "Surroundings";
        AddComponent(o, "MeshRenderer", Renderer(path, slots, casts));
        AddChild(geometry, std::move(o));
    }
    AddChild(level, std::move(geometry));

    // One box collider per layout box, with the layout's name, tag and layer.
    Json colliders = Object("Colliders");
    for (const CityBox& b : city.boxes) {
        // Lane markings, kerbs and door leaves are passed over. The leaves get their colliders
        // further down, on the bodies that move; a static one here would go on blocking the
        // doorway once they slide open.
        if (!HasCollider(b)) continue;
        Json o = Object(b.name, b.position, b.rotation);
        if (b.tag != "Untagged") o["tag"] = b.tag;
        if (b.layer != "Default") o["layer"] = b.layer;
        AddComponent(o, "BoxCollider", BoxColliderFields(b.size, Vector3::zero(), b.trigger));
        AddChild(colliders, std::move(o));
        ++out.colliders;
    }
    // Decoration that can come between the camera and the player: a collider on the layer the
    // camera rig keeps out of and characters pass through.
    for (const CityBox& b : city.boxes)
        for (const CityBox& a : CityGeometry::Awnings(b)) {
            Json o = Object(a.name, a.position, a.rotation);
            o["layer"] = a.layer;
            AddComponent(o, "BoxCollider", BoxColliderFields(a.size));
            AddChild(colliders, std::move(o));
            ++out.colliders;
        }
    // Invisible walls where the streets end, so nobody walks off the edge of the world.
    {
        // P is the distance from one block to the next, and the outer streets are centred on 0 and
        // blocksX * P. With blocks of 40, streets of 10 and blocksX = 3, P is 50 and x runs from
        // -5 to 155: three blocks and four streets, 160 in all.
        float P = city.blockSize + city.streetWidth, half = city.streetWidth * 0.5f;
        float x0 = -half, x1 = city.blocksX * P + half, z1 = city.blocksZ * P + half;
        const CityBox* promenade = city.FindBox("Promenade");
        // The side walls reach to the low-z edge of the promenade; a layout without one ends at
        // the outer edge of its first street.
        float z0 = promenade ? promenade->position.z - promenade->size.z * 0.5f : -half;
        const float h = 6.0f, t = 1.0f;
        struct Wall {
            const char* name;
            Vector3 c, s;
        };
        // Each centre is pushed out by half the thickness, so the inner face lies exactly on the
        // city's edge. With h = 6 the centre height is 2.5 and the wall spans -0.5 to 5.5,
        // starting below ground level 0. Boundary_N is longer by 2 * t to close the corners with
        // the other two.
        const Wall walls[] = {{"Boundary_W", {x0 - t * 0.5f, h * 0.5f - 0.5f, (z0 + z1) * 0.5f}, {t, h, z1 - z0}},
                              {"Boundary_E", {x1 + t * 0.5f, h * 0.5f - 0.5f, (z0 + z1) * 0.5f}, {t, h, z1 - z0}},
                              {"Boundary_N", {(x0 + x1) * 0.5f, h * 0.5f - 0.5f, z1 + t * 0.5f}, {x1 - x0 + 2 * t, h, t}}};
        for (const Wall& w : walls) {
            Json o = Object(w.name, w.c);
            o["layer"] = "Walls";
            AddComponent(o, "BoxCollider", BoxColliderFields(w.s));
            AddChild(colliders, std::move(o));
            ++out.colliders;
        }
    }
    AddChild(level, std::move(colliders));

    // The sliding door: its two leaves move, so they are kinematic bodies with meshes of their own.
    for (const CitySpot* door : city.SpotsOfKind("door")) {
        Json d = Object(door->prop.empty() ? "SciFiDoor" : door->prop, door->position);
        for (const char* leafName : {"LeftDoor", "RightDoor"}) {
            const CityBox* leaf = city.FindBox(leafName);
            // A missing leaf is reported, and the door is still written with whatever leaf was
            // found.
            if (!leaf) {
                out.problems.push_back(std::string("layout: no box '") + leafName + "' for the door");
                continue;
            }
            std::string meshPath = std::string("city/meshes/") + leafName + ".mesh.json";
            GeoMesh lm = CityGeometry::DoorLeaf(leaf->size, leaf->colour);
            std::vector<int> slots = lm.CompactSubmeshes();
            out.AddMesh(meshPath, lm.ToJson(leafName));
            // The layout gives leaves in world coordinates, while a child's position is relative
            // to its parent: a leaf at x = 10.5 in a door at x = 10 is written as 0.5. Plain
            // subtraction is enough because the door object carries no rotation.
            Json o = Object(leafName, leaf->position - door->position, leaf->rotation);
            o["tag"] = leaf->tag;
            o["layer"] = leaf->layer;
            AddComponent(o, "MeshRenderer", Renderer(meshPath, slots));
            AddComponent(o, "BoxCollider", BoxColliderFields(leaf->size));
            AddComponent(o, "Rigidbody", Json{{"isKinematic", true}, {"useGravity", false}});
            AddChild(d, std::move(o));
        }
        AddChild(level, std::move(d));
    }

    // Furniture: instances of the templates (drawn in instanced batches).
    engine::RandomStream rng(city.seed * 31u + 5u);
    Json furniture = Object("Furniture");
    auto place = [&](const CitySpot& s, const std::string& prefab, const Color* tint) {
        Json o = Object(s.name, s.position, Vector3(0, s.yaw, 0));
        o["prefab"] = prefab;
        // The tint changes the renderer's colour on this one instance; the template and its shared
        // material stay as they are. Without a tint no override is written.
        if (tint) o["overrides"] = Json::array({Json{{"path", ""}, {"components", Json::array({Json{{"type", "MeshRenderer"}, {"fields", Json{{"color", Rgba(*tint)}}}}})}}});
        // Object keys in the order the loader documents: name, transform, prefab, overrides.
        AddChild(furniture, std::move(o));
    };
    // Trees and parked cars draw from rng in spot order, so inserting or removing one changes the
    // tints of those after it. The other kinds draw nothing and can be added freely.
    for (const CitySpot& s : city.spots) {
        std::string kind = s.kind;
        if (kind == "lamp" || kind == "bench" || kind == "bin" || kind == "cone") place(s, "prefabs/city/" + kind + ".json", nullptr);
        else if (kind == "tree") {
            // k sets the overall brightness, then red and blue vary against green. Red stays
            // within 1.05 times green and blue does not exceed it, so the template's hue shifts
            // only slightly: k = 1 with factors 0.95 and 0.9 gives (0.95, 1, 0.9).
            float k = rng.Range(0.85f, 1.12f);
            Color tint(k * rng.Range(0.9f, 1.05f), k, k * rng.Range(0.85f, 1.0f), 1.0f);
            place(s, "prefabs/city/tree.json", &tint);
        } else if (kind == "parked_car") {
            Color tint = CarColour(rng);
            // Any prop other than "hatchback", an empty one included, becomes a sedan.
            place(s, "prefabs/city/" + std::string(s.prop == "hatchback" ? "hatchback" : "sedan") + ".json", &tint);
        } else if (kind == "barrier") {
            // A barrier spot without a prop uses the concrete one; if the prop has no templates
            // the spot is left out.
            auto it = breakables.find(s.prop.empty() ? "concrete_barrier" : s.prop);
            if (it != breakables.end()) place(s, it->second.intactPrefab, nullptr);
        }
    }
    AddChild(level, std::move(furniture));

    // The breakable props where the layout puts them (their broken templates stand ready).
    Json destructibles = Object("Destructibles");
    for (const CitySpot* s : city.SpotsOfKind("destructible")) {
        // Unlike a barrier, a destructible has no default prop: its name must match one of the
        // props written above, otherwise the spot is reported and dropped.
        auto it = breakables.find(s->prop);
        if (it == breakables.end()) {
            out.problems.push_back("layout: spot '" + s->name + "' names prop '" + s->prop + "' that has no fracture data");
            continue;
        }
        Json o = Object(s->name, s->position, Vector3(0, s->yaw, 0));
        o["prefab"] = it->second.intactPrefab;
        AddChild(destructibles, std::move(o));
    }
    AddChild(level, std::move(destructibles));

    // Spots and routes as empty objects, grouped by kind, for the game's spawners and patrols.
    Json spots = Object("Spots");
    // The map finds a group by kind, but it sorts by name, so kindOrder remembers the order of
    // first appearance. Spots of kinds b, a, b produce group b with two children, then group a
    // with one.
    std::map<std::string, Json> byKind;
    std::vector<std::string> kindOrder;
    for (const CitySpot& s : city.spots) {
        const std::string& k = s.kind;
        // These kinds already became objects above. A new kind that gets placed there must be
        // added here too, or it would also turn up as a group of empty objects.
        if (k == "lamp" || k == "bench" || k == "bin" || k == "cone" || k == "tree" || k == "parked_car" || k == "barrier" ||
            k == "destructible" || k == "door")
            continue;
        if (!byKind.count(k)) byKind[k] = Object(k), kindOrder.push_back(k);
        byKind[k]["children"].push_back(Object(s.name, s.position, Vector3(0, s.yaw, 0)));
    }
    // Moves each group out of the map, which is not read again afterwards.
    for (const std::string& k : kindOrder) AddChild(spots, std::move(byKind[k]));
    AddChild(level, std::move(spots));
    Json routes = Object("Routes");
    for (const CityRoute& r : city.routes) {
        Json o = Object(r.name);
        // The children stand in route order and carry their index in the name, so a route "R" with
        // three points gives R_0, R_1 and R_2.
        for (size_t i = 0; i < r.points.size(); ++i) AddChild(o, Object(r.name + "_" + std::to_string(i), r.points[i]));
        AddChild(routes, std::move(o));
    }
    AddChild(level, std::move(routes));

    // Last, so every collider above exists when it gathers them.
    Json nav = Object("NavMesh");
    AddComponent(nav, "NavMeshSurface");
    AddChild(level, std::move(nav));

    out.Add("prefabs/city/level.json", Dump(Json{{"root", level}}));
    Json manifest;
    Json files = Json::array();
    // Lists what has been added so far, so it has to come after level.json and any other output.
    // The manifest itself is added afterwards and does not appear in its own list.
    for (const auto& f : out.files) files.push_back(f.first);
    manifest["files"] = files;
    manifest["chunks"] = out.chunks;
    manifest["drawSlots"] = out.drawSlots;
    manifest["staticTriangles"] = out.staticTriangles;
    manifest["colliders"] = out.colliders;
    out.Add("city/manifest.json", Dump(manifest));
    return out;
}

}  // namespace tools

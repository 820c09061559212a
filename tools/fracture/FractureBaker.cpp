/*
 * Cuts each breakable prop into fragments and turns the pieces into content files. BakeAll walks
 * the recipe table: MakeTool builds a configured tool, the intact mesh is written, DestroyMesh
 * does the cutting, and the pieces then go out twice, as one data document per prop and as one
 * built mesh per fragment. FragmentsJson and the fragment loop both read NewFracturedObject, so
 * the cut has to come before them. The recipe table is the single source of names, settings and
 * order.
 */
#include "tools/fracture/FractureBaker.h"

#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "tools/common/BuiltContent.h"
#include "tools/common/JsonNumbers.h"
#include "tools/fracture/PropMeshes.h"

namespace tools {
namespace {
using engine::Vector3;
using Json = nlohmann::ordered_json;

// The mesh is a callable, so no geometry is built until MakeTool asks for it.
struct PropRecipe {
    // Lookup key for MakeTool and also the folder and file name under fracture/, so it must be
    // unique and valid in a path.
    const char* name;
    std::function<std::shared_ptr<FractureMesh>()> mesh;
    std::vector<std::string> materials;  // one per submesh
    int fractures;                       // passes: up to 2^n fragments
    // A fragment is dropped only when its box is below this on x, y and z together.
    float minSize;                       // m
    uint32_t seed;
};

// The table is built on the first call and then shared. Its order is the order of PropNames and of
// the props in the index.
const std::vector<PropRecipe>& Recipes() {
    static const std::vector<PropRecipe> recipes = {
        {"crate", [] { return PropMeshes::Box("crate", 1.0f, 1.0f, 1.0f, true); }, {"crate_wood"}, 3, 0.2f, 11},
        {"barrel", [] { return PropMeshes::Cylinder("barrel", 0.3f, 0.9f, 20); }, {"barrel"}, 3, 0.2f, 23},
        // Thin: a shard is kept while it is at least 0.2 m across in x or y.
        {"glass_panel", [] { return PropMeshes::Box("glass_panel", 1.2f, 0.9f, 0.02f, true); }, {"glass"}, 4, 0.2f, 37},
        {"concrete_barrier", [] { return PropMeshes::Barrier("concrete_barrier", 2.0f); }, {"concrete"}, 3, 0.2f, 41},
    };
    return recipes;
}

// Flattens the vectors to x, y, z in a row, so vertex i starts at element 3 * i: vertex 2 is
// elements 6 to 8.
Json Floats3(const std::vector<Vector3>& v, int decimals) {
    Json a = Json::array();
    for (const Vector3& p : v) {
        a.push_back(Round(p.x, decimals));
        a.push_back(Round(p.y, decimals));
        a.push_back(Round(p.z, decimals));
    }
    return a;
}

Json Floats2(const std::vector<engine::Vector2>& v) {
    Json a = Json::array();
    for (const engine::Vector2& p : v) {
        a.push_back(Round(p.x, 5));
        a.push_back(Round(p.y, 5));
    }
    return a;
}

Json Vec(const Vector3& v, int decimals = 5) { return Json::array({Round(v.x, decimals), Round(v.y, decimals), Round(v.z, decimals)}); }

// FragmentsJson and BakeAll both take their paths from here, which keeps the data document and the
// written files in agreement. k = 7 gives fragment_07.mesh.json.
std::string FragmentFile(const std::string& prop, size_t k) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "fragment_%02zu.mesh.json", k);
    return "fracture/" + prop + "/" + buf;
}
}  // namespace

std::vector<std::string> FractureBaker::PropNames() {
    std::vector<std::string> names;
    for (const PropRecipe& r : Recipes()) names.push_back(r.name);
    return names;
}

FractureTool FractureBaker::MakeTool(const std::string& prop) {
    FractureTool tool;
    tool.Object.name = prop;
    for (const PropRecipe& r : Recipes()) {
        if (prop != r.name) continue;
        tool.Object.mesh = r.mesh();
        tool.Object.materials = r.materials;
        tool.Object.hasRenderer = true;
        tool.Fractures = r.fractures;
        tool.MinFracturedSize = r.minSize;
        tool.Seed = r.seed;
        return tool;
    }
    // The tool returned here has a name but no mesh, so DestroyMesh returns at once on it.
    engine::Diag::Error("fracture baker: no prop named '" + prop + "'");
    return tool;
}

// Sums signed tetrahedra over every submesh. The origin may lie outside the mesh: on a closed
// surface the parts beyond it cancel, which is why the winding must be consistent. For a =
// (1,0,0), b = (0,1,0), c = (0,0,1) the cross product is (1,0,0), the dot product 1 and the volume
// 1/6.
double FractureBaker::Volume(const FractureMesh& mesh, Vector3* centroid) {
    double volume = 0.0, cx = 0.0, cy = 0.0, cz = 0.0;
    for (const auto& tris : mesh.submeshes) {
        for (size_t i = 0; i + 2 < tris.size(); i += 3) {
            const Vector3& a = mesh.vertices[static_cast<size_t>(tris[i])];
            const Vector3& b = mesh.vertices[static_cast<size_t>(tris[i + 1])];
            const Vector3& c = mesh.vertices[static_cast<size_t>(tris[i + 2])];
            // The tetrahedron from the origin to the triangle, signed by the winding.
            double v = Vector3::Dot(a, Vector3::Cross(b, c)) / 6.0;
            volume += v;
            // A tetrahedron's centroid is the mean of its four corners. The fourth corner is the
            // origin and adds nothing, hence three terms divided by 4, weighted by the signed
            // volume.
            cx += v * (a.x + b.x + c.x) / 4.0;
            cy += v * (a.y + b.y + c.y) / 4.0;
            cz += v * (a.z + b.z + c.z) / 4.0;
        }
    }
    // A flat or empty mesh has zero volume, and dividing by it would fail, so the box centre is
    // used. That needs bounds that are current.
    if (centroid) {
        *centroid = volume != 0.0 ? Vector3(static_cast<float>(cx / volume), static_cast<float>(cy / volume),
                                            static_cast<float>(cz / volume))
                                  : mesh.bounds.center;
    }
    return volume;
}

// The ordered JSON type keeps keys in insertion order, so the order of these lines is the order in
// the text. Submeshes keep their positions because each index pairs with a material.
std::string FractureBaker::MeshJson(const FractureMesh& mesh) {
    Json doc;
    doc["format"] = "brawler-mesh";
    doc["version"] = 1;
    doc["name"] = mesh.name;
    doc["positions"] = Floats3(mesh.vertices, 5);
    doc["normals"] = Floats3(mesh.normals, 4);
    doc["uvs"] = Floats2(mesh.uv);
    Json subs = Json::array();
    for (const auto& s : mesh.submeshes) subs.push_back(s);
    doc["submeshes"] = subs;
    return doc.dump() + "\n";
}

std::string FractureBaker::FragmentsJson(const std::string& prop, const FractureTool& tool) {
    Json doc;
    doc["prop"] = prop;
    doc["seed"] = tool.Seed;
    doc["fractures"] = tool.Fractures;
    doc["minFracturedSize"] = Round(tool.MinFracturedSize, 4);
    doc["materials"] = tool.Object.materials;
    doc["intact"] = "fracture/" + prop + "/intact.mesh.json";
    // A tool that has not cut anything has no parent object and reports zero fragments with an
    // empty list.
    int kept = tool.NewFracturedObject ? static_cast<int>(tool.NewFracturedObject->children().size()) : 0;
    // Each pass splits every part in two, so 3 passes give 8 and 4 give 16. This is the count
    // before small or empty pieces are dropped, so keptFragments can be lower.
    doc["cutFragments"] = 1 << tool.Fractures;
    doc["keptFragments"] = kept;
    Json parent;
    parent["name"] = tool.NewFracturedObject ? tool.NewFracturedObject->name : prop + " Fractured";
    parent["position"] = Vec(tool.Object.position);
    doc["parent"] = parent;
    Json frags = Json::array();
    if (tool.NewFracturedObject) {
        const auto& children = tool.NewFracturedObject->children();
        for (size_t k = 0; k < children.size(); ++k) {
            const FractureObject& f = *children[k];
            Json e;
            e["name"] = f.name;
            // k counts the surviving children, so the file numbers have no gaps.
            e["mesh"] = FragmentFile(prop, k);
            // Fragments sit at the prop's own pose under the parent.
            e["localPosition"] = Vec(f.position - tool.Object.position);
            // The parent is written with a position only, so the fragment's world rotation and
            // scale can be stored unchanged.
            e["rotation"] = Json::array({Round(f.rotation.x, 6), Round(f.rotation.y, 6), Round(f.rotation.z, 6), Round(f.rotation.w, 6)});
            e["localScale"] = Vec(f.localScale);
            Vector3 centroid;
            // Measured in mesh space; localScale is not applied to the volume or the centroid.
            double volume = Volume(*f.mesh, &centroid);
            e["centroid"] = Vec(centroid);
            e["volume"] = Round(volume, 6);
            e["boundsMin"] = Vec(f.mesh->bounds.min());
            e["boundsMax"] = Vec(f.mesh->bounds.max());
            e["convexCollider"] = f.hasConvexCollider;
            e["rigidbody"] = f.hasRigidbody;
            e["triangles"] = f.mesh->TriangleCount();
            e["positions"] = Floats3(f.mesh->vertices, 5);
            e["normals"] = Floats3(f.mesh->normals, 4);
            e["uvs"] = Floats2(f.mesh->uv);
            Json subs = Json::array();
            for (const auto& s : f.mesh->submeshes) subs.push_back(s);
            e["submeshes"] = subs;
            frags.push_back(std::move(e));
        }
    }
    doc["fragments"] = std::move(frags);
    return doc.dump(1) + "\n";
}

std::string FractureBaker::BuiltMesh(const FractureMesh& mesh, const std::string& contentPath) {
    std::string error, built = BuiltContent::Mesh(MeshJson(mesh), contentPath, {}, error);
    // The empty string is passed on as the failure signal, while the reason goes only to stderr.
    if (built.empty()) std::fprintf(stderr, "fracture: %s\n", error.c_str());
    return built;
}

bool FractureBaker::BakeAll(const ContentOutput& out) {
    // Results are gathered with &=, which still evaluates its right side after a failure, so one
    // bad file does not stop the remaining ones.
    bool ok = true;
    auto writeMesh = [&](const std::string& path, const FractureMesh& mesh) {
        std::string built = BuiltMesh(mesh, path);
        return !built.empty() && out.Write(path, std::string_view(built));
    };
    Json index;
    Json props = Json::array();
    for (const std::string& prop : PropNames()) {
        // The names come from the same table MakeTool searches, so the mesh dereferenced below is
        // present.
        FractureTool tool = MakeTool(prop);
        ok &= writeMesh("fracture/" + prop + "/intact.mesh.json", *tool.Object.mesh);
        tool.DestroyMesh();
        ok &= out.Write("fracture/" + prop + ".json", FragmentsJson(prop, tool));
        Json p;
        p["prop"] = prop;
        p["data"] = "fracture/" + prop + ".json";
        p["intact"] = "fracture/" + prop + "/intact.mesh.json";
        Json meshes = Json::array();
        const auto& children = tool.NewFracturedObject->children();
        for (size_t k = 0; k < children.size(); ++k) {
            ok &= writeMesh(FragmentFile(prop, k), *children[k]->mesh);
            meshes.push_back(FragmentFile(prop, k));
        }
        p["fragments"] = meshes;
        props.push_back(std::move(p));
    }
    index["props"] = std::move(props);
    ok &= out.Write("fracture/index.json", index.dump(1) + "\n");
    return ok;
}

}  // namespace tools

#pragma once
// Runs FractureTool over the breakable props and writes their broken versions:
//   fracture/<prop>.json                   the fragments as data (pose, centroid, volume, bounds,
//                                          streams, one index list per submesh)
//   fracture/<prop>/intact.mesh.json       the whole prop, "brawler-mesh" (built, binary)
//   fracture/<prop>/fragment_<k>.mesh.json each fragment, "brawler-mesh" (built, binary)
//   fracture/index.json                    the props, their settings and file lists
#include <string>
#include <vector>

#include "engine/core/Vector3.h"
#include "tools/common/ContentOutput.h"
#include "tools/fracture/FractureTool.h"

namespace tools {

class FractureBaker {
public:
    static std::vector<std::string> PropNames();
    // A tool set up for the named prop (mesh, materials, passes, seed), not yet run; an unknown
    // name gives a tool without a mesh (after one diagnostic), which bakes to nothing.
    static FractureTool MakeTool(const std::string& prop);
    // Signed volume (m^3) of a closed mesh wound outward, and its centroid.
    static double Volume(const FractureMesh& mesh, engine::Vector3* centroid = nullptr);
    // The intermediate document for a tool that has run.
    static std::string FragmentsJson(const std::string& prop, const FractureTool& tool);
    // A mesh in the renderer's "brawler-mesh" content format, as JSON and in the built form
    // that is written (empty after one diagnostic when the engine's reader refuses the JSON).
    static std::string MeshJson(const FractureMesh& mesh);
    static std::string BuiltMesh(const FractureMesh& mesh, const std::string& contentPath);
    // Bakes every prop into out; false when a file could not be written.
    static bool BakeAll(const ContentOutput& out);
};

}  // namespace tools

#pragma once
// Cuts a prop's mesh into loose fragments for its broken template: a number of passes, each
// splitting every fragment in two along a random plane (from a seeded stream, so a bake
// repeats), caps closing every cut, one physical object per fragment under a new parent, and
// tiny fragments thrown away. It runs only while content is built, never in the game.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Plane.h"
#include "engine/core/RandomStream.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "tools/fracture/FractureObject.h"

namespace tools {

class FractureTool {
public:
    // One fragment under construction.
    class PartMesh {
    public:
        std::vector<engine::Vector3> _Verticies;      // positions being collected (m)
        std::vector<engine::Vector3> _Normals;        // normals being collected
        std::vector<std::vector<int>> _Triangles;     // one index list per submesh
        std::vector<engine::Vector2> _UVs;            // texture coordinates being collected
        std::vector<engine::Vector3> Vertices;        // the finished streams (FillArrays)
        std::vector<engine::Vector3> Normals;
        std::vector<std::vector<int>> Triangles;
        std::vector<engine::Vector2> UV;
        FractureObject* NewFracture = nullptr;        // the fragment's object once built
        // Starts as the empty box at the local origin and grows with every added corner, so it
        // always holds the origin.
        engine::Bounds Bounds;

        void AddTriangle(int submesh, const engine::Vector3& vert1, const engine::Vector3& vert2,
                         const engine::Vector3& vert3, const engine::Vector3& normal1, const engine::Vector3& normal2,
                         const engine::Vector3& normal3, const engine::Vector2& uv1, const engine::Vector2& uv2,
                         const engine::Vector2& uv3);
        void FillArrays();
        // Builds the fragment's object under the tool's NewFracturedObject.
        void MakeGameobject(FractureTool& original);
    };

    // Cap bookkeeping, scratch state of the cut in progress.
    bool edgeSet = false;                  // the first cut point of the current submesh's cap is known
    engine::Vector3 edgeVertex;            // that first cut point (m)
    engine::Vector2 edgeUV;                // its texture coordinate
    engine::Plane edgePlane;               // orients the cap triangles
    int Fractures = 2;                     // cutting passes; each splits every fragment in two
    float MinFracturedSize = 0.2f;         // m; fragments smaller on all three axes are removed
    std::unique_ptr<FractureObject> NewFracturedObject;  // parent of the generated fragments
    static std::string PathToSave;         // storage folder for baked templates (the baker's choice)

    // The object the tool sits on: its name, pose, mesh filter mesh and renderer materials.
    FractureObject Object;
    uint32_t Seed = 1;                     // the cutting planes' stream starts here on every run

    // Cuts Object's mesh into fragments (replacing any earlier output). Without a mesh, nothing.
    void DestroyMesh();
    // The part of source on one side of plane (the side the normal points to when left), capped.
    PartMesh GenerateMesh(const PartMesh& source, const engine::Plane& plane, bool left);
    // One cap triangle for a cut segment, fanned around the submesh's first cut point.
    void AddEdge(int subMesh, PartMesh& partMesh, const engine::Vector3& normal, const engine::Vector3& vertex1,
                 const engine::Vector3& vertex2, const engine::Vector2& uv1, const engine::Vector2& uv2);
    // Removes fragments below MinFracturedSize on x, y and z.
    void DestroySmallFractures();

private:
    engine::RandomStream random_;
};

}  // namespace tools

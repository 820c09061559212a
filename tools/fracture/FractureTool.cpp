/*
 * Breaks a mesh apart with random planes. DestroyMesh copies the mesh into a working part, and in
 * each pass GenerateMesh runs twice per part with the same plane, once for each side. Triangles
 * that cross the plane are clipped there, and AddEdge builds the faces that cover the cut from
 * edge state held in the tool, so calls on one tool must not overlap. The last set of parts
 * becomes children of NewFracturedObject through MakeGameobject, after which DestroySmallFractures
 * removes the tiny ones.
 */
#include "tools/fracture/FractureTool.h"

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Ray.h"

namespace tools {

using engine::Plane;
using engine::Ray;
using engine::Vector2;
using engine::Vector3;

std::string FractureTool::PathToSave = "fracture";

// Every triangle gets three vertices of its own, so neighbouring faces can keep different normals
// along a shared edge. The data goes into the underscore lists and is not visible to GenerateMesh
// until FillArrays runs.
void FractureTool::PartMesh::AddTriangle(int submesh, const Vector3& vert1, const Vector3& vert2, const Vector3& vert3,
                                         const Vector3& normal1, const Vector3& normal2, const Vector3& normal3,
                                         const Vector2& uv1, const Vector2& uv2, const Vector2& uv3) {
    if (submesh < 0) return;
    // Skipped submeshes get empty lists, which keeps the index equal to the material slot. If the
    // first triangle is for submesh 2, lists 0 and 1 exist but are empty.
    if (_Triangles.size() < static_cast<size_t>(submesh) + 1) _Triangles.resize(static_cast<size_t>(submesh) + 1);
    std::vector<int>& tris = _Triangles[static_cast<size_t>(submesh)];
    // Taken before the vertices are appended: with 6 stored, the new triangle is 6, 7, 8.
    int base = static_cast<int>(_Verticies.size());
    tris.push_back(base);
    tris.push_back(base + 1);
    tris.push_back(base + 2);
    _Verticies.push_back(vert1);
    _Verticies.push_back(vert2);
    _Verticies.push_back(vert3);
    _Normals.push_back(normal1);
    _Normals.push_back(normal2);
    _Normals.push_back(normal3);
    _UVs.push_back(uv1);
    _UVs.push_back(uv2);
    _UVs.push_back(uv3);
    Bounds.Encapsulate(vert1);
    Bounds.Encapsulate(vert2);
    Bounds.Encapsulate(vert3);
}

// Must follow the last AddTriangle, since cutting a part again and MakeGameobject both read these
// arrays.
void FractureTool::PartMesh::FillArrays() {
    Vertices = _Verticies;
    Normals = _Normals;
    UV = _UVs;
    Triangles = _Triangles;
}

void FractureTool::PartMesh::MakeGameobject(FractureTool& original) {
    if (!original.NewFracturedObject) return;
    auto object = std::make_unique<FractureObject>();
    object->name = original.Object.name;
    object->position = original.Object.position;
    object->rotation = original.Object.rotation;
    object->localScale = original.Object.localScale;

    auto mesh = std::make_shared<FractureMesh>();
    mesh->name = original.Object.mesh ? original.Object.mesh->name : original.Object.name;
    mesh->vertices = Vertices;
    mesh->normals = Normals;
    mesh->uv = UV;
    mesh->submeshes = Triangles;
    mesh->RecalculateBounds();
    Bounds = mesh->bounds;

    object->mesh = mesh;
    // The whole material list is kept because submesh numbers are unchanged by the cuts.
    object->materials = original.Object.materials;
    object->hasRenderer = true;
    object->hasConvexCollider = true;
    object->hasRigidbody = true;
    // The parent owns the fragment; this pointer is good only while the parent keeps that child.
    NewFracture = original.NewFracturedObject->AddChild(std::move(object));
}

// Leaves the source mesh's triangles as they are and works on copies. Without a mesh it does
// nothing.
void FractureTool::DestroyMesh() {
    if (!Object.mesh) return;
    FractureMesh& mesh = *Object.mesh;
    // The first plane is placed inside this box, so it has to match the vertices.
    mesh.RecalculateBounds();

    NewFracturedObject = std::make_unique<FractureObject>();
    NewFracturedObject->name = Object.name + " Fractured";
    NewFracturedObject->position = Object.position;

    // Restarting the generator makes a second run on the same tool repeat the same cuts.
    random_.InitState(Seed);

    PartMesh mainPart;
    mainPart.UV = mesh.uv;
    mainPart.Vertices = mesh.vertices;
    mainPart.Normals = mesh.normals;
    mainPart.Triangles = mesh.submeshes;
    mainPart.Bounds = mesh.bounds;

    std::vector<PartMesh> parts{mainPart};
    std::vector<PartMesh> subParts;
    // With zero passes the uncut mesh becomes the single fragment.
    for (int c = 0; c < Fractures; ++c) {
        for (const PartMesh& part : parts) {
            // A copy is enlarged, so the part's own box stays as it was. A plane may miss the part
            // entirely; one half is then empty and is later dropped for its zero size, given a
            // MinFracturedSize above zero.
            engine::Bounds bounds = part.Bounds;
            bounds.Expand(0.15f);
            Vector3 mn = bounds.min(), mx = bounds.max();
            // One draw per call, in this order, so the planes depend only on the seed.
            float x = random_.Range(mn.x, mx.x);
            float y = random_.Range(mn.y, mx.y);
            float z = random_.Range(mn.z, mx.z);
            Vector3 normal = random_.onUnitSphere();
            Plane plane(normal, Vector3(x, y, z));
            subParts.push_back(GenerateMesh(part, plane, true));
            subParts.push_back(GenerateMesh(part, plane, false));
        }
        parts = std::move(subParts);
        // A moved-from vector has no guaranteed content, so it is emptied before the next pass
        // fills it.
        subParts.clear();
    }
    for (PartMesh& part : parts) part.MakeGameobject(*this);
    DestroySmallFractures();
}

FractureTool::PartMesh FractureTool::GenerateMesh(const PartMesh& original, const Plane& plane, bool left) {
    PartMesh partMesh;
    Ray ray1, ray2;
    for (size_t i = 0; i < original.Triangles.size(); ++i) {
        const std::vector<int>& triangles = original.Triangles[i];
        int sub = static_cast<int>(i);
        // Each submesh starts its own fan, so a cut face uses the material of the submesh it runs
        // through.
        edgeSet = false;
        for (size_t j = 0; j + 2 < triangles.size(); j += 3) {
            const int idx[3] = {triangles[j], triangles[j + 1], triangles[j + 2]};
            const Vector3& va = original.Vertices[static_cast<size_t>(idx[0])];
            const Vector3& vb = original.Vertices[static_cast<size_t>(idx[1])];
            const Vector3& vc = original.Vertices[static_cast<size_t>(idx[2])];
            // Comparing with left makes true mean "on the half being kept" in both calls, so the
            // rest of the loop need not know which half it builds.
            bool sideA = plane.GetSide(va) == left;
            bool sideB = plane.GetSide(vb) == left;
            bool sideC = plane.GetSide(vc) == left;
            int sideCount = (sideA ? 1 : 0) + (sideB ? 1 : 0) + (sideC ? 1 : 0);
            // Wholly on the other half; the call for that side keeps it.
            if (sideCount == 0) continue;
            auto V = [&](int k) -> const Vector3& { return original.Vertices[static_cast<size_t>(idx[k])]; };
            auto N = [&](int k) -> const Vector3& { return original.Normals[static_cast<size_t>(idx[k])]; };
            auto T = [&](int k) -> const Vector2& { return original.UV[static_cast<size_t>(idx[k])]; };
            if (sideCount == 3) {
                partMesh.AddTriangle(sub, V(0), V(1), V(2), N(0), N(1), N(2), T(0), T(1), T(2));
                continue;
            }
            // The lone vertex: the one whose side differs from the other two.
            int singleIndex = sideB == sideC ? 0 : (sideA == sideC ? 1 : 2);
            // Taking the next two corners in cyclic order preserves the winding. If only B
            // differs, singleIndex is 1 and the corners run 1, 2, 0, the same turn as 0, 1, 2.
            int s1 = (singleIndex + 1) % 3, s2 = (singleIndex + 2) % 3;

            ray1.SetOrigin(V(singleIndex));
            Vector3 dir1 = V(s1) - V(singleIndex);
            ray1.SetDirection(dir1);
            float enter1 = 0.0f;
            plane.Raycast(ray1, enter1);
            // enter1 is a distance along the edge, so dividing by the edge length gives the blend
            // fraction: a hit 0.5 m along a 2 m edge is 0.25. Clamping keeps rounding from pushing
            // normals and UVs past the edge's ends.
            float lerp1 = engine::Mathf::Clamp01(enter1 / dir1.magnitude());

            ray2.SetOrigin(V(singleIndex));
            Vector3 dir2 = V(s2) - V(singleIndex);
            ray2.SetDirection(dir2);
            float enter2 = 0.0f;
            plane.Raycast(ray2, enter2);
            float lerp2 = engine::Mathf::Clamp01(enter2 / dir2.magnitude());

            Vector3 p1 = ray1.origin() + ray1.direction() * enter1;
            Vector3 p2 = ray2.origin() + ray2.direction() * enter2;
            Vector3 n1 = Vector3::Lerp(N(singleIndex), N(s1), lerp1);
            Vector3 n2 = Vector3::Lerp(N(singleIndex), N(s2), lerp2);
            Vector2 uv1 = Vector2::Lerp(T(singleIndex), T(s1), lerp1);
            Vector2 uv2 = Vector2::Lerp(T(singleIndex), T(s2), lerp2);

            // The cut face must look away from the kept half. The left half lies on the plane's
            // positive side, so its outward direction is the negated normal.
            AddEdge(sub, partMesh, left ? -plane.normal : plane.normal, p1, p2, uv1, uv2);

            // With one corner kept, the lone vertex is on this half and a single small triangle
            // remains.
            if (sideCount == 1) {
                partMesh.AddTriangle(sub, V(singleIndex), p1, p2, N(singleIndex), n1, n2, T(singleIndex), uv1, uv2);
            } else {
                // With two corners kept, the lone vertex is cut off and leaves the quad p1, s1,
                // s2, p2, split along the line from p1 to s2.
                partMesh.AddTriangle(sub, p1, V(s1), V(s2), n1, N(s1), N(s2), uv1, T(s1), T(s2));
                partMesh.AddTriangle(sub, p1, V(s2), p2, n1, N(s2), n2, uv1, T(s2), uv2);
            }
        }
    }
    partMesh.FillArrays();
    return partMesh;
}

// The first cut edge of a submesh only supplies the fan's shared corner. Each later one adds a
// triangle from that corner, so 5 cut triangles give 4 cap triangles.
void FractureTool::AddEdge(int subMesh, PartMesh& partMesh, const Vector3& normal, const Vector3& vertex1,
                           const Vector3& vertex2, const Vector2& uv1, const Vector2& uv2) {
    if (!edgeSet) {
        edgeSet = true;
        edgeVertex = vertex1;
        edgeUV = uv1;
        return;
    }
    edgePlane.Set3Points(edgeVertex, vertex1, vertex2);
    // Tests whether the winding faces along the wanted normal by stepping from the shared corner
    // in that direction; if not, the two edge vertices are swapped.
    bool facing = edgePlane.GetSide(edgeVertex + normal);
    partMesh.AddTriangle(subMesh, edgeVertex, facing ? vertex1 : vertex2, facing ? vertex2 : vertex1, normal, normal,
                         normal, edgeUV, uv1, uv2);
}

void FractureTool::DestroySmallFractures() {
    if (!NewFracturedObject) return;
    const auto& children = NewFracturedObject->children();
    // Runs backwards because erasing a child moves the later ones down an index. The decrement
    // inside the test lets the unsigned counter stop after index 0.
    for (size_t i = children.size(); i-- > 0;) {
        FractureObject& child = *children[i];
        if (!child.mesh) continue;
        child.mesh->RecalculateBounds();
        Vector3 size = child.mesh->bounds.size();
        // All three sides must be small. At 0.2 a shard of 0.3 x 0.1 x 0.02 stays and one of 0.15
        // x 0.1 x 0.02 goes.
        if (size.x < MinFracturedSize && size.y < MinFracturedSize && size.z < MinFracturedSize) {
            NewFracturedObject->DestroyChild(i);
            engine::GameLog::Write("Destroyed a small fracture for optimization");
        }
    }
}

}  // namespace tools

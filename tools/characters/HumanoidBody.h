#pragma once
// Builds the signed distance body of a character around its rig: every body part is a few
// smoothly blended capsules and ellipsoids on its bone, with clothes and face painted on.
#include "tools/characters/HumanoidRig.h"
#include "tools/characters/HumanoidStyle.h"
#include "tools/meshkit/SdfShape.h"
#include "tools/meshkit/TriMesh.h"

namespace characters {

class HumanoidBody {
public:
    static meshkit::SdfShape Build(const HumanoidRig& rig, const HumanoidStyle& style);
    // Darkens the vertex colours where the body closes in on itself (armpits, under the chin,
    // between the fingers, behind the knees) by how much of the shape lies within a few
    // centimetres along each normal. scale is the body's size against a 1.8 m person.
    static void BakeOcclusion(const meshkit::SdfShape& shape, meshkit::TriMesh& mesh, float scale);
};

}  // namespace characters

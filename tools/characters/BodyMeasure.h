#pragma once
// Proportions of a built body read off its mesh, so a change to the shapes can be judged in
// numbers next to the picture: how big the head sits on the body, how thick the neck is under
// it and how big the fists are next to it.
#include <string>

#include "tools/characters/HumanoidRig.h"
#include "tools/meshkit/TriMesh.h"

namespace characters {

class BodyMeasure {
public:
    float bodyHeight = 0;   // m, sole to crown
    float headHeight = 0;   // m, chin to crown (hair and caps included)
    float headWidth = 0;    // m, ear to ear
    float neckWidth = 0;    // m, across the neck halfway between the neck joint and the chin
    float fistSize = 0;     // m, longest edge of the left fist's box

    // Vertices are told apart by the bone of the shape that made them (TriMesh::owners).
    static BodyMeasure Of(const HumanoidRig& rig, const meshkit::TriMesh& mesh);
    std::string Text() const;  // "head/body 0.125, neck/head 0.81, fist/head 0.52"
};

}  // namespace characters

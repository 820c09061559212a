#pragma once
// Street furniture and parked cars as small shaped meshes, one vertex colour per piece and one
// material: lamps, benches, bins, cones, trees, two car bodies. Each stands on the ground at its
// origin facing +z and comes with the box its collider takes. The level draws many copies of each
// (instanced), so they stay a few hundred triangles.
#include <string>
#include <vector>

#include "engine/core/Vector3.h"
#include "tools/citymesh/GeoMesh.h"

namespace tools {

class CityProps {
public:
    struct Prop {
        std::string name;                // "lamp" -> city/props/lamp.mesh.json, prefabs/city/lamp.json
        GeoMesh mesh;
        engine::Vector3 colliderCenter;  // m, own space
        engine::Vector3 colliderSize;    // m
        // What can hide a character from the camera without stopping it (a tree's crown): a
        // child collider on the decoration layer. Zero size = none.
        std::string cameraBlockerName;
        engine::Vector3 cameraBlockerCenter;  // m, own space
        engine::Vector3 cameraBlockerSize;    // m
        std::string tag = "Untagged";
        bool tintable = false;           // copies take a colour of their own (cars, trees)
    };

    static std::vector<std::string> Names();
    // An unknown name gives a prop without geometry.
    static Prop Make(const std::string& name);
};

}  // namespace tools

#pragma once
// Turns the city layout into the playable level's content:
//   city/meshes/<chunk>.mesh.json   static geometry merged per chunk (a block with its half
//                                    streets), one submesh per material, vertex colours
//   city/materials/*.material.json  the handful of materials those submeshes use
//   city/textures/*.png             their tiling detail textures
//   city/props/*.mesh.json          furniture and parked cars, drawn instanced
//   prefabs/city/<prop>.json        one template per furniture kind (mesh, collider)
//   prefabs/city/destructible_<p>.json, destructible_<p>_broken.json
//                                    the breakable props whole and in fracture fragments
//   prefabs/city/level.json          the level: geometry, a box collider per layout box (tags and
//                                    layers as laid out), door leaves, furniture, breakables,
//                                    spots and routes as empty objects, the navmesh surface
//   city/manifest.json               every file written, in order
// Fracture fragments are read from a content folder where the fracture baker wrote them.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/city/CityLayout.h"

namespace tools {

class CityLevel {
public:
    // Content path -> bytes, in the order written (the manifest keeps that order).
    struct Output {
        std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
        std::vector<std::string> problems;  // missing or unreadable inputs, by file
        size_t staticTriangles = 0;
        int chunks = 0;
        int drawSlots = 0;                  // chunk submeshes: static draw calls when all are seen
        int colliders = 0;
        void Add(const std::string& path, const std::string& text);
        void Add(const std::string& path, std::vector<uint8_t> bytes);
        // A "brawler-mesh" JSON text, stored in its built (binary) form.
        void AddMesh(const std::string& path, const std::string& json);
    };

    // fractureRoot: the folder holding fracture/<prop>.json (the content build folder).
    static Output Build(const CityLayout& city, const std::string& fractureRoot);
};

}  // namespace tools

#pragma once
// The static look of the city, merged: every layout box that is seen becomes faces in the mesh of
// its chunk (a block with its half of the surrounding streets; the road deck, the water and the
// distant skyline have chunks of their own), one submesh per CityMaterials slot. Buildings gain
// windows, cornices, parapets and roof plant; the street centre lines become dashes with solid
// lane edges; crossings become zebra stripes; railings become posts and rails.
#include <map>
#include <string>
#include <vector>

#include "tools/city/CityLayout.h"
#include "tools/citymesh/GeoMesh.h"

namespace tools {

class CityGeometry {
public:
    // Chunk name -> mesh (world coordinates), in name order.
    static std::map<std::string, GeoMesh> Build(const CityLayout& city);
    // The chunk a point of the city falls in: "Block_<i>_<j>" (i, j may be -1 or the count for
    // the outer streets and the waterfront).
    static std::string ChunkOf(const CityLayout& city, float x, float z);
    // A sliding door leaf, centred on its origin (size in m).
    static GeoMesh DoorLeaf(const engine::Vector3& size, const engine::Color& colour);
    // The shop awnings over a building's ground floor, as the boxes a camera keeps out of
    // (layer "Decoration": characters walk under them, the camera rig collides with them).
    // Buildings of one storey have none.
    static std::vector<CityBox> Awnings(const CityBox& building);
    static constexpr const char* kDecorationLayer = "Decoration";
};

}  // namespace tools

#pragma once
// How a navigation mesh is baked: the agent it is made for and the voxel resolution. One set per
// project, read from content/navigation.json; every field takes part in the cache hash.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct NavMeshAreaDefinition {
    std::string name;    // "Walkable", "Road", ...
    int id = 1;          // 1..16; area mask bit is 1 << (id - 1)
    float cost = 1.0f;   // path cost factor, >= 1
};

struct NavMeshBuildSettings {
    float agentRadius = 0.5f;        // m, kept clear of walls and obstacles
    float agentHeight = 2.0f;        // m, minimum headroom
    float agentClimb = 0.4f;         // m, highest step walked up
    float agentSlope = 45.0f;        // deg, steepest walkable slope (0..89)
    float cellSize = 0.2f;           // m, horizontal voxel size (about radius / 3 .. radius / 2)
    float cellHeight = 0.1f;         // m, vertical voxel size
    int tileSize = 64;               // cells per tile side (16..256)
    float minRegionArea = 4.0f;      // m^2, smaller islands are dropped
    float mergeRegionArea = 20.0f;   // m^2, smaller regions merge into neighbours
    float maxEdgeLength = 12.0f;     // m, longest polygon edge along borders
    float maxSimplificationError = 1.3f;  // cells, contour simplification
    float detailSampleDistance = 6.0f;    // cells, height detail sampling step (0 = off)
    float detailSampleMaxError = 1.0f;    // cells of height, detail mesh error
    std::vector<NavMeshAreaDefinition> areas{{"Walkable", 1, 1.0f}};

    // Reads the "bake" and "areas" blocks of a content JSON file (content path). Unknown or bad
    // values are reported by file and key and replaced by the defaults above.
    static NavMeshBuildSettings LoadFromContent(std::string_view contentPath = "navigation.json");
    // The same from JSON text; fileName names the source in diagnostics.
    static NavMeshBuildSettings FromJson(std::string_view jsonText, std::string_view fileName);

    // Clamps every field into its range; each change writes one diagnostic naming the field.
    void Validate(std::string_view source);
    // 0 when the name is not defined.
    int AreaFromName(std::string_view name) const;
};

}  // namespace engine

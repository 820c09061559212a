#pragma once
// What a bake produces: the tiled layout and one Detour tile blob per tile. Kept as plain bytes
// so the cache can write it and the runtime can hand copies to Detour.
#include <cstdint>
#include <vector>

#include "engine/core/Vector3.h"
#include "engine/navigation/NavMeshData.h"

namespace engine {

struct NavMeshData::Impl {
    struct Tile {
        int x = 0;
        int y = 0;
        std::vector<unsigned char> bytes;  // dtCreateNavMeshData output
    };

    uint64_t hash = 0;
    bool fromCache = false;
    double milliseconds = 0;
    NavMeshBuildSettings settings;
    Vector3 boundsMin;
    Vector3 boundsMax;
    float tileWorldSize = 0;  // m, side of one tile
    int maxTiles = 0;         // power of two
    int maxPolysPerTile = 0;  // power of two
    int polygonCount = 0;
    std::vector<Tile> tiles;
};

}  // namespace engine

#pragma once
// The first level's city as data: boxes (ground, kerbs, buildings, steps, ramps, slopes, volumes),
// spots and routes, with the grid that produced them. Written as content/city/layout.json; the
// schema is in docs/city-layout.md.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/city/CityBox.h"
#include "tools/city/CityRoute.h"
#include "tools/city/CitySpot.h"

namespace tools {

class CityLayout {
public:
    uint32_t seed = 0;
    int blocksX = 0, blocksZ = 0;  // grid size in blocks
    float blockSize = 0;           // m, block edge including its pavement ring
    float streetWidth = 0;         // m, kerb to kerb
    float pavementWidth = 0;       // m
    float kerbHeight = 0;          // m
    float laneOffset = 0;          // m, lane centre from the street's centre line
    std::vector<CityBox> boxes;
    std::vector<CitySpot> spots;
    std::vector<CityRoute> routes;

    std::string ToJson() const;
    // Lookups for checks and later generators; null / empty when absent.
    const CityBox* FindBox(const std::string& name) const;
    std::vector<const CitySpot*> SpotsOfKind(const std::string& kind) const;
};

}  // namespace tools

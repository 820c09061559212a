/*
 * Serialises a city layout to JSON text and looks up its boxes and spots. ToJson writes the grid
 * fields first, then boxes, spots and routes, passing coordinates through Vec for rounding. The
 * ordered JSON type keeps keys in the order they are added, so the order of the statements is the
 * order in the file. Both lookups hand out pointers into the layout's own vectors, which stop
 * being valid once those vectors grow or the layout is destroyed.
 */
#include "tools/city/CityLayout.h"

#include <nlohmann/json.hpp>

#include "tools/common/JsonNumbers.h"

namespace tools {
namespace {
using Json = nlohmann::ordered_json;

Json Vec(const engine::Vector3& v, int decimals = 3) {
    return Json::array({Round(v.x, decimals), Round(v.y, decimals), Round(v.z, decimals)});
}
}  // namespace

std::string CityLayout::ToJson() const {
    Json doc;
    doc["format"] = "brawler-city";
    doc["version"] = 1;
    doc["seed"] = seed;
    Json grid;
    grid["blocksX"] = blocksX;
    grid["blocksZ"] = blocksZ;
    grid["blockSize"] = Round(blockSize);
    grid["streetWidth"] = Round(streetWidth);
    grid["pavementWidth"] = Round(pavementWidth);
    grid["kerbHeight"] = Round(kerbHeight);
    grid["laneOffset"] = Round(laneOffset);
    doc["grid"] = grid;
    Json bs = Json::array();
    for (const CityBox& b : boxes) {
        Json e;
        e["name"] = b.name;
        e["kind"] = b.kind;
        e["position"] = Vec(b.position);
        e["size"] = Vec(b.size);
        e["rotation"] = Vec(b.rotation, 2);
        e["tag"] = b.tag;
        e["layer"] = b.layer;
        e["colour"] = Json::array({Round(b.colour.r), Round(b.colour.g), Round(b.colour.b), Round(b.colour.a)});
        e["material"] = b.material;
        // From here on a field is written only when it is set, so a reader must take a missing key
        // as the default: a box with rise 0 has no "rise" key.
        if (!b.surface.empty()) e["surface"] = b.surface;
        if (b.walkable) e["walkable"] = true;
        if (b.trigger) e["trigger"] = true;
        if (!b.component.empty()) e["component"] = b.component;
        if (b.rise > 0) e["rise"] = Round(b.rise);
        if (b.slopeDeg > 0) e["slopeDeg"] = Round(b.slopeDeg, 2);
        if (b.floors > 0) e["floors"] = b.floors;
        bs.push_back(std::move(e));
    }
    doc["boxes"] = std::move(bs);
    // Spots are grouped by kind: each kind is a named point list.
    Json spotsByKind = Json::object();
    for (const CitySpot& s : spots) {
        Json e;
        e["name"] = s.name;
        e["position"] = Vec(s.position);
        e["yaw"] = Round(s.yaw, 2);
        if (!s.prop.empty()) e["prop"] = s.prop;
        if (s.order >= 0) e["order"] = s.order;
        // The first spot of a kind finds a null value here, which push_back turns into an array;
        // later ones append in layout order.
        spotsByKind[s.kind].push_back(std::move(e));
    }
    doc["spots"] = std::move(spotsByKind);
    Json rs = Json::array();
    for (const CityRoute& r : routes) {
        Json e;
        e["name"] = r.name;
        e["kind"] = r.kind;
        e["closed"] = r.closed;
        Json pts = Json::array();
        for (const engine::Vector3& p : r.points) pts.push_back(Vec(p));
        e["points"] = std::move(pts);
        rs.push_back(std::move(e));
    }
    doc["routes"] = std::move(rs);
    return doc.dump(1) + "\n";
}

const CityBox* CityLayout::FindBox(const std::string& name) const {
    // The first match wins, so a repeated name hides the later boxes.
    for (const CityBox& b : boxes)
        if (b.name == name) return &b;
    return nullptr;
}

std::vector<const CitySpot*> CityLayout::SpotsOfKind(const std::string& kind) const {
    std::vector<const CitySpot*> out;
    for (const CitySpot& s : spots)
        if (s.kind == kind) out.push_back(&s);
    return out;
}

}  // namespace tools

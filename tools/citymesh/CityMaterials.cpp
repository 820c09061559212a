/*
 * Maps layout boxes and fracture pieces to a fixed table of material slots and writes each slot
 * out as a JSON material. A name from the layout or a fracture prop goes through one of the two
 * chooser functions to a slot number, and that number leads through Get to the path and the JSON
 * text. Both choosers end in a default, so an unfamiliar name still yields a valid slot.
 */
#include "tools/citymesh/CityMaterials.h"

#include <nlohmann/json.hpp>

#include "tools/common/JsonNumbers.h"

namespace tools {
using engine::Color;

namespace {
// Indexed directly by Slot, so the rows must keep the enum's order; a row inserted here alone
// would shift every later material.
const CityMaterials::Entry kEntries[CityMaterials::Count] = {
    {"asphalt", "asphalt", 6.0f, Color(1, 1, 1, 1), false, true},
    {"road_paint", nullptr, 1.0f, Color(1, 1, 1, 1), false, true},
    {"paving", "paving", 2.0f, Color(1, 1, 1, 1), false, true},
    {"grass", "grass", 4.0f, Color(1, 1, 1, 1), false, true},
    {"plaster", "plaster", 4.0f, Color(1, 1, 1, 1), false, true},
    {"brick", "brick", 2.0f, Color(1, 1, 1, 1), false, true},
    {"window_glass", nullptr, 1.0f, Color(1, 1, 1, 1), false, true},
    {"steel", "metal", 2.0f, Color(1, 1, 1, 1), false, true},
    {"water", nullptr, 1.0f, Color(1, 1, 1, 1), true, true},
    {"props", nullptr, 1.0f, Color(1, 1, 1, 1), false, true},
    {"crate_wood", nullptr, 1.0f, Color(0.62f, 0.45f, 0.27f, 1), false, true},
    {"barrel", nullptr, 1.0f, Color(0.72f, 0.2f, 0.12f, 1), false, true},
    {"glass_pane", nullptr, 1.0f, Color(0.7f, 0.85f, 0.92f, 0.45f), true, true},
    {"concrete", nullptr, 1.0f, Color(0.72f, 0.71f, 0.68f, 1), false, true},
};
}  // namespace

const CityMaterials::Entry& CityMaterials::Get(int slot) {
    // A number outside 0 to Count - 1 gives plaster instead of reading past the table.
    return kEntries[slot >= 0 && slot < Count ? slot : Plaster];
}

std::string CityMaterials::Path(int slot) { return std::string("city/materials/") + Get(slot).name + ".material.json"; }

std::string CityMaterials::Json(int slot) {
    const Entry& e = Get(slot);
    nlohmann::ordered_json j;
    j["format"] = "brawler-material";
    j["color"] = {Round(e.color.r), Round(e.color.g), Round(e.color.b), Round(e.color.a)};
    if (e.texture) {
        j["texture"] = std::string("city/textures/") + e.texture + ".png";
        // Mesh UVs are in metres, so the scale is repeats per metre: asphalt's 6 m tile gives 1 /
        // 6, kept as 0.16667.
        double s = Round(1.0 / e.tile, 5);
        j["textureScale"] = {s, s};
    }
    j["lit"] = e.lit;
    j["transparent"] = e.transparent;
    return j.dump(1) + "\n";
}

int CityMaterials::ForLayout(const std::string& m, const std::string& kind) {
    // The first match wins, so the order matters: a box of kind "road" with material "zebra"
    // becomes Asphalt, not Paint.
    if (kind == "park_lawn" || m == "grass") return Grass;
    if (m == "asphalt" || kind == "road") return Asphalt;
    if (m == "road_paint_dashed" || m == "zebra") return Paint;
    if (m == "facade_brick") return Brick;
    if (m == "facade_plaster" || m == "facade_concrete" || m == "facade_glass" || m == "rough_stone" || m == "crate_wood")
        return Plaster;
    if (m == "corrugated_metal" || m == "steel_plate" || m == "steel_grate" || m == "brushed_steel" ||
        m == "painted_steel" || m == "dumpster")
        return Metal;
    if (m == "water") return Water;
    return Paving;  // paving, stone, gravel, planter, kerbs
}

int CityMaterials::ForFractureMaterial(const std::string& m) {
    if (m == "crate_wood") return CrateWood;
    if (m == "barrel") return Barrel;
    if (m == "glass") return GlassPane;
    return Concrete;
}

}  // namespace tools

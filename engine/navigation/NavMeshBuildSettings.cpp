/*
 * Turns the "bake" and "areas" blocks of a JSON document into settings for a navigation bake.
 * Loading reads the text and hands it to the parser, which starts from the defaults, overwrites
 * the fields that are present with the right type, and then runs the range check over the result.
 * Problems are logged and a usable value is kept or substituted, so the caller gets a settings
 * object even when the file is missing. The range check can also be applied to settings filled in
 * by hand.
 */
#include "engine/navigation/NavMeshBuildSettings.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/scene/Content.h"

namespace engine {
namespace {

using nlohmann::json;

// A missing key is silent and leaves out as it was, so the caller's default survives; a value of
// the wrong type does the same but is logged. JSON integers pass too, since is_number covers both
// kinds.
void ReadFloat(const json& block, const char* key, float& out, const std::string& where) {
    auto it = block.find(key);
    if (it == block.end()) return;
    if (!it->is_number()) {
        Diag::Error(where + ": \"" + key + "\" must be a number; keeping " + std::to_string(out));
        return;
    }
    out = it->get<float>();
}

// Stricter than ReadFloat: the JSON type decides, not the value, so 64 is accepted while 64.0 is
// reported and the old value stays.
void ReadInt(const json& block, const char* key, int& out, const std::string& where) {
    auto it = block.find(key);
    if (it == block.end()) return;
    if (!it->is_number_integer()) {
        Diag::Error(where + ": \"" + key + "\" must be an integer; keeping " + std::to_string(out));
        return;
    }
    out = it->get<int>();
}

// Brings v into lo..hi, both ends included. A finite value moves to the nearer bound, so a
// cellSize of 5 with the range 0.02..2 becomes 2. NaN and the infinities take fallback instead,
// which must itself lie in the range because it isn't checked.
void Clamp(float& v, float lo, float hi, float fallback, const char* key, std::string_view source) {
    if (std::isfinite(v) && v >= lo && v <= hi) return;
    const float fixed = std::isfinite(v) ? std::fmin(std::fmax(v, lo), hi) : fallback;
    Diag::Error(std::string(source) + ": " + key + " " + std::to_string(v) + " is outside " + std::to_string(lo) +
                ".." + std::to_string(hi) + "; using " + std::to_string(fixed));
    v = fixed;
}

}  // namespace

NavMeshBuildSettings NavMeshBuildSettings::LoadFromContent(std::string_view contentPath) {
    std::string error;
    auto text = Content::ReadText(contentPath, &error);
    if (!text) {
        Diag::Warning("navigation settings '" + std::string(contentPath) + "' not loaded (" + error +
                      "); using the default agent");
        return {};
    }
    return FromJson(*text, contentPath);
}

NavMeshBuildSettings NavMeshBuildSettings::FromJson(std::string_view jsonText, std::string_view fileName) {
    NavMeshBuildSettings s;
    const std::string file(fileName);
    // The third argument turns exceptions off, so malformed or empty text gives a discarded value
    // that the next test catches.
    json doc = json::parse(jsonText, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Diag::Error("navigation settings '" + file + "': not a JSON object; using the default agent");
        return s;
    }
    if (auto it = doc.find("bake"); it != doc.end()) {
        if (!it->is_object()) {
            Diag::Error("navigation settings '" + file + "': \"bake\" must be an object; using the default agent");
        } else {
            const std::string where = "navigation settings '" + file + "' bake";
            const json& b = *it;
            ReadFloat(b, "agentRadius", s.agentRadius, where);
            ReadFloat(b, "agentHeight", s.agentHeight, where);
            ReadFloat(b, "agentClimb", s.agentClimb, where);
            ReadFloat(b, "agentSlope", s.agentSlope, where);
            ReadFloat(b, "cellSize", s.cellSize, where);
            ReadFloat(b, "cellHeight", s.cellHeight, where);
            ReadInt(b, "tileSize", s.tileSize, where);
            ReadFloat(b, "minRegionArea", s.minRegionArea, where);
            ReadFloat(b, "mergeRegionArea", s.mergeRegionArea, where);
            ReadFloat(b, "maxEdgeLength", s.maxEdgeLength, where);
            ReadFloat(b, "maxSimplificationError", s.maxSimplificationError, where);
            ReadFloat(b, "detailSampleDistance", s.detailSampleDistance, where);
            ReadFloat(b, "detailSampleMaxError", s.detailSampleMaxError, where);
        }
    }
    if (auto it = doc.find("areas"); it != doc.end()) {
        if (!it->is_array()) {
            Diag::Error("navigation settings '" + file + "': \"areas\" must be an array; only \"Walkable\" is defined");
        } else {
            // Accepted entries gather in a separate list, so the default "Walkable" can't clash
            // with them and stays in place if none is accepted.
            std::vector<NavMeshAreaDefinition> areas;
            for (size_t i = 0; i < it->size(); ++i) {
                const json& a = (*it)[i];
                const std::string where = "navigation settings '" + file + "' areas[" + std::to_string(i) + "]";
                if (!a.is_object() || !a.contains("name") || !a["name"].is_string() || !a.contains("id") ||
                    !a["id"].is_number_integer()) {
                    Diag::Error(where + ": needs a string \"name\" and an integer \"id\"; skipped");
                    continue;
                }
                NavMeshAreaDefinition def{a["name"].get<std::string>(), a["id"].get<int>(), 1.0f};
                ReadFloat(a, "cost", def.cost, where);
                bool clash = false;
                // Compared with accepted entries only, so the first of two equals wins and a
                // skipped entry doesn't reserve its id or name. With ids 3, 17, 3 the second fails
                // the range and the third repeats the first, leaving one area.
                for (const auto& other : areas) clash = clash || other.id == def.id || other.name == def.name;
                if (def.id < 1 || def.id > 16 || clash) {
                    Diag::Error(where + ": id " + std::to_string(def.id) + " '" + def.name +
                                "' is outside 1..16 or repeats another area; skipped");
                    continue;
                }
                areas.push_back(def);
            }
            // The file's list replaces the default rather than adding to it, so "Walkable" has to
            // be listed to remain defined.
            if (!areas.empty()) s.areas = std::move(areas);
        }
    }
    s.Validate("navigation settings '" + file + "'");
    return s;
}

// The bounds include each default, so a default-constructed object passes without a message. For
// areas only the cost is checked here; FromJson tests ids and names while reading.
void NavMeshBuildSettings::Validate(std::string_view source) {
    const NavMeshBuildSettings d;
    Clamp(agentRadius, 0.05f, 10.0f, d.agentRadius, "agentRadius", source);
    Clamp(agentHeight, 0.1f, 20.0f, d.agentHeight, "agentHeight", source);
    Clamp(agentClimb, 0.0f, 5.0f, d.agentClimb, "agentClimb", source);
    Clamp(agentSlope, 0.0f, 89.0f, d.agentSlope, "agentSlope", source);
    Clamp(cellSize, 0.02f, 2.0f, d.cellSize, "cellSize", source);
    Clamp(cellHeight, 0.01f, 1.0f, d.cellHeight, "cellHeight", source);
    Clamp(minRegionArea, 0.0f, 10000.0f, d.minRegionArea, "minRegionArea", source);
    Clamp(mergeRegionArea, 0.0f, 10000.0f, d.mergeRegionArea, "mergeRegionArea", source);
    Clamp(maxEdgeLength, 0.0f, 1000.0f, d.maxEdgeLength, "maxEdgeLength", source);
    Clamp(maxSimplificationError, 0.1f, 10.0f, d.maxSimplificationError, "maxSimplificationError", source);
    Clamp(detailSampleDistance, 0.0f, 100.0f, d.detailSampleDistance, "detailSampleDistance", source);
    Clamp(detailSampleMaxError, 0.0f, 100.0f, d.detailSampleMaxError, "detailSampleMaxError", source);
    if (tileSize < 16 || tileSize > 256) {
        const int fixed = tileSize < 16 ? 16 : 256;
        Diag::Error(std::string(source) + ": tileSize " + std::to_string(tileSize) + " is outside 16..256; using " +
                    std::to_string(fixed));
        tileSize = fixed;
    }
    for (auto& a : areas) {
        // The negated comparison also catches NaN, for which cost < 1 would be false; infinity
        // needs the second test.
        if (!(a.cost >= 1.0f) || !std::isfinite(a.cost)) {
            Diag::Error(std::string(source) + ": area '" + a.name + "' cost " + std::to_string(a.cost) +
                        " is below 1; using 1");
            a.cost = 1.0f;
        }
    }
}

// The match is exact and case-sensitive. FromJson accepts ids from 1 up, which leaves 0 free to
// mean "not found".
int NavMeshBuildSettings::AreaFromName(std::string_view areaName) const {
    for (const auto& a : areas)
        if (a.name == areaName) return a.id;
    return 0;
}

}  // namespace engine

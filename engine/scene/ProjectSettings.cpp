/*
 * Keeps the layer names and tags in two function-local tables and answers lookups by index or
 * name. Loading parses into temporary tables and assigns them only after the whole document has
 * passed, so a rejected file changes nothing. The LayerMask functions at the end build on the same
 * lookups, so their results follow whichever tables are loaded at the time of the call.
 */
#include "engine/scene/ProjectSettings.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/scene/LayerMask.h"

namespace engine {

std::array<std::string, ProjectSettings::kLayerCount>& ProjectSettings::layers() {
    // The built-in table matches content/project.json so code-built test scenes agree with it.
    static std::array<std::string, kLayerCount> table = [] {
        // Slots not set here (3, 6, 7 and 19 to 31) stay empty, which is how an unnamed layer is
        // represented.
        std::array<std::string, kLayerCount> t{};
        t[0] = "Default";
        t[1] = "TransparentFX";
        t[2] = "Ignore Raycast";
        t[4] = "Water";
        t[5] = "UI";
        t[8] = "Terrain";
        t[9] = "Walls";
        t[10] = "Player";
        t[11] = "Enemy";
        t[12] = "Vehicle Mesh Collider";
        t[13] = "Vehicle";
        t[14] = "Weapon";
        t[15] = "Ragdoll";
        t[16] = "Bullet";
        t[17] = "Trigger";
        t[18] = "Decoration";
        return t;
    }();
    return table;
}

std::vector<std::string>& ProjectSettings::tags() {
    static std::vector<std::string> list = {"Untagged", "Player", "Enemy", "Main SH", "Objective",
                                            "VehicleArea", "DeadZone", "RagdollZone", "Obstacles",
                                            "My Vehicle", "Loop", "Bullet", "MainCamera",
                                            "Asphalt", "Grass", "Metal"};
    return list;
}

bool ProjectSettings::LoadFromJson(std::string_view jsonText, std::string_view fileName) {
    // With exceptions switched off, malformed text yields a discarded value, which the next test
    // catches.
    nlohmann::json j = nlohmann::json::parse(jsonText, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Diag::Error(std::string(fileName) + ": not a JSON object; built-in layer and tag tables kept");
        return false;
    }
    // A 'layers' field replaces the whole table and is not merged: {"8": "Terrain"} leaves layer 8
    // as the only named one. Without the field the current table is carried over.
    std::array<std::string, kLayerCount> newLayers{};
    if (auto it = j.find("layers"); it != j.end()) {
        if (!it->is_object()) {
            Diag::Error(std::string(fileName) + ": field 'layers' must map layer numbers to names");
            return false;
        }
        for (auto& [key, value] : it->items()) {
            // Stays -1 when stoi throws, so a key that is no number or does not fit an int fails
            // the same range test as "-1" or "32".
            int index = -1;
            try {
                index = std::stoi(key);
            } catch (...) {
            }
            if (index < 0 || index >= kLayerCount || !value.is_string()) {
                Diag::Error(std::string(fileName) + ": layer entry '" + key +
                            "' must be a number 0..31 with a name; built-in tables kept");
                return false;
            }
            newLayers[static_cast<size_t>(index)] = value.get<std::string>();
        }
    } else {
        newLayers = layers();
    }
    // Tags follow the same rule: a missing field keeps the current list, while an empty array
    // leaves no known tags.
    std::vector<std::string> newTags = tags();
    if (auto it = j.find("tags"); it != j.end()) {
        if (!it->is_array()) {
            Diag::Error(std::string(fileName) + ": field 'tags' must be a list of strings");
            return false;
        }
        newTags.clear();
        for (auto& t : *it) {
            if (!t.is_string()) {
                Diag::Error(std::string(fileName) + ": field 'tags' must be a list of strings");
                return false;
            }
            newTags.push_back(t.get<std::string>());
        }
    }
    // Nothing is assigned before both fields have passed, so a bad tag cannot leave new layers
    // beside old tags.
    layers() = newLayers;
    tags() = newTags;
    return true;
}

bool ProjectSettings::LoadFromFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        Diag::Error(path + ": cannot open the project settings; built-in layer and tag tables kept");
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // The path serves as the file name in parse diagnostics.
    return LoadFromJson(ss.str(), path);
}

const std::string& ProjectSettings::LayerName(int layer) {
    // The function returns a reference, so an out-of-range index needs a string that outlives the
    // call.
    static const std::string empty;
    if (layer < 0 || layer >= kLayerCount) return empty;
    return layers()[static_cast<size_t>(layer)];
}

int ProjectSettings::LayerIndex(std::string_view layerName) {
    // Unnamed slots hold empty strings, so without this test an empty name would match the first
    // unnamed slot, 3 in the built-in table.
    if (layerName.empty()) return -1;
    auto& t = layers();
    // When two layers share a name, the lowest index wins.
    for (int i = 0; i < kLayerCount; ++i)
        if (t[static_cast<size_t>(i)] == layerName) return i;
    return -1;
}

// This is the live list, not a copy; a later successful load replaces its contents, so don't hold
// iterators or element references across one.
const std::vector<std::string>& ProjectSettings::Tags() { return tags(); }

bool ProjectSettings::IsKnownTag(std::string_view tag) {
    for (auto& t : tags())
        if (t == tag) return true;
    return false;
}

// Each known name sets the bit of its index: with the built-in table, "Default" and "Water" set
// bits 0 and 4, together 17. An unknown name costs a warning and is skipped, and the other names
// still count.
LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> layerNames) {
    LayerMask m;
    for (auto n : layerNames) {
        int i = ProjectSettings::LayerIndex(n);
        if (i < 0) {
            Diag::Warning("LayerMask::GetMask: no layer is named '" + std::string(n) + "'");
            continue;
        }
        // The unsigned literal keeps the shift well defined for layer 31, the top bit.
        m.value |= 1u << i;
    }
    return m;
}

int LayerMask::NameToLayer(std::string_view layerName) { return ProjectSettings::LayerIndex(layerName); }

std::string LayerMask::LayerToName(int layer) { return ProjectSettings::LayerName(layer); }

}  // namespace engine

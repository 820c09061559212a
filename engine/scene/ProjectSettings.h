#pragma once
// Project-wide tables read from content/project.json: the 32 layer names and the known tags.
// Missing file or bad entries fall back to the built-in table with a diagnostic.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ProjectSettings {
public:
    static constexpr int kLayerCount = 32;

    // Loads the tables from JSON text; false (and the built-in defaults kept) on bad data.
    static bool LoadFromJson(std::string_view jsonText, std::string_view fileName);
    static bool LoadFromFile(const std::string& path);

    static const std::string& LayerName(int layer);  // "" for unnamed layers
    static int LayerIndex(std::string_view layerName);  // -1 when unknown
    static const std::vector<std::string>& Tags();
    static bool IsKnownTag(std::string_view tag);

private:
    static std::array<std::string, kLayerCount>& layers();
    static std::vector<std::string>& tags();
};

}  // namespace engine

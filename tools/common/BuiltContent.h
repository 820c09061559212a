#pragma once
// The step from a generator's JSON to the binary form the game loads: meshes and clips are made
// as JSON (the authoring and test form, with the generators' rounding), read back with the
// engine's own readers, and written the way the engine reads them fastest. Going through the
// readers means the built file loads to exactly what its JSON would have loaded to.
//
// Generators that call these link engine_render and engine_animation; the rest of this folder
// needs no engine objects.
#include <string>
#include <vector>

#include "engine/render/Mesh.h"

namespace tools {

class BuiltContent {
public:
    // A "brawler-mesh" JSON text as its binary form, with the given levels of detail made here
    // and every index list ordered for the vertex cache once. Empty with the reason in error
    // when the JSON is refused.
    static std::string Mesh(const std::string& json, const std::string& contentPath,
                            const std::vector<engine::MeshLodSpec>& lods, std::string& error);
    // A clip's JSON text as its binary form; empty with the reason in error when refused.
    static std::string Clip(const std::string& json, const std::string& contentPath, std::string& error);
};

}  // namespace tools

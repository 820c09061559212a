#pragma once
// The "brawler-mesh" content format (JSON, docs/formats.md): what tools write and the mesh
// loader reads. Round-trips every stream of a Mesh.
#include <memory>
#include <string>

#include "engine/render/Mesh.h"

namespace engine {

class MeshFormat {
public:
    // Null with the reason in error; the bounds are recalculated unless the file gives them.
    static std::shared_ptr<Mesh> Parse(const std::string& text, std::string& error);
    static std::string Write(const Mesh& mesh);
};

}  // namespace engine

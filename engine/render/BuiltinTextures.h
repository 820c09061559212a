#pragma once
// Procedural textures every run has, reachable from scene data as "builtin/<name>":
// white, checker, particle (soft round spot), bullethole (dark crater with a soft rim).
#include <memory>
#include <string_view>

#include "engine/render/Texture.h"

namespace engine {

class BuiltinTextures {
public:
    // Null for an unknown name.
    static std::shared_ptr<Texture> Get(std::string_view name);
    static std::shared_ptr<Texture> White() { return Get("white"); }
};

}  // namespace engine

#pragma once
// How a surface looks: a colour, an optional texture, lit or unlit, opaque or blended.
// Content files: see docs/formats.md ("brawler-material").
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/render/Texture.h"
#include "engine/scene/Assets.h"

namespace engine {

class Material {
public:
    std::string name;
    Color color = Color::white();        // multiplies the texture and the vertex colours
    AssetRef<Texture> mainTexture;       // none = white
    Vector2 textureScale{1.0f, 1.0f};    // repeats of the texture across the UVs
    bool lit = true;                     // false = colour as is, no light, no shadow
    bool transparent = false;            // alpha blended, drawn after opaque surfaces, back to front
    bool additive = false;               // with transparent: adds light (flashes, sparks)
    bool doubleSided = false;            // draw back faces too

    Material();
    uint64_t id() const { return id_; }

private:
    uint64_t id_;
};

}  // namespace engine

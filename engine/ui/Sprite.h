#pragma once
// A rectangle of an atlas texture that an Image draws, with the border a sliced image keeps
// unstretched. Scene data names a sprite by content path: "sprites/hud.json#ButtonRound" (one
// sprite of an atlas file, see docs/ui-formats.md) or "sprites/logo.png" (a whole image).
#include <memory>
#include <string>

#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector4.h"

namespace engine {

class Texture;

class Sprite {
public:
    std::string name;
    std::shared_ptr<Texture> texture;
    Rect rect;                 // px in the texture, origin at its bottom-left corner
    Vector4 border;            // px kept unstretched when sliced: left (x), bottom (y), right (z), top (w)
    Vector2 pivot{0.5f, 0.5f}; // 0..1 of rect

    // 0..1 texture coordinates of rect.
    Rect uvRect() const;
    bool hasBorder() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }

    // The whole texture as one sprite (a scope overlay, a generated image).
    static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> texture, std::string name = "");
};

}  // namespace engine

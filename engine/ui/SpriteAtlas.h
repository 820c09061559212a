#pragma once
// One atlas texture cut into named sprites, read from a JSON file (docs/ui-formats.md):
//   {"texture": "sprites/hud.png",
//    "sprites": {"ButtonRound": {"rect": [0, 0, 128, 128], "border": [32, 32, 32, 32]}}}
// Loaded through Assets by content path, like every asset; Sprite loads through it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Sprite.h"

namespace engine {

class SpriteAtlas {
public:
    std::string path;  // content path of the atlas file
    std::shared_ptr<Texture> texture;
    std::vector<std::shared_ptr<Sprite>> sprites;

    // Null when there is none by that name.
    std::shared_ptr<Sprite> Find(std::string_view spriteName) const;

    // Builds an atlas from the file's text; texture paths load through Assets. Null with the
    // reason (file and key named) in error.
    static std::shared_ptr<SpriteAtlas> Parse(std::string_view jsonText, const std::string& path, std::string& error);
};

}  // namespace engine

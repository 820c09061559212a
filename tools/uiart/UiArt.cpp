/*
 * Builds each atlas's sprite list by running Add steps over one vector; AddBars serves both,
 * switched by its flag.
 */
#include "tools/uiart/UiArt.h"

namespace tools {

std::vector<SpriteArt> UiArt::HudSprites() {
    std::vector<SpriteArt> out;
    AddButtons(out);
    AddAimAndStick(out);
    AddBars(out, false);
    return out;
}

std::vector<SpriteArt> UiArt::MenuSprites() {
    std::vector<SpriteArt> out;
    AddPanels(out);
    AddBars(out, true);
    AddBadges(out);
    AddLogo(out);
    return out;
}

}  // namespace tools

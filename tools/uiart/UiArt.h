#pragma once
// The catalogue of generated interface sprites, one list per atlas:
//   sprites/hud   - touch buttons, joystick, crosshair, scope overlay, health bar, objective pointer
//   sprites/menu  - panels, menu button, logo, coin, lock badge, loading bar
// Every sprite is built from distance-field shapes at its design size (canvas units of the
// 1920x1080 reference), so the lists come out the same, byte for byte, on every run.
#include <vector>

#include "tools/uiart/SpriteArt.h"

namespace tools {

class UiArt {
public:
    static std::vector<SpriteArt> HudSprites();
    static std::vector<SpriteArt> MenuSprites();

private:
    static void AddButtons(std::vector<SpriteArt>& out);
    static void AddAimAndStick(std::vector<SpriteArt>& out);
    static void AddBars(std::vector<SpriteArt>& out, bool menu);
    static void AddPanels(std::vector<SpriteArt>& out);
    static void AddBadges(std::vector<SpriteArt>& out);
    static void AddLogo(std::vector<SpriteArt>& out);
};

}  // namespace tools

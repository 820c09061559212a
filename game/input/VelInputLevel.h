#pragma once
// What the gathering reads each frame from the level manager and its player character. The
// level manager (game/mission) and the player (game/player) build on this folder, so they hand
// these values over through VelInputSystem's level hooks instead of this folder naming their
// classes; the input library then builds, links and tests on its own.
struct VelInputLevel {
    bool IsMobile = false;             // touch source for fire, aim and the look axes
    bool HasPlayer = false;            // the level manager has a player character
    bool ToPickupWeapon = false;       // the player's flags behind the button visibility step
    bool IsArmed = false;
    bool EnabledPunchAttacks = false;
    bool IsDriving = false;
    bool ToEnterVehicle = false;
};

#pragma once
// The main menu's shop. Two of its class-wide fields link the menu and the level across scene
// loads: the character the player picked (the level activates it) and whether the menu reopens
// on its level page when the player leaves a level for it. The shop itself joins the class
// with the menu scenes.
#include "engine/scene/SceneModule.h"

class MenuHolder : public engine::Component {
public:
    static inline int playrConter = 0;  // selected character index; 0 at menu start
    static inline int isFromNext = 0;   // 1: open the menu on its level page instead of the first
};

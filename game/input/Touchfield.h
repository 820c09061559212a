#pragma once
// A look field: turns the drag of the touch that pressed it into per-frame pointer movement.
// The full-screen field sits on the object "Touch"; a second one shares the fire button's object
// "ShotButton" so a thumb resting on fire can also turn the view.
#include "engine/core/Vector2.h"
#include "engine/scene/SceneModule.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerUpHandler.h"

class Touchfield : public engine::Component, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
public:
    // Run-time state (TouchDistance is read by VelInputSystem).
    engine::Vector2 TouchDistance{0, 0};  // px moved since the previous frame; zero while not pressed
    engine::Vector2 PointerOld{0, 0};     // px, pointer position at the previous frame (or the press)
    int PointerId = 0;                    // finger id of the touch that pressed (-1: the mouse)
    bool Pressed = false;                 // a pointer is holding the field

    void OnPointerDown(const engine::PointerEventData& eventData) override;
    void OnPointerUp(const engine::PointerEventData& eventData) override;
    void Update() override;
    // A field hidden while held stops reporting movement at once (its Update no longer runs).
    void OnDisable() override;
};

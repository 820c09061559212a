#pragma once
// Delivers pointers to the user interface, once per frame in phase 1 (after the input step,
// before any component's Start or Update). Each pointer - every touch by finger id and the left
// mouse button as pointer -1 - is hit-tested against the raycast targets from the top: the press
// goes to the topmost target's nearest object that handles presses; drags and the release go to
// the objects that took the press, wherever the pointer is by then; a click follows when the
// pointer is lifted over the object it pressed. Pointers are independent: two thumbs on two
// controls each keep their own press.
//
// A pressed object that is deactivated (or whose handler is disabled) while held is told it was
// released, with eventData.canceled set, at the next dispatch; so is one whose pointer vanishes.
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/scene/EngineSystem.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/PointerSource.h"
#include "engine/ui/RaycastResult.h"

namespace engine {

class Component;
class GameObject;

class EventSystem final : public EngineSystem {
public:
    float pixelDragThreshold = 10.0f;  // px a press must travel before drags start

    static EventSystem& Get();
    // Puts the event system into the frame loop (the ui module does this at start; tests too).
    static void Install();
    static void Uninstall();

    // Where pointers come from; null = the input module (touches, then the mouse unless the
    // mouse already acts as a touch).
    void SetPointerSource(PointerSource* source) { source_ = source; }

    // Every raycast target under a screen point, topmost first: screen canvases above world
    // canvases, higher sortingOrder first, later in the hierarchy first.
    static void RaycastAll(const Vector2& screenPoint, std::vector<RaycastResult>& out);
    // The pointer (held or not) is over a raycast target now.
    bool IsPointerOverGameObject(int pointerId) const;
    // The object that took this pointer's press, or null.
    GameObject* pressedObject(int pointerId) const;
    // Pointers that are down now.
    int pressedPointerCount() const;

    // One dispatch pass (the frame's phase 1 calls it).
    void Process();
    // Forgets every pointer without telling anyone (scene unload, tests).
    void Reset();

    const char* SystemName() const override { return "ui.events"; }
    int Priority() const override;
    void PlatformEvents() override { Process(); }
    void SceneUnloading(Scene&) override { Reset(); }

private:
    struct Pointer {
        int id = -1;
        Vector2 position;
        Vector2 delta;
        Vector2 pressPosition;
        bool down = false;           // between its press and its release
        bool dragging = false;
        bool eligibleForClick = false;
        bool needsThreshold = true;
        bool seen = false;           // in this frame's pointer list
        Ref<GameObject> press;
        std::vector<Ref<Component>> pressHandlers;  // components of press that took it
        Ref<GameObject> drag;
        std::vector<Ref<Component>> dragHandlers;
        Ref<GameObject> currentRaycast;
        Ref<Component> pressCamera;  // the pressed canvas's camera (world canvases)
    };

    Pointer* find(int id);
    PointerEventData eventData(const Pointer& p) const;
    void press(Pointer& p);
    void moveAndDrag(Pointer& p);
    void release(Pointer& p, bool canceled);
    void releaseDeactivated(Pointer& p);
    void clearPress(Pointer& p);

    std::vector<Pointer> pointers_;
    std::vector<PointerState> frame_;
    std::vector<RaycastResult> hits_;
    PointerSource* source_ = nullptr;
};

}  // namespace engine

#pragma once
// A control that runs its click handlers when a pointer that pressed it is lifted over it.
// onClick is a scene event list (scene data binds operations; code may add listeners or fire
// it with onClick.Invoke(), which runs every handler whether or not the button is interactable).
#include "engine/scene/SceneEvent.h"
#include "engine/ui/IPointerClickHandler.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
public:
    SceneEvent onClick;

    // A click from code: the handlers run when the button is interactable.
    void Press();
    void OnPointerClick(const PointerEventData& eventData) override;
};

}  // namespace engine

#pragma once
// Implemented by components that follow a pointer while it is held and moving. Drags go to the
// object that took the drag at the press, even after the pointer has left it.
#include "engine/ui/PointerEventData.h"

namespace engine {

class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& eventData) = 0;
    // False: drag events start with the first movement instead of after the drag threshold
    // (sliders and sticks want every pixel).
    virtual bool UseDragThreshold() const { return true; }
};

}  // namespace engine

#pragma once
// Implemented by components that want to know when a pointer that pressed it is lifted, wherever it is now; also when the object is deactivated while pressed (eventData.canceled).
#include "engine/ui/PointerEventData.h"

namespace engine {

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& eventData) = 0;
};

}  // namespace engine

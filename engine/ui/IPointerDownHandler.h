#pragma once
// Implemented by components that want to know when a pointer goes down on it (the topmost raycast target under the pointer, or the nearest parent that handles presses).
#include "engine/ui/PointerEventData.h"

namespace engine {

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& eventData) = 0;
};

}  // namespace engine

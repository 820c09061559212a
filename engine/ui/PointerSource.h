#pragma once
// Where the event system gets its pointers each frame. The default source reads the input
// module (every touch by finger id, and the left mouse button as pointer -1); tests and tools
// may install their own.
#include <vector>

#include "engine/ui/PointerState.h"

namespace engine {

class PointerSource {
public:
    virtual ~PointerSource() = default;
    // Replaces out with this frame's pointers.
    virtual void Read(std::vector<PointerState>& out) = 0;
};

}  // namespace engine

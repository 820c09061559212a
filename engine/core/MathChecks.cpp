#include <string>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"

namespace engine::detail {

float& MathIndexOutOfRange(const char* typeName, int index, int count) {
    Diag::Error(std::string(typeName) + ": component index " + std::to_string(index) + " out of range 0.." +
                std::to_string(count - 1));
    // One per thread, cleared on every bad access: a write through the returned reference lands
    // here instead of in memory next to the vector, and a read sees 0.
    thread_local float scratch = 0.0f;
    scratch = 0.0f;
    return scratch;
}

}  // namespace engine::detail

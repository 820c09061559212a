#pragma once
// The integer id of a parameter or state name: callers that set a parameter every frame can hash
// its name once.
#include <string_view>

#include "engine/core/NameHash.h"

namespace engine {

constexpr int AnimatorStringToHash(std::string_view name) { return NameHash(name); }

}  // namespace engine

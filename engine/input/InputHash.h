#pragma once
// The integer id of a button or axis name: code that asks for the same input every frame hashes
// its name once and asks by id.
#include <string_view>

#include "engine/core/NameHash.h"

namespace engine {

constexpr int InputStringToHash(std::string_view name) { return NameHash(name); }

}  // namespace engine

#pragma once
// The integer id of a parameter or state name (FNV-1a, 32 bits): callers that set a parameter
// every frame can hash its name once.
#include <cstdint>
#include <string_view>

namespace engine {

constexpr int AnimatorStringToHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

}  // namespace engine

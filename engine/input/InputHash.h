#pragma once
// The integer id of a button or axis name (FNV-1a, 32 bits): code that asks for the same input
// every frame hashes its name once and asks by id.
#include <cstdint>
#include <string_view>

namespace engine {

constexpr int InputStringToHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

}  // namespace engine

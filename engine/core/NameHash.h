#pragma once
// The integer id of a name (FNV-1a, 32 bits): code that asks for the same input, parameter or
// state every frame hashes its name once and asks by id. One function, so an id made for one
// system can never silently differ from the same name's id in another.
#include <cstdint>
#include <string_view>

namespace engine {

constexpr int NameHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

}  // namespace engine

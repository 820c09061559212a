#pragma once
// A 32-bit set of physics layers by bit number. Scene data gives it as a number or as a list of
// layer names from the project's layer table.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

struct LayerMask {
    uint32_t value = 0;  // bit n set = layer n included

    constexpr LayerMask() = default;
    constexpr explicit LayerMask(uint32_t bits) : value(bits) {}

    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < 32 && (value & (1u << layer)) != 0;
    }
    friend constexpr bool operator==(LayerMask a, LayerMask b) { return a.value == b.value; }

    static constexpr LayerMask Everything() { return LayerMask(0xFFFFFFFFu); }
    static constexpr LayerMask Nothing() { return LayerMask(0); }
    // Unknown names are skipped with a diagnostic.
    static LayerMask GetMask(std::initializer_list<std::string_view> layerNames);
    // -1 when no layer has that name.
    static int NameToLayer(std::string_view layerName);
    static std::string LayerToName(int layer);
};

}  // namespace engine

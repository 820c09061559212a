#pragma once
// One counter for meshes, textures and materials and their edits, so a GPU cache keyed on an
// id never confuses a new resource with a freed one that had the same address.
#include <atomic>
#include <cstdint>

namespace engine {

class ResourceId {
public:
    static uint64_t Next() {
        static std::atomic<uint64_t> counter{1};
        return counter.fetch_add(1, std::memory_order_relaxed);
    }
};

}  // namespace engine

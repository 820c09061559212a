#pragma once
// A baked navigation mesh: tiles of polygons, ready to be made current with
// NavMesh::AddNavMeshData. Opaque: the polygon data stays in the backend.
#include <cstdint>
#include <memory>

#include "engine/core/Vector3.h"
#include "engine/navigation/NavMeshBuildSettings.h"

namespace engine {

class NavMeshData {
public:
    NavMeshData();
    ~NavMeshData();
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    uint64_t hash() const;            // geometry + settings hash it was baked from
    bool loadedFromCache() const;     // true when read from the cache instead of baked
    double buildMilliseconds() const; // ms spent baking or loading
    int tileCount() const;            // tiles holding polygons
    int polygonCount() const;
    Vector3 boundsMin() const;        // m, world bounds of the baked geometry
    Vector3 boundsMax() const;
    const NavMeshBuildSettings& settings() const;

    // Backend only.
    struct Impl;
    Impl& impl() { return *impl_; }
    const Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine

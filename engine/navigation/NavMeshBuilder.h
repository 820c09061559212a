#pragma once
// Collects level geometry and bakes it into a navigation mesh. A bake is cached on disk under
// a hash of every source and every setting, so loading the same level again skips the bake.
//
//   NavMeshBuilder b;
//   b.settings = NavMeshBuildSettings::LoadFromContent();
//   b.AddBox(ground, Quaternion::identity(), {200, 1, 200});
//   b.AddBox(house, Quaternion::identity(), {10, 8, 10}, 1, false);  // roof not walked on
//   NavMesh::AddNavMeshData(b.Bake());
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Matrix4x4.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/navigation/NavMeshBuildSettings.h"
#include "engine/navigation/NavMeshBuildSource.h"

namespace engine {

class NavMeshData;

class NavMeshBuilder {
public:
    NavMeshBuildSettings settings;  // agent size and voxel resolution of the bake
    std::string name = "navmesh";   // names the bake in diagnostics and in the cache file name

    // A triangle soup in local space, placed by localToWorld. Indices out of range, a count that
    // is not a multiple of three or non-finite vertices refuse the whole soup with a diagnostic.
    bool AddTriangles(const std::vector<Vector3>& vertices, const std::vector<int>& indices,
                      const Matrix4x4& localToWorld, int area = 1, bool walkable = true);
    bool AddTriangles(const std::vector<Vector3>& vertices, const std::vector<int>& indices, int area = 1,
                      bool walkable = true);
    // A closed, oriented box: centre (m, world), rotation, full size (m).
    bool AddBox(const Vector3& center, const Quaternion& rotation, const Vector3& size, int area = 1,
                bool walkable = true);
    void Clear() { sources_.clear(); }
    const std::vector<NavMeshBuildSource>& sources() const { return sources_; }

    // Hash of the sources and settings; the cache key.
    uint64_t Hash() const;

    // Loads the cached bake for Hash() from cacheDir or bakes (and stores it there). An empty
    // cacheDir bakes without the cache. Null (with one diagnostic) when nothing walkable results.
    std::shared_ptr<NavMeshData> Bake(const std::string& cacheDir) const;
    std::shared_ptr<NavMeshData> Bake() const { return Bake(DefaultCacheDir()); }

    // The app's option "navmesh-cache" when given, else <build content dir>/navmesh-cache when the
    // build's content folder exists, else <temp>/brawler-navmesh-cache.
    static std::string DefaultCacheDir();

private:
    static uint64_t HashOf(const NavMeshBuildSettings& s, const std::vector<NavMeshBuildSource>& sources);
    bool CheckArea(int area, const char* what) const;
    std::vector<NavMeshBuildSource> sources_;
};

}  // namespace engine

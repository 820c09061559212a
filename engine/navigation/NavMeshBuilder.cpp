/*
 * Collects triangle soups and boxes as world-space sources, then bakes them into navigation mesh
 * data or loads an earlier bake with the same key. The add methods check their input before
 * touching the shared source list, so a refused piece leaves it unchanged. Baking validates a copy
 * of the settings, hashes that copy with the sources, tries the cache file for that hash, and runs
 * the Recast backend only if loading fails. A fresh bake is then written back to the cache.
 * Sources must be added before baking, and they stay in the list afterwards until cleared.
 */
#include "engine/navigation/NavMeshBuilder.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/navigation/backend/NavMeshCache.h"
#include "engine/navigation/backend/NavMeshDataImpl.h"
#include "engine/navigation/backend/RecastBaker.h"
#include "engine/scene/Application.h"
#include "engine/scene/Content.h"

namespace engine {
namespace {

// Bumped whenever the baking pipeline changes what it produces from the same input.
constexpr uint32_t kBakeFormat = 1;

// Running 64-bit hash that mixes in one byte at a time, so the order of the calls counts as well
// as their data.
class Hasher {
public:
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h_ ^= b[i];
            h_ *= 1099511628211ull;
        }
    }
    // Hashes the raw object bytes, so T must be a plain type without padding or pointers. Its
    // width counts too: a size_t adds 8 bytes on a 64-bit build and 4 on a 32-bit one.
    template <class T>
    void Value(const T& v) {
        Bytes(&v, sizeof(T));
    }
    void Vec(const Vector3& v) {
        // -0 and +0 bake the same; hash them the same.
        const float f[3] = {v.x == 0 ? 0.0f : v.x, v.y == 0 ? 0.0f : v.y, v.z == 0 ? 0.0f : v.z};
        Bytes(f, sizeof(f));
    }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 1469598103934665603ull;
};

}  // namespace

bool NavMeshBuilder::CheckArea(int area, const char* what) const {
    if (area >= 1 && area <= 16) return true;
    Diag::Error("NavMeshBuilder '" + name + "': " + what + " has area " + std::to_string(area) +
                ", outside 1..16; the source is skipped");
    return false;
}

bool NavMeshBuilder::AddTriangles(const std::vector<Vector3>& vertices, const std::vector<int>& indices,
                                  const Matrix4x4& localToWorld, int area, bool walkable) {
    if (!CheckArea(area, "a triangle soup")) return false;
    if (indices.size() % 3 != 0) {
        Diag::Error("NavMeshBuilder '" + name + "': a triangle soup has " + std::to_string(indices.size()) +
                    " indices, not a multiple of 3; the soup is skipped");
        return false;
    }
    for (int i : indices) {
        if (i < 0 || static_cast<size_t>(i) >= vertices.size()) {
            Diag::Error("NavMeshBuilder '" + name + "': a triangle soup has index " + std::to_string(i) + " but " +
                        std::to_string(vertices.size()) + " vertices; the soup is skipped");
            return false;
        }
    }
    NavMeshBuildSource src;
    src.shape = NavMeshSourceShape::Triangles;
    src.area = area;
    src.walkable = walkable;
    src.vertices.reserve(vertices.size());
    for (const Vector3& v : vertices) {
        Vector3 w = localToWorld.MultiplyPoint3x4(v);
        if (!w.IsFinite()) {
            Diag::Error("NavMeshBuilder '" + name + "': a triangle soup has a non-finite vertex; the soup is skipped");
            return false;
        }
        src.vertices.push_back(w);
    }
    src.indices = indices;
    // An empty soup counts as success but adds no source, so it doesn't alter the hash.
    if (src.indices.empty()) return true;
    sources_.push_back(std::move(src));
    return true;
}

bool NavMeshBuilder::AddTriangles(const std::vector<Vector3>& vertices, const std::vector<int>& indices, int area,
                                  bool walkable) {
    return AddTriangles(vertices, indices, Matrix4x4::identity(), area, walkable);
}

bool NavMeshBuilder::AddBox(const Vector3& center, const Quaternion& rotation, const Vector3& size, int area,
                            bool walkable) {
    if (!CheckArea(area, "a box")) return false;
    if (!center.IsFinite() || !size.IsFinite() || !(size.x > 0 && size.y > 0 && size.z > 0)) {
        Diag::Error("NavMeshBuilder '" + name + "': a box needs a finite centre and a positive size; the box is skipped");
        return false;
    }
    const Quaternion q = rotation.Normalized();
    NavMeshBuildSource src;
    src.shape = NavMeshSourceShape::Box;
    src.area = area;
    src.walkable = walkable;
    src.boxCenter = center;
    src.boxAxes[0] = q * Vector3::right();
    src.boxAxes[1] = q * Vector3::up();
    src.boxAxes[2] = q * Vector3::forward();
    src.boxHalfExtents = size * 0.5f;
    // Bits 0, 1 and 2 of i pick the positive side on the box's x, y and z axes: corner 5 (binary
    // 101) lies at +x, -y, +z. kFaces relies on this numbering.
    for (int i = 0; i < 8; ++i) {
        const float sx = (i & 1) ? 1.0f : -1.0f;
        const float sy = (i & 2) ? 1.0f : -1.0f;
        const float sz = (i & 4) ? 1.0f : -1.0f;
        src.vertices.push_back(center + src.boxAxes[0] * (sx * src.boxHalfExtents.x) +
                               src.boxAxes[1] * (sy * src.boxHalfExtents.y) +
                               src.boxAxes[2] * (sz * src.boxHalfExtents.z));
    }
    // Six faces as corner-bit quads; each triangle is wound to face away from the centre.
    static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                         {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    // Neighbouring corners in a kFaces row differ in one bit, so each row walks round its face and
    // the f[0]-f[2] diagonal splits it into two triangles.
    for (const auto& f : kFaces) {
        const int tris[2][3] = {{f[0], f[1], f[2]}, {f[0], f[2], f[3]}};
        for (const auto& t : tris) {
            int a = t[0];
            int b = t[1];
            int c = t[2];
            // With the engine's winding, n points out of the triangle's front, while out runs from
            // the box centre to the triangle's middle. For an unrotated box of half size 1,
            // corners 2, 3, 7 on the top face give n = (0, -4, 0) and out = (1/3, 1, -1/3). The
            // dot product is -4, so b and c swap and the triangle is stored as 2, 7, 3.
            const Vector3 n = Vector3::Cross(src.vertices[b] - src.vertices[a], src.vertices[c] - src.vertices[a]);
            const Vector3 out = (src.vertices[a] + src.vertices[b] + src.vertices[c]) / 3.0f - center;
            if (Vector3::Dot(n, out) < 0) std::swap(b, c);
            src.indices.insert(src.indices.end(), {a, b, c});
        }
    }
    sources_.push_back(std::move(src));
    return true;
}

// Uses the settings as they stand, so it equals the key in Bake when Validate has nothing to
// correct.
uint64_t NavMeshBuilder::Hash() const { return HashOf(settings, sources_); }

// Each list's length goes in ahead of its elements, so data can't slide from one list into the
// next and give the same bytes. A box's centre, axes and half extents aren't hashed separately;
// its corners follow from them. Sources are hashed in the order added, so reordering them gives
// another key.
uint64_t NavMeshBuilder::HashOf(const NavMeshBuildSettings& s, const std::vector<NavMeshBuildSource>& sources) {
    Hasher h;
    h.Value(kBakeFormat);
    // A new setting that affects the bake has to be added here by hand, or a changed value would
    // find the old cached result.
    for (float f : {s.agentRadius, s.agentHeight, s.agentClimb, s.agentSlope, s.cellSize, s.cellHeight,
                    s.minRegionArea, s.mergeRegionArea, s.maxEdgeLength, s.maxSimplificationError,
                    s.detailSampleDistance, s.detailSampleMaxError})
        h.Value(f);
    h.Value(s.tileSize);
    h.Value(sources.size());
    for (const NavMeshBuildSource& src : sources) {
        h.Value(static_cast<int>(src.shape));
        h.Value(src.area);
        h.Value(src.walkable);
        h.Value(src.vertices.size());
        for (const Vector3& v : src.vertices) h.Vec(v);
        h.Value(src.indices.size());
        h.Bytes(src.indices.data(), src.indices.size() * sizeof(int));
    }
    return h.value();
}

std::string NavMeshBuilder::DefaultCacheDir() {
    const auto& options = Application::config().options;
    if (auto it = options.find("navmesh-cache"); it != options.end() && !it->second.empty()) return it->second;
    std::error_code ec;
    // With two roots the first is the build's generated content folder, a place we may write.
    const auto& roots = Content::Roots();
    if (roots.size() >= 2 && std::filesystem::is_directory(roots.front(), ec))
        return (std::filesystem::path(roots.front()) / "navmesh-cache").string();
    // On error temp_directory_path returns an empty path, which leaves just the relative folder
    // name.
    return (std::filesystem::temp_directory_path(ec) / "brawler-navmesh-cache").string();
}

std::shared_ptr<NavMeshData> NavMeshBuilder::Bake(const std::string& cacheDir) const {
    const auto t0 = std::chrono::steady_clock::now();
    NavMeshBuildSettings checked = settings;
    checked.Validate("NavMeshBuilder '" + name + "' settings");
    // The key is what is actually baked, so a corrected setting shares the corrected bake.
    const uint64_t hash = HashOf(checked, sources_);

    auto data = std::make_shared<NavMeshData>();
    NavMeshData::Impl& impl = data->impl();
    impl.settings = checked;
    std::string file;
    if (!cacheDir.empty()) {
        file = navbackend::NavMeshCache::FileFor(cacheDir, name, hash);
        std::string problem;
        if (navbackend::NavMeshCache::Load(file, hash, impl, problem)) {
            impl.fromCache = true;
            impl.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            return data;
        }
        // A failed load that leaves problem empty goes on to baking without a warning.
        if (!problem.empty())
            Diag::Warning("NavMeshBuilder '" + name + "': cache file '" + file + "' " + problem + "; baking again");
    }

    std::string error;
    if (!navbackend::BakeWithRecast(sources_, checked, impl, error)) {
        Diag::Error("NavMeshBuilder '" + name + "': bake failed: " + error);
        return nullptr;
    }
    // Save receives impl but not the hash, so these fields have to be set before it; the time
    // therefore leaves out writing the file.
    impl.hash = hash;
    impl.fromCache = false;
    impl.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (!file.empty()) {
        std::string problem;
        // A failed write is only a warning, and the finished bake is still returned.
        if (!navbackend::NavMeshCache::Save(file, impl, problem))
            Diag::Warning("NavMeshBuilder '" + name + "': cache not written: " + problem);
    }
    return data;
}

}  // namespace engine

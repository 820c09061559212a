#pragma once
// The on-disk cache of baked navigation meshes: one file per geometry-and-settings hash. A file
// that is truncated, altered or of another format version is treated as absent.
#include <cstdint>
#include <string>

#include "engine/navigation/backend/NavMeshDataImpl.h"

namespace engine::navbackend {

class NavMeshCache {
public:
    static std::string FileFor(const std::string& cacheDir, const std::string& name, uint64_t hash);
    // True when the file exists, is intact and was written for this hash; fills out's layout
    // and tiles. problem tells why an existing file was refused ("" when simply absent).
    static bool Load(const std::string& file, uint64_t hash, NavMeshData::Impl& out, std::string& problem);
    // Writes through a temporary file and a rename, so a crash never leaves half a cache file.
    static bool Save(const std::string& file, const NavMeshData::Impl& data, std::string& problem);
};

}  // namespace engine::navbackend

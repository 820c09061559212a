/*
 * Joins two meshes by concatenating their vertex streams and shifting the second one's indices.
 */
#include "tools/meshkit/TriMesh.h"

namespace meshkit {

void TriMesh::Append(const TriMesh& other) {
    // Must be read before the positions grow: with 10 vertices already here, the other mesh's
    // index 2 becomes 12.
    const uint32_t base = static_cast<uint32_t>(positions.size());
    positions.insert(positions.end(), other.positions.begin(), other.positions.end());
    normals.insert(normals.end(), other.normals.begin(), other.normals.end());
    colors.insert(colors.end(), other.colors.begin(), other.colors.end());
    owners.insert(owners.end(), other.owners.begin(), other.owners.end());
    skin.insert(skin.end(), other.skin.begin(), other.skin.end());
    for (uint32_t i : other.indices) indices.push_back(base + i);
}

}  // namespace meshkit

#include "engine/render/Mesh.h"

#include <meshoptimizer.h>

#include "engine/render/ResourceId.h"

namespace engine {

Mesh::Mesh() : id_(ResourceId::Next()), version_(ResourceId::Next()) {}

void Mesh::MarkModified() { version_ = ResourceId::Next(); }

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        bounds_ = Bounds();
    } else {
        Vector3 mn = vertices[0], mx = vertices[0];
        for (const Vector3& v : vertices) {
            mn = Vector3::Min(mn, v);
            mx = Vector3::Max(mx, v);
        }
        bounds_.SetMinMax(mn, mx);
    }
    MarkModified();
}

void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vector3::zero());
    for (const auto& tris : submeshes) {
        for (size_t i = 0; i + 2 < tris.size(); i += 3) {
            uint32_t a = tris[i], b = tris[i + 1], c = tris[i + 2];
            if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
            // Left-handed world, clockwise front faces seen from outside: Cross(b - a, c - a)
            // points outward.
            Vector3 n = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
            normals[a] += n;
            normals[b] += n;
            normals[c] += n;
        }
    }
    for (Vector3& n : normals) n = n.sqrMagnitude() > 0.0f ? n.normalized() : Vector3::up();
    MarkModified();
}

size_t Mesh::triangleCount() const {
    size_t n = 0;
    for (const auto& s : submeshes) n += s.size() / 3;
    return n;
}

size_t Mesh::triangleCount(int submesh) const {
    if (submesh < 0 || submesh >= subMeshCount()) return 0;
    return submeshes[static_cast<size_t>(submesh)].size() / 3;
}

bool Mesh::Validate(std::string& error) const {
    size_t n = vertices.size();
    auto stream = [&](const char* what, size_t size) {
        if (size != 0 && size != n) {
            error = std::string(what) + " has " + std::to_string(size) + " entries for " + std::to_string(n) +
                    " vertices";
            return false;
        }
        return true;
    };
    if (!stream("normals", normals.size()) || !stream("uvs", uv.size()) || !stream("colors", colors.size()) ||
        !stream("boneWeights", boneWeights.size()))
        return false;
    for (size_t s = 0; s < submeshes.size(); ++s) {
        const auto& tris = submeshes[s];
        if (tris.size() % 3 != 0) {
            error = "submesh " + std::to_string(s) + " has " + std::to_string(tris.size()) +
                    " indices, not a multiple of 3";
            return false;
        }
        for (uint32_t idx : tris)
            if (idx >= n) {
                error = "submesh " + std::to_string(s) + " index " + std::to_string(idx) + " is past the " +
                        std::to_string(n) + " vertices";
                return false;
            }
    }
    for (size_t v = 0; v < boneWeights.size(); ++v)
        for (int k = 0; k < 4; ++k)
            if (boneWeights[v].weight[static_cast<size_t>(k)] > 0.0f &&
                boneWeights[v].boneIndex[static_cast<size_t>(k)] >= bindposes.size()) {
                error = "vertex " + std::to_string(v) + " names bone " +
                        std::to_string(boneWeights[v].boneIndex[static_cast<size_t>(k)]) + " but there are " +
                        std::to_string(bindposes.size()) + " bind poses";
                return false;
            }
    return true;
}

void Mesh::OptimizeIndexOrder() {
    for (auto& tris : submeshes) {
        if (tris.size() < 3) continue;
        std::vector<uint32_t> out(tris.size());
        meshopt_optimizeVertexCache(out.data(), tris.data(), tris.size(), vertices.size());
        tris.swap(out);
    }
    MarkModified();
}

}  // namespace engine

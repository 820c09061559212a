/*
 * Computes what follows from a mesh's public streams: bounds, normals, coarser levels and a
 * cache-friendly index order, each ending with a new version so that copies keyed on it are
 * refreshed. All levels and submeshes index the same vertices, so changing the vertex count or
 * order means rebuilding every index list. Generate the levels before OptimizeIndexOrder, or the
 * new lists keep the simplifier's order. Validate only checks; it repairs nothing.
 */
#include "engine/render/Mesh.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <cmath>

#include "engine/render/ResourceId.h"

namespace engine {

Mesh::Mesh() : id_(ResourceId::Next()), version_(ResourceId::Next()) {}

// Takes a new number from the shared id source instead of adding one, so an edited mesh cannot
// arrive at a version another mesh already has.
void Mesh::MarkModified() { version_ = ResourceId::Next(); }

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        bounds_ = Bounds();
    } else {
        // Starting from the first vertex rather than zero keeps the origin out of the box when the
        // mesh lies away from it.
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
        // The i + 2 test leaves out an incomplete triangle at the end of a list.
        for (size_t i = 0; i + 2 < tris.size(); i += 3) {
            uint32_t a = tris[i], b = tris[i + 1], c = tris[i + 2];
            if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
            // Left-handed world, clockwise front faces seen from outside: Cross(b - a, c - a)
            // points outward.
            Vector3 n = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
            // The cross product is left unnormalised because its length is twice the triangle's
            // area, which gives the weighting: a right triangle with legs of 2 adds a vector of
            // length 4, one with legs of 1 adds length 1.
            normals[a] += n;
            normals[b] += n;
            normals[c] += n;
        }
    }
    // A vertex used by no triangle, or only by degenerate ones, has a zero sum with no direction,
    // so it gets the up vector.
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

int Mesh::LodFor(float distance) const {
    int lod = 0;
    // The last level reached wins, which relies on increasing distances. With levels at 20 and 50,
    // a distance of 10 gives 0, exactly 20 gives 1 and 60 gives 2.
    for (size_t k = 0; k < lods.size(); ++k)
        if (distance >= lods[k].distance) lod = static_cast<int>(k) + 1;
    return lod;
}

// A level out of range, or one without this submesh, falls back to the base list; a bad submesh
// gives an empty list. The result refers to the mesh's own storage, so do not hold it across edits
// to the lists.
const std::vector<uint32_t>& Mesh::indices(int lod, int submesh) const {
    if (lod > 0 && static_cast<size_t>(lod) <= lods.size()) {
        const auto& subs = lods[static_cast<size_t>(lod - 1)].submeshes;
        if (submesh >= 0 && static_cast<size_t>(submesh) < subs.size()) return subs[static_cast<size_t>(submesh)];
    }
    // Static, so that the returned reference stays valid after the call.
    static const std::vector<uint32_t> none;
    if (submesh < 0 || submesh >= subMeshCount()) return none;
    return submeshes[static_cast<size_t>(submesh)];
}

size_t Mesh::triangleCount(int lod, int submesh) const { return indices(lod, submesh).size() / 3; }

void Mesh::GenerateLods(const std::vector<MeshLodSpec>& levels) {
    lods.clear();
    if (vertices.empty()) return;
    // Holds the triangle count of the last level accepted, starting with the base mesh.
    size_t before = triangleCount();
    for (const MeshLodSpec& spec : levels) {
        MeshLod lod;
        lod.distance = spec.distance;
        lod.castShadows = spec.castShadows;
        size_t kept = 0;
        // Each level is simplified from the base lists, not from the level before, so errors do
        // not add up from level to level.
        for (const auto& tris : submeshes) {
            std::vector<uint32_t> out(tris.size());
            // Whole triangles are counted before multiplying by 3, so the target is a multiple of
            // 3: 1001 triangles at 0.25 give 250, or 750 indices.
            size_t target = static_cast<size_t>(static_cast<double>(tris.size() / 3) * std::clamp(spec.triangleRatio, 0.0f, 1.0f)) * 3;
            // The error cap is loose (a tenth of the mesh) on purpose: far levels are meant to
            // reach their budget, and the distance hides what moves.
            size_t n = tris.size() < 3 ? 0
                                       : meshopt_simplify(out.data(), tris.data(), tris.size(), &vertices[0].x,
                                                          vertices.size(), sizeof(Vector3), std::max<size_t>(target, 3),
                                                          0.1f, meshopt_SimplifyLockBorder, nullptr);
            // The simplifier may stop above or below its target, so the list is cut to the count
            // it returned.
            out.resize(n);
            kept += n / 3;
            // Empty lists are added too, so that submesh numbers match those of the base mesh.
            lod.submeshes.push_back(std::move(out));
        }
        // After a level of 400 triangles the next must have at most 360. A level left out takes
        // its distance with it, so the finer level before it stays in use for longer.
        if (kept == 0 || static_cast<double>(kept) > 0.9 * static_cast<double>(before)) continue;
        before = kept;
        lods.push_back(std::move(lod));
    }
    MarkModified();
}

bool Mesh::Validate(std::string& error) const {
    size_t n = vertices.size();
    // An empty stream counts as absent and passes; any other must match the vertex count exactly.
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
    float lastDistance = 0.0f;
    for (size_t l = 0; l < lods.size(); ++l) {
        const MeshLod& lod = lods[l];
        std::string at = "lods[" + std::to_string(l) + "]";
        if (lod.submeshes.size() != submeshes.size()) {
            error = at + " has " + std::to_string(lod.submeshes.size()) + " submeshes for " +
                    std::to_string(submeshes.size());
            return false;
        }
        // Distances must rise strictly from above 0, as LodFor expects. The finite test is needed
        // because a NaN would pass the comparison.
        if (!std::isfinite(lod.distance) || lod.distance <= lastDistance) {
            error = at + " distance " + std::to_string(lod.distance) + " m must be above the level before (" +
                    std::to_string(lastDistance) + " m)";
            return false;
        }
        lastDistance = lod.distance;
        for (size_t s = 0; s < lod.submeshes.size(); ++s) {
            const auto& tris = lod.submeshes[s];
            if (tris.size() % 3 != 0) {
                error = at + " submesh " + std::to_string(s) + " has " + std::to_string(tris.size()) +
                        " indices, not a multiple of 3";
                return false;
            }
            for (uint32_t idx : tris)
                if (idx >= n) {
                    error = at + " submesh " + std::to_string(s) + " index " + std::to_string(idx) +
                            " is past the " + std::to_string(n) + " vertices";
                    return false;
                }
        }
    }
    // Only influences with a positive weight are checked, so unused slots may hold any bone index.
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
    auto optimise = [&](std::vector<std::vector<uint32_t>>& lists) {
        for (auto& tris : lists) {
            if (tris.size() < 3) continue;
            // The new order is written to a separate buffer and swapped in. Only the order
            // changes, so the triangles drawn stay the same.
            std::vector<uint32_t> out(tris.size());
            meshopt_optimizeVertexCache(out.data(), tris.data(), tris.size(), vertices.size());
            tris.swap(out);
        }
    };
    optimise(submeshes);
    for (MeshLod& lod : lods) optimise(lod.submeshes);
    MarkModified();
}

}  // namespace engine
